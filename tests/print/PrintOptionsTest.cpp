// The print options record: initial values and the coupled setters.
#include "PrintOptions.h"

#include <gtest/gtest.h>

// Checks that setting one print value updates its partner: zoom and DPI through 72, width and
// height through the image's aspect ratio.
TEST(PrintOptions, StartsFittedToThePageAtScreenSize)
{
	PrintOptions options;
	EXPECT_FALSE(options.Bounds().IsValid());
	EXPECT_EQ(options.Option(), kFitToPage);
	EXPECT_FLOAT_EQ(options.ZoomFactor(), 1.0f);
	EXPECT_FLOAT_EQ(options.DPI(), 72.0f);
	// A 1024 x 768 image at 72 DPI: 1024 / 72 and 768 / 72 inches.
	EXPECT_FLOAT_EQ(options.Width(), 14.222222f);
	EXPECT_FLOAT_EQ(options.Height(), 10.666667f);
}

TEST(PrintOptions, ZoomFactorAndResolutionStayCoupled)
{
	PrintOptions options;
	options.SetZoomFactor(1.5f);
	// 72 / 1.5 = 48, and below 72 / 300 = 0.24.
	EXPECT_FLOAT_EQ(options.DPI(), 48.0f);
	options.SetDPI(300);
	EXPECT_FLOAT_EQ(options.ZoomFactor(), 0.24f);
}

TEST(PrintOptions, WidthAndHeightKeepTheImageAspect)
{
	PrintOptions options;
	options.SetBounds(BRect(0, 0, 999, 799));
	// Inclusive bounds make 1000 x 800 pixels, so 500 * 800 / 1000 = 400.
	options.SetWidth(500);
	EXPECT_FLOAT_EQ(options.Height(), 400);
	options.SetHeight(400);
	EXPECT_FLOAT_EQ(options.Width(), 500);

	options.SetBounds(BRect(0, 0, 1023, 767));
	options.SetHeight(10.666667f);
	EXPECT_FLOAT_EQ(options.Width(), 14.222222f);
}

TEST(PrintOptions, OptionIsAPlainValue)
{
	PrintOptions options;
	options.SetOption(kHeight);
	EXPECT_EQ(options.Option(), kHeight);
	PrintOptions copy = options;
	EXPECT_EQ(copy.Option(), kHeight);
}
