// Small helpers shared by the rasteriser tests: an owned pixel buffer with
// padded rows, pixel access, and image comparison with PNG dumps.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ImageDump.h"
#include "Raster.h"

namespace RasterTest {

// A target surface that owns its pixels; rows are padded so that a routine
// that ignores bytesPerRow shows up.
struct Canvas
{
	std::vector<uint8> bytes;
	Raster::Surface surface;

	Canvas(int32 width, int32 height, Raster::PixelFormat format = Raster::PixelFormat::kRGBA32,
	       uint32 fill = 0x11223344)
	{
		int32 bytesPerRow = width * 4 + 12;
		bytes.assign(size_t(bytesPerRow) * size_t(height > 0 ? height : 1), 0);
		surface = {bytes.data(), width, height, bytesPerRow, format};
		Fill(fill);
	}

	// Copies own their pixels: the surface points at the copy's bytes.
	Canvas(const Canvas& other) : bytes(other.bytes), surface(other.surface)
	{
		surface.bits = bytes.data();
	}
	Canvas& operator=(const Canvas& other)
	{
		bytes = other.bytes;
		surface = other.surface;
		surface.bits = bytes.data();
		return *this;
	}

	void Fill(uint32 word)
	{
		for (int32 y = 0; y < surface.height; y++) {
			for (int32 x = 0; x < surface.width; x++)
				Set(x, y, word);
		}
	}

	uint32 At(int32 x, int32 y) const
	{
		uint32 word;
		std::memcpy(&word, bytes.data() + size_t(y) * size_t(surface.bytesPerRow) + size_t(x) * 4,
		            4);
		return word;
	}

	void Set(int32 x, int32 y, uint32 word)
	{
		std::memcpy(bytes.data() + size_t(y) * size_t(surface.bytesPerRow) + size_t(x) * 4, &word,
		            4);
	}

	TestSupport::ImageView View() const
	{
		return {bytes.data(), surface.width, surface.height, surface.bytesPerRow};
	}
};

// A word 0xAARRGGBB from its channels.
constexpr uint32 Word(uint32 a, uint32 r, uint32 g, uint32 b)
{
	return (a << 24) | (r << 16) | (g << 8) | b;
}

inline Raster::IntRect Whole(const Canvas& canvas)
{
	return Raster::WholeSurface(canvas.surface);
}

// Compares, and on a difference dumps both images and fails the test.
inline void ExpectSameImage(const std::string& name, const Canvas& actual, const Canvas& expected)
{
	std::string difference = TestSupport::CompareImages(name, actual.View(), expected.View());
	EXPECT_TRUE(difference.empty()) << difference;
}

} // namespace RasterTest
