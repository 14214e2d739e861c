// Colours, patterns, colour spaces, drawing modes and screen ids shared by
// views, bitmaps, the rasteriser and the translators.
#pragma once

#include "SupportDefs.h"

// A straight (non-premultiplied) colour with 8 bits per channel.
struct rgb_color
{
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	constexpr rgb_color& set_to(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		red = r;
		green = g;
		blue = b;
		alpha = a;
		return *this;
	}
	constexpr bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue &&
		       alpha == other.alpha;
	}
	constexpr bool operator!=(const rgb_color& other) const { return !(*this == other); }
};

inline constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	return rgb_color{red, green, blue, alpha};
}

// Pixels in this colour are not drawn in B_OP_OVER and are not erased in
// views that have it as their view colour.
inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};
inline constexpr rgb_color B_TRANSPARENT_32_BIT = {0x77, 0x74, 0x77, 0x00};
inline constexpr uint8 B_TRANSPARENT_8_BIT = 0xff;
inline constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 0xff;
inline constexpr uint16 B_TRANSPARENT_MAGIC_RGBA15 = 0x39ce;
inline constexpr uint16 B_TRANSPARENT_MAGIC_RGBA15_BIG = 0xce39;
inline constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32 = 0x00777477;
inline constexpr uint32 B_TRANSPARENT_MAGIC_RGBA32_BIG = 0x77747700;

// An 8 x 8 bit pattern: row = y mod 8, bit 7 of a row byte is the leftmost
// pixel of each group of eight. A set bit draws the high colour, a clear bit
// the low colour.
struct pattern
{
	uint8 data[8];

	constexpr bool operator==(const pattern& other) const
	{
		for (int i = 0; i < 8; i++) {
			if (data[i] != other.data[i])
				return false;
		}
		return true;
	}
	constexpr bool operator!=(const pattern& other) const { return !(*this == other); }
};

inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_SOLID_LOW = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
inline constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

// Pixel layouts. 32-bit spaces hold blue, green, red, alpha in memory order;
// the _BIG variants hold the bytes in the reverse order.
enum color_space : uint32
{
	B_NO_COLOR_SPACE = 0x0000,

	B_GRAY1 = 0x0001, // 1 bit per pixel, bit 7 of a byte leftmost
	B_GRAY8 = 0x0002,
	B_CMAP8 = 0x0004,

	B_RGB15 = 0x0010,
	B_RGBA15 = 0x2010,
	B_RGB15_BIG = 0x1010,
	B_RGBA15_BIG = 0x3010,

	B_RGB16 = 0x0005,
	B_RGB16_BIG = 0x1005,

	B_RGB24 = 0x0003,
	B_RGB24_BIG = 0x1003,

	B_RGB32 = 0x0008,
	B_RGBA32 = 0x2008,
	B_RGB32_BIG = 0x1008,
	B_RGBA32_BIG = 0x3008,

	// Little-endian aliases.
	B_RGB32_LITTLE = B_RGB32,
	B_RGBA32_LITTLE = B_RGBA32,
	B_RGB24_LITTLE = B_RGB24,
	B_RGB16_LITTLE = B_RGB16,
	B_RGB15_LITTLE = B_RGB15,
	B_RGBA15_LITTLE = B_RGBA15,
	B_GRAY8_LITTLE = B_GRAY8,
	B_GRAY1_LITTLE = B_GRAY1,
	B_CMAP8_LITTLE = B_CMAP8,
};

// Tells the pixel layout of a colour space: bytes per chunk of pixels, the
// alignment rows need and pixels per chunk (8 for B_GRAY1, else 1). Returns
// B_BAD_VALUE for a colour space this platform does not know. Any pointer may
// be null.
status_t get_pixel_size_for(color_space space, size_t* pixelChunk, size_t* rowAlignment,
                            size_t* pixelsPerChunk);

// True when bitmaps can be made in the colour space. supportFlags (may be
// null) receives capability bits; none are defined yet, so it is set to 0.
bool bitmaps_support_space(color_space space, uint32* supportFlags);

// How drawing combines the source with what is already there.
enum drawing_mode
{
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ERASE,
	B_OP_INVERT,
	B_OP_ADD,
	B_OP_SUBTRACT,
	B_OP_BLEND,
	B_OP_MIN,
	B_OP_MAX,
	B_OP_SELECT,
	B_OP_ALPHA,
};

// Where B_OP_ALPHA takes alpha from, and how it combines it.
enum source_alpha
{
	B_PIXEL_ALPHA = 0,
	B_CONSTANT_ALPHA,
};

enum alpha_function
{
	B_ALPHA_OVERLAY = 0,
	B_ALPHA_COMPOSITE,
};

// Identifies a screen; this platform has one, the main screen.
struct screen_id
{
	int32 id;

	constexpr bool operator==(const screen_id& other) const { return id == other.id; }
	constexpr bool operator!=(const screen_id& other) const { return id != other.id; }
};

inline constexpr screen_id B_MAIN_SCREEN_ID = {0};
