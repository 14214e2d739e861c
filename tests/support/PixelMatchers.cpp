// Pixel checks against what the headless screen shows.
#include "PixelMatchers.h"

#include <vector>

#include "ImageDump.h"

namespace TestSupport {

::testing::AssertionResult WindowAreaIs(HeadlessApp& app, BWindow* window, BRect rect, uint32 color)
{
	// The rule ignores its coordinates, so each pixel is held to the same colour. The name is
	// fixed, so a later mismatch in the same dump folder replaces the earlier images.
	return WindowMatches(
	        app, window, rect, [color](int32, int32) { return color; }, "window-area");
}

::testing::AssertionResult WindowMatches(HeadlessApp& app, BWindow* window, BRect rect,
                                         const std::function<uint32(int32 x, int32 y)>& expected,
                                         const std::string& name)
{
	// Both edges belong to the rect, hence the + 1: left 10 and right 19 give a width of 10.
	int32 left = int32(rect.left), top = int32(rect.top);
	int32 width = int32(rect.right) - left + 1, height = int32(rect.bottom) - top + 1;
	std::vector<uint32> actual = app.WindowPixels(window, rect);
	if (width <= 0 || height <= 0 || actual.size() != size_t(width) * height)
		return ::testing::AssertionFailure() << "cannot read the window's pixels";
	std::vector<uint32> wanted(actual.size());
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			size_t index = size_t(y) * width + x;
			// The top byte is forced to ff on both sides, so it can neither cause a mismatch nor
			// make the dumped PNG transparent.
			actual[index] = (actual[index] & 0x00ffffff) | 0xff000000;
			wanted[index] = (expected(left + x, top + y) & 0x00ffffff) | 0xff000000;
		}
	}
	// On a little-endian machine 0xffRRGGBB lies in memory as B, G, R, A, the order ImageView
	// expects.
	ImageView actualImage{reinterpret_cast<const uint8*>(actual.data()), width, height, width * 4};
	ImageView expectedImage{reinterpret_cast<const uint8*>(wanted.data()), width, height,
	                        width * 4};
	std::string difference = CompareImages(name, actualImage, expectedImage);
	if (difference.empty())
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << difference;
}

} // namespace TestSupport
