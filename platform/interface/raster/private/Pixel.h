// The working pixel format and the fetch, composite and store steps of the
// generic pipeline. Every conversion between pixel formats lives here.
#pragma once

#include <bit>
#include <cstring>

#include "Palette.h"
#include "RasterTypes.h"

namespace Raster {

static_assert(std::endian::native == std::endian::little,
              "the working format is laid out for little-endian memory");

// Working format: straight-alpha ARGB in one word, 0xAARRGGBB, which is the
// byte order B, G, R, A of the 32-bit targets on little-endian machines.
typedef uint32 Pixel;

inline constexpr Pixel kAlphaMask = 0xff000000u;
// kTransparentColor as the four bytes of a 32-bit pixel word.
inline constexpr Pixel kTransparentWord = 0x00777477u;

constexpr uint32 AlphaOf(Pixel p)
{
	return p >> 24;
}
constexpr uint32 RedOf(Pixel p)
{
	return (p >> 16) & 0xff;
}
constexpr uint32 GreenOf(Pixel p)
{
	return (p >> 8) & 0xff;
}
constexpr uint32 BlueOf(Pixel p)
{
	return p & 0xff;
}

constexpr Pixel MakePixel(uint32 a, uint32 r, uint32 g, uint32 b)
{
	return (a << 24) | (r << 16) | (g << 8) | b;
}

constexpr Pixel PixelFromColor(Color c)
{
	return MakePixel(c.alpha, c.red, c.green, c.blue);
}

// round(x / 255) for 0 <= x <= 255 * 255, exactly; a test checks every x.
constexpr uint32 Div255(uint32 x)
{
	x += 128;
	return (x + (x >> 8)) >> 8;
}

inline bool TargetHasAlpha(const Surface& target)
{
	return target.format == PixelFormat::kRGBA32;
}

inline uint8* TargetAddress(const Surface& target, int32 x, int32 y)
{
	return target.bits + size_t(y) * size_t(target.bytesPerRow) + size_t(x) * 4;
}

inline const uint8* SourceAddress(const SourceBitmap& source, int32 x, int32 y)
{
	return source.bits + size_t(y) * size_t(source.bytesPerRow) +
	       size_t(x) * size_t(BytesPerPixel(source.format));
}

inline uint32 LoadWord(const uint8* address)
{
	uint32 word;
	std::memcpy(&word, address, 4);
	return word;
}

inline void StoreWord(uint8* address, uint32 word)
{
	std::memcpy(address, &word, 4);
}

// Fetch of a target pixel: kRGB32 targets read as opaque.
inline Pixel FetchTarget(const Surface& target, int32 x, int32 y)
{
	Pixel p = LoadWord(TargetAddress(target, x, y));
	return TargetHasAlpha(target) ? p : (p | kAlphaMask);
}

// Store into the target: kRGB32 targets get 255 in byte 3.
inline void StoreTarget(const Surface& target, int32 x, int32 y, Pixel p)
{
	StoreWord(TargetAddress(target, x, y), TargetHasAlpha(target) ? p : (p | kAlphaMask));
}

// One source pixel in the working format, and whether kOver treats it as
// transparent (not drawn).
struct SourcePixel
{
	Pixel color = 0;
	bool transparent = false;
};

inline SourcePixel FetchSource(const SourceBitmap& source, int32 x, int32 y)
{
	const uint8* p = SourceAddress(source, x, y);
	switch (source.format) {
	case PixelFormat::kRGB32: {
		uint32 word = LoadWord(p);
		return {word | kAlphaMask, word == kTransparentWord};
	}
	case PixelFormat::kRGBA32: {
		uint32 word = LoadWord(p);
		return {word, AlphaOf(word) == 0};
	}
	case PixelFormat::kRGB24:
		return {MakePixel(255, p[2], p[1], p[0]), false};
	case PixelFormat::kGray8:
		return {MakePixel(255, p[0], p[0], p[0]), false};
	case PixelFormat::kCMAP8:
		return {PixelFromColor(SystemPalette()[p[0]]), p[0] == kTransparentIndex};
	}
	return {};
}

// The colour a pattern gives target pixel (x, y); `high` tells which colour.
inline bool PatternBitAt(const DrawState& state, int32 x, int32 y)
{
	uint32 row = uint32(int64(y) - state.patternOrigin.y) & 7;
	uint32 column = uint32(int64(x) - state.patternOrigin.x) & 7;
	return (state.pattern.rows[row] >> (7 - column)) & 1;
}

// The generic composite of one pixel: source `s` with coverage `coverage`
// over target pixel `d` (already fetched). Returns false when the pixel is
// to be left untouched. The arithmetic is documented in Raster.h.
bool CompositePixel(const DrawState& state, bool targetHasAlpha, SourcePixel s, uint8 coverage,
                    Pixel d, Pixel* result);

} // namespace Raster
