// How fast DrawBitmap fills a full-HD target from a large photo (nearest
// neighbour, copy), against pixman compositing the same in the same run.
// The ratio of the two is the figure that matters, not the absolute time.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "FastPathSwitch.h"
#include "Raster.h"

namespace {

// The reduction is 3.125 across and about 3.704 down, so neighbouring target pixels skip source
// pixels in both directions.
constexpr int32 kSourceWidth = 6000;
constexpr int32 kSourceHeight = 4000;
constexpr int32 kTargetWidth = 1920;
constexpr int32 kTargetHeight = 1080;

struct Images
{
	std::vector<uint32> source;
	std::vector<uint32> target;

	// Fills all four bytes with repeatable noise, alpha included, so the RGBA32 case meets varied
	// alpha values. The target starts at zero.
	Images()
	    : source(size_t(kSourceWidth) * kSourceHeight), target(size_t(kTargetWidth) * kTargetHeight)
	{
		uint32 value = 12345;
		for (uint32& pixel : source) {
			value = value * 1103515245u + 12345u;
			pixel = value;
		}
	}
};

// Built once and shared, since the library may call a benchmark function several times while
// settling its iteration count. Both contenders thus read the same source and write the same
// target memory.
Images& SharedImages()
{
	static Images sImages;
	return sImages;
}

Raster::PixelFormat SourceFormat(int64 argument)
{
	return argument == 0 ? Raster::PixelFormat::kRGB32 : Raster::PixelFormat::kRGBA32;
}

void PixmanDirect(benchmark::State& state)
{
	Images& images = SharedImages();
	// The source read as opaque, as a copy into an opaque target does.
	pixman_image_t* source = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSourceWidth, kSourceHeight,
	                                                  images.source.data(), kSourceWidth * 4);
	pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTargetWidth, kTargetHeight,
	                                                  images.target.data(), kTargetWidth * 4);
	pixman_transform_t transform;
	// Pixman's transform maps target positions to source positions, hence source size over target
	// size. The centre of target column 100 lands at 100.5 x 3.125 = 314.06, in source column 314.
	pixman_transform_init_scale(&transform,
	                            pixman_double_to_fixed(double(kSourceWidth) / kTargetWidth),
	                            pixman_double_to_fixed(double(kSourceHeight) / kTargetHeight));
	pixman_image_set_transform(source, &transform);
	pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0,
		                         kTargetWidth, kTargetHeight);
		benchmark::DoNotOptimize(images.target.data());
		benchmark::ClobberMemory();
	}
	pixman_image_unref(source);
	pixman_image_unref(target);
	state.SetItemsProcessed(state.iterations() * kTargetWidth * kTargetHeight);
}

void RasterDrawBitmap(benchmark::State& state)
{
	Images& images = SharedImages();
	// This switch is global and outlasts the call, so it is set before drawing and turned back on
	// after the loop.
	Raster::SetFastPathsEnabled(state.range(1) != 0);
	Raster::SourceBitmap source = {reinterpret_cast<const uint8*>(images.source.data()),
	                               kSourceWidth, kSourceHeight, kSourceWidth * 4,
	                               SourceFormat(state.range(0))};
	Raster::Surface target = {reinterpret_cast<uint8*>(images.target.data()), kTargetWidth,
	                          kTargetHeight, kTargetWidth * 4, Raster::PixelFormat::kRGB32};
	Raster::IntRect clip = Raster::WholeSurface(target);
	// Edges name the last pixel, not the one past it: 5999 and 3999 for the source, 1919 and 1079
	// for the target.
	Raster::FloatRect sourceRect = {0, 0, kSourceWidth - 1, kSourceHeight - 1};
	Raster::FloatRect destRect = {0, 0, kTargetWidth - 1, kTargetHeight - 1};
	Raster::DrawState drawState;
	for (auto _ : state) {
		// A single clip rectangle covers the whole target, so clipping removes nothing and the
		// full 1920 x 1080 pixels are drawn, as in PixmanDirect.
		Raster::DrawBitmap(target, {&clip, 1}, source, sourceRect, destRect, drawState);
		benchmark::DoNotOptimize(images.target.data());
		benchmark::ClobberMemory();
	}
	// Shows in the results which drawing path was taken, so a row can be checked against its
	// "fast" argument.
	state.SetLabel(Raster::LastPathName());
	Raster::SetFastPathsEnabled(true);
	// Counts target pixels, 2,073,600 an iteration, as PixmanDirect does, so the two rates compare
	// directly.
	state.SetItemsProcessed(state.iterations() * kTargetWidth * kTargetHeight);
}

} // namespace

BENCHMARK(PixmanDirect)->Unit(benchmark::kMillisecond);
// Arguments: source format (0 RGB32, 1 RGBA32), fast paths (1 on, 0 off).
BENCHMARK(RasterDrawBitmap)
        ->Args({0, 1})
        ->Args({1, 1})
        ->Args({0, 0})
        ->ArgNames({"rgba", "fast"})
        ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
