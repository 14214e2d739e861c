// Plain value types of the rasteriser: integer and float rectangles, colours,
// patterns, pixel formats, drawing modes, and the descriptions of a target
// surface, a source bitmap and a coverage mask. None of them owns pixels.
#pragma once

#include "SupportDefs.h"

namespace Raster {

// Pixel layouts the rasteriser reads and writes. Bytes in memory, lowest
// address first:
//   kRGB32   B, G, R, x   (x ignored on reading; written as 255)
//   kRGBA32  B, G, R, A   (straight, non-premultiplied alpha)
//   kRGB24   B, G, R
//   kGray8   V            (V = R = G = B, opaque)
//   kCMAP8   I            (index into SystemPalette(), see Palette.h)
// Targets must be kRGB32 or kRGBA32; every format is accepted as a source.
enum class PixelFormat : uint8
{
	kRGB32,
	kRGBA32,
	kRGB24,
	kGray8,
	kCMAP8,
};

// Bytes one pixel takes in `format` (1, 3 or 4).
int32 BytesPerPixel(PixelFormat format);

// How source pixels combine with the target. The exact arithmetic of every
// mode is given in Raster.h.
enum class Mode : uint8
{
	kCopy,
	kOver,
	kErase,
	kInvert,
	kAlpha,
	kSubtract,
};

// A colour with straight alpha, the rgb_color of the API.
struct Color
{
	uint8 red = 0;
	uint8 green = 0;
	uint8 blue = 0;
	uint8 alpha = 255;

	constexpr bool operator==(const Color&) const = default;
};

// The colour that B_OP_OVER and B_OP_ERASE never draw: {0x77, 0x74, 0x77, 0}.
inline constexpr Color kTransparentColor = {0x77, 0x74, 0x77, 0};

// An 8 x 8 monochrome pattern, row 0 first. A set bit selects the high colour.
struct Pattern
{
	uint8 rows[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

	constexpr bool operator==(const Pattern&) const = default;
};

inline constexpr Pattern kSolidHigh = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr Pattern kSolidLow = {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}};
inline constexpr Pattern kMixedColors = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};

// A point in target pixel coordinates (integers).
struct IntPoint
{
	int32 x = 0;
	int32 y = 0;

	constexpr bool operator==(const IntPoint&) const = default;
};

// A half-open integer rectangle: the pixels x with left <= x < right and y
// with top <= y < bottom. Empty when right <= left or bottom <= top. Note the
// difference from the API's inclusive float rectangles: ToPixelRect (Raster.h)
// is the one place that converts between them.
struct IntRect
{
	int32 left = 0;
	int32 top = 0;
	int32 right = 0;
	int32 bottom = 0;

	constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
	constexpr int32 Width() const { return IsEmpty() ? 0 : right - left; }
	constexpr int32 Height() const { return IsEmpty() ? 0 : bottom - top; }
	constexpr bool Contains(int32 x, int32 y) const
	{
		return x >= left && x < right && y >= top && y < bottom;
	}
	constexpr IntRect Intersect(const IntRect& other) const
	{
		return IntRect{left > other.left ? left : other.left, top > other.top ? top : other.top,
		               right < other.right ? right : other.right,
		               bottom < other.bottom ? bottom : other.bottom};
	}
	constexpr bool operator==(const IntRect&) const = default;
};

// A point in float target coordinates; whole numbers are pixel centres.
struct FloatPoint
{
	float x = 0.0f;
	float y = 0.0f;
};

// An inclusive float rectangle as the API's BRect: it covers the pixels from
// round(left) to round(right) and round(top) to round(bottom), inclusive,
// with round(v) = floor(v + 0.5). right < left or bottom < top covers nothing.
struct FloatRect
{
	float left = 0.0f;
	float top = 0.0f;
	float right = -1.0f;
	float bottom = -1.0f;
};

// The pixels drawing writes into. Borrows the memory; rows top to bottom,
// bytesPerRow apart (at least width * 4). Only kRGB32 and kRGBA32 targets
// are accepted.
struct Surface
{
	uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
	PixelFormat format = PixelFormat::kRGB32;
};

// Pixels drawing reads from (a bitmap). Borrows the memory; rows top to
// bottom, bytesPerRow apart (at least width * BytesPerPixel(format)).
struct SourceBitmap
{
	const uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
	PixelFormat format = PixelFormat::kRGBA32;
};

// An 8-bit coverage mask (a rendered glyph): 0 leaves the target alone, 255
// draws fully. Borrows the memory.
struct CoverageMask
{
	const uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
};

// The drawing state an operation uses; the view's state in target terms.
// patternOrigin is where the view's coordinate origin (0, 0) lies in target
// pixels, so that patterns stay fixed to the view: the pattern bit for target
// pixel (x, y) is row (y - patternOrigin.y) mod 8, bit 7 - ((x - patternOrigin.x) mod 8).
struct DrawState
{
	Mode mode = Mode::kCopy;
	Color high = {0, 0, 0, 255};
	Color low = {255, 255, 255, 255};
	Pattern pattern = kSolidHigh;
	IntPoint patternOrigin = {0, 0};
};

} // namespace Raster
