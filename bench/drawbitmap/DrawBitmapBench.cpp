// How fast a view fills a full-HD window from a 6000 x 4000 photo with
// BView::DrawBitmap (nearest neighbour, copy), against pixman compositing
// the same pixels directly in the same run. The view path adds the view's
// coordinate mapping and clipping to its visible region; the ratio of the
// two is the figure that matters (goal: the view at most 1.10 x pixman).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "DisplayLink.h"
#include "View.h"
#include "Window.h"
#include "display/Display.h"

namespace {

constexpr int32 kSourceWidth = 6000;
constexpr int32 kSourceHeight = 4000;
constexpr int32 kTargetWidth = 1920;
constexpr int32 kTargetHeight = 1080;

// The photo as a bitmap, filled with noise so that nothing compresses.
BBitmap& Photo()
{
	static std::unique_ptr<BBitmap> sPhoto = [] {
		auto photo = std::make_unique<BBitmap>(BRect(0, 0, kSourceWidth - 1, kSourceHeight - 1),
		                                       B_RGB32);
		uint32 value = 12345;
		uint8* bits = static_cast<uint8*>(photo->Bits());
		for (int32 y = 0; y < kSourceHeight; y++) {
			uint32* row = reinterpret_cast<uint32*>(bits + int64(y) * photo->BytesPerRow());
			for (int32 x = 0; x < kSourceWidth; x++) {
				value = value * 1103515245u + 12345u;
				row[x] = value | 0xff000000u;
			}
		}
		return photo;
	}();
	return *sPhoto;
}

void PixmanDirect(benchmark::State& state)
{
	BBitmap& photo = Photo();
	std::vector<uint32> target(size_t(kTargetWidth) * kTargetHeight);
	pixman_image_t* source =
	        pixman_image_create_bits(PIXMAN_x8r8g8b8, kSourceWidth, kSourceHeight,
	                                 static_cast<uint32_t*>(photo.Bits()), photo.BytesPerRow());
	pixman_image_t* destination = pixman_image_create_bits(
	        PIXMAN_x8r8g8b8, kTargetWidth, kTargetHeight, target.data(), kTargetWidth * 4);
	pixman_transform_t transform;
	pixman_transform_init_scale(&transform,
	                            pixman_double_to_fixed(double(kSourceWidth) / kTargetWidth),
	                            pixman_double_to_fixed(double(kSourceHeight) / kTargetHeight));
	pixman_image_set_transform(source, &transform);
	pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, destination, 0, 0, 0, 0, 0, 0,
		                         kTargetWidth, kTargetHeight);
		benchmark::DoNotOptimize(target.data());
		benchmark::ClobberMemory();
	}
	pixman_image_unref(source);
	pixman_image_unref(destination);
	state.SetItemsProcessed(state.iterations() * kTargetWidth * kTargetHeight);
}

// The image view of a viewer: a window on the headless display as large as
// the target, a view inside a parent that scrolls, drawing the whole photo
// into its bounds. The bench thread holds the window's lock (never shown).
void ViewDrawBitmap(benchmark::State& state)
{
	BBitmap& photo = Photo();
	Display::Options options;
	options.screenWidth = kTargetWidth;
	options.screenHeight = kTargetHeight;
	Display::UseBackend("headless", &options);
	auto* window = new BWindow(BRect(0, 0, kTargetWidth - 1, kTargetHeight - 1), "bench",
	                           B_TITLED_WINDOW, 0);
	BView* parent = new BView(window->Bounds(), "parent", B_FOLLOW_ALL, 0);
	BView* view = new BView(window->Bounds(), "image", B_FOLLOW_ALL, B_WILL_DRAW);
	window->AddChild(parent);
	parent->AddChild(view);
	// Scrolled by a whole pixel: the mapping must cope with an offset.
	view->ScrollTo(1, 1);
	BRect destination = view->Bounds();
	for (auto _ : state) {
		view->DrawBitmap(&photo, photo.Bounds(), destination);
		benchmark::ClobberMemory();
	}
	window->Quit();
	Interface::CloseDisplay();
	Display::UseBackend(nullptr);
	state.SetItemsProcessed(state.iterations() * kTargetWidth * kTargetHeight);
}

} // namespace

BENCHMARK(PixmanDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewDrawBitmap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
