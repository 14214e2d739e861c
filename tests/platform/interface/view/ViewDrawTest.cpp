// Drawing through BView into an off-screen bitmap: covered pixels with
// scrolling, origin and scale; drawing modes; patterns; exact DrawBitmap
// mapping; clipping by parents and children; text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Canvas.h"
#include "Font.h"
#include "ImageDump.h"
#include "Palette.h"
#include "Region.h"

namespace {

// Colours are compared through Canvas::Rgb, which drops byte 3, so kBlack matches an untouched
// pixel whatever its alpha. The coverage tests rely on a new canvas reading as black.
constexpr uint32 kBlack = 0x000000;
constexpr rgb_color kRed = {255, 0, 0, 255};

int32 Round(float value)
{
	// Adding 0.5 before floor sends halves upwards for negative values too: -2.5 becomes -2, where
	// std::round would give -3.
	return static_cast<int32>(std::floor(value + 0.5f));
}

// Every pixel of the canvas is high inside [left, right] x [top, bottom]
// (inclusive) and untouched elsewhere.
::testing::AssertionResult CoversExactly(const Canvas& canvas, int32 left, int32 top, int32 right,
                                         int32 bottom, uint32 inside)
{
	// An expected rectangle with right < left contains no pixel, so the same loop then checks that
	// the whole canvas stayed black. The first mismatch ends the scan and is reported with its
	// position.
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			bool in = x >= left && x <= right && y >= top && y <= bottom;
			uint32 expected = in ? inside : kBlack;
			if (canvas.Rgb(x, y) != expected)
				return ::testing::AssertionFailure()
				       << "pixel (" << x << ", " << y << ") is " << std::hex << canvas.Rgb(x, y)
				       << ", expected " << expected;
		}
	}
	return ::testing::AssertionSuccess();
}

struct RectCase
{
	const char* name;
	BRect rect;
	BPoint scroll;
	BPoint origin;
	float scale;
	int32 left, top, right, bottom; // expected pixels; right < left for none
};

TEST(ViewDrawTest, FillRectCoversTheRoundedPixelsThroughScrollOriginAndScale)
{
	// The expected pixels follow one rule: widen the rectangle by 0.5 on each side, multiply by
	// the scale, add the origin and subtract the scroll, both unscaled; then paint from floor(low
	// edge) + 1 to floor(high edge). For "scrolled and scaled", x runs from 1.5 * 3 - 2 = 2.5 to
	// 3.5 * 3 - 2 = 8.5, which gives pixels 3 to 8.
	const RectCase cases[] = {
	        {"plain", BRect(2, 3, 5, 7), {}, {}, 1, 2, 3, 5, 7},
	        {"fractional", BRect(2.4f, 3.5f, 5.5f, 7.49f), {}, {}, 1, 2, 4, 6, 7},
	        {"single pixel", BRect(4, 4, 4, 4), {}, {}, 1, 4, 4, 4, 4},
	        {"inverted", BRect(5, 5, 4, 4), {}, {}, 1, 0, 0, -1, -1},
	        {"scrolled", BRect(2, 3, 5, 7), {1, 2}, {}, 1, 1, 1, 4, 5},
	        {"origin", BRect(0, 0, 3, 3), {}, {10, 5}, 1, 10, 5, 13, 8},
	        {"scale 2", BRect(1, 1, 2, 2), {}, {}, 2, 2, 2, 5, 5},
	        {"scale 0.5", BRect(0, 0, 3, 3), {}, {}, 0.5f, 0, 0, 1, 1},
	        {"origin and scale", BRect(0, 0, 0, 0), {}, {4, 4}, 2, 4, 4, 5, 5},
	        {"scrolled and scaled", BRect(2, 2, 3, 3), {2, 0}, {}, 3, 3, 5, 8, 10},
	        {"clipped by the bitmap", BRect(-5, -5, 2, 2), {}, {}, 1, 0, 0, 2, 2},
	};
	for (const RectCase& test : cases) {
		SCOPED_TRACE(test.name);
		// A new canvas for each case keeps earlier pixels and view settings out of the next
		// comparison.
		Canvas canvas(20, 20);
		BView* view = canvas.View();
		view->ScrollTo(test.scroll);
		view->SetOrigin(test.origin);
		view->SetScale(test.scale);
		view->SetHighColor(kRed);
		view->FillRect(test.rect);
		EXPECT_TRUE(CoversExactly(canvas, test.left, test.top, test.right, test.bottom, 0xff0000));
	}
}

TEST(ViewDrawTest, AdjacentRectanglesStayAdjacentAtEveryScale)
{
	for (float scale : {0.3f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 3.3f}) {
		SCOPED_TRACE(scale);
		Canvas canvas(64, 4);
		BView* view = canvas.View();
		view->SetScale(scale);
		// Neighbours share an edge at i + 0.5, so after scaling one must stop where the next
		// begins. Below scale 1 some of them cover no pixel at all, which is allowed as long as
		// the run has no gap. Both alternating colours contain blue, so any painted pixel differs
		// from black.
		for (int32 i = 0; i < 16; i++) {
			view->SetHighColor(i % 2 ? 255 : 0, 0, 255, 255);
			view->FillRect(BRect(i, 0, i, 0));
		}
		// No seam (untouched black) and no overlap within the covered run.
		int32 last = static_cast<int32>(std::floor(15.5f * scale));
		for (int32 x = 0; x < 64; x++)
			EXPECT_EQ(canvas.Rgb(x, 0) != kBlack, x <= last) << "at " << x;
	}
}

TEST(ViewDrawTest, StrokeRectAndStrokeLine)
{
	Canvas canvas(12, 12);
	BView* view = canvas.View();
	view->SetHighColor(kRed);
	view->StrokeRect(BRect(1, 1, 5, 4));
	for (int32 y = 0; y < 12; y++) {
		for (int32 x = 0; x < 12; x++) {
			bool inRect = x >= 1 && x <= 5 && y >= 1 && y <= 4;
			// Only the one-pixel outline is painted, with all four edges inclusive; the interior
			// must stay black.
			bool edge = inRect && (x == 1 || x == 5 || y == 1 || y == 4);
			EXPECT_EQ(canvas.Rgb(x, y), edge ? 0xff0000u : kBlack) << x << "," << y;
		}
	}
	Canvas lines(12, 12);
	lines.View()->SetHighColor(kRed);
	// This form of StrokeLine starts at the pen and leaves the pen at the end point, so MovePenTo
	// has to come first.
	lines.View()->MovePenTo(BPoint(2, 8));
	lines.View()->StrokeLine(BPoint(9, 8));
	EXPECT_EQ(lines.View()->PenLocation(), BPoint(9, 8));
	EXPECT_TRUE(CoversExactly(lines, 2, 8, 9, 8, 0xff0000));
}

// The pattern bit for view pixel (x, y): row y mod 8, bit 7 - (x mod 8).
bool PatternBit(const pattern& fill, int32 x, int32 y)
{
	// Adding 8 keeps the index in 0 to 7 for negative coordinates: x = -2 gives column 6, which is
	// bit 1.
	return (fill.data[((y % 8) + 8) % 8] >> (7 - ((x % 8) + 8) % 8)) & 1;
}

TEST(ViewDrawTest, PatternsStayFixedToViewCoordinates)
{
	const pattern kStripes = {{0xf0, 0x0f, 0xcc, 0x33, 0x81, 0x42, 0x24, 0x18}};
	for (BPoint scroll : {BPoint(0, 0), BPoint(3, 5), BPoint(-2, 1)}) {
		SCOPED_TRACE(scroll.x);
		Canvas canvas(24, 24);
		BView* view = canvas.View();
		view->ScrollTo(scroll);
		view->SetHighColor(255, 255, 255);
		view->SetLowColor(0, 0, 255);
		// Bounds has to be read after ScrollTo, because its corner moves with the scroll; only
		// then does the fill cover the entire canvas.
		BRect bounds = view->Bounds();
		view->FillRect(bounds, kStripes);
		for (int32 y = 0; y < 24; y++) {
			for (int32 x = 0; x < 24; x++) {
				// Canvas pixel 0 shows view coordinate scroll.x, so the pattern is looked up at
				// the sum. With scroll 3, the leftmost pixel uses column 3.
				int32 viewX = x + int32(scroll.x);
				int32 viewY = y + int32(scroll.y);
				uint32 expected = PatternBit(kStripes, viewX, viewY) ? 0xffffffu : 0x0000ffu;
				ASSERT_EQ(canvas.Rgb(x, y), expected) << x << "," << y;
			}
		}
		// A patterned line in B_OP_OVER leaves the clear bits alone.
		Canvas over(24, 2);
		over.View()->ScrollTo(scroll);
		over.View()->SetDrawingMode(B_OP_OVER);
		over.View()->SetHighColor(kRed);
		// The line starts at the scroll position in view coordinates, which puts it on canvas row
		// 0 for each scroll value.
		over.View()->StrokeLine(BPoint(scroll.x, scroll.y), BPoint(scroll.x + 23, scroll.y),
		                        B_MIXED_COLORS);
		for (int32 x = 0; x < 24; x++) {
			bool bit = PatternBit(B_MIXED_COLORS, x + int32(scroll.x), int32(scroll.y));
			EXPECT_EQ(over.Rgb(x, 0), bit ? 0xff0000u : kBlack) << x;
		}
	}
}

uint8 Div255(int32 value)
{
	// This is a rounded division by 255 for products from 0 to 65025. For 200 * 128 + 10 * 127 =
	// 26870: adding 128 gives 26998, its upper part is 105, and (26998 + 105) >> 8 = 105.
	return static_cast<uint8>((value + 128 + ((value + 128) >> 8)) >> 8);
}

TEST(ViewDrawTest, DrawingModesOnRgb32AndRgba32Targets)
{
	const rgb_color source = {200, 100, 50, 128};
	const uint32 destination = 0xc00a141e; // alpha 0xc0, r 10, g 20, b 30
	struct ModeCase
	{
		drawing_mode mode;
		color_space space;
		uint32 expected;
	};
	// 128 is the source alpha and 127 the rest up to 255. The channels come out as 105, 60 and 40.
	auto alpha = [&](uint8 s, uint8 d) { return Div255(s * 128 + d * 127); };
	uint32 blended = (uint32(alpha(200, 10)) << 16) | (uint32(alpha(100, 20)) << 8) | alpha(50, 30);
	// Copy and Over store 200, 100, 50 (0xc86432) without blending despite alpha 128. Alpha on
	// RGBA32 gets 128 + round(192 * 127 / 255) = 128 + 96 = 224 in byte 3. Subtract takes 10, 20
	// and 30 down to 0, and alpha to 0xc0 - 0x80 = 0x40. RGB32 results carry 0xff there.
	const ModeCase cases[] = {
	        {B_OP_COPY, B_RGB32, 0xffc86432},
	        {B_OP_COPY, B_RGBA32, 0x80c86432},
	        {B_OP_OVER, B_RGB32, 0xffc86432},
	        {B_OP_ALPHA, B_RGB32, 0xff000000 | blended},
	        {B_OP_ALPHA, B_RGBA32, (uint32(128 + Div255(0xc0 * 127)) << 24) | blended},
	        {B_OP_SUBTRACT, B_RGB32, 0xff000000},
	        {B_OP_SUBTRACT, B_RGBA32, 0x40000000},
	};
	for (const ModeCase& test : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << test.mode << " space " << test.space);
		Canvas canvas(4, 4, test.space);
		canvas.Clear(destination);
		canvas.View()->SetDrawingMode(test.mode);
		canvas.View()->SetHighColor(source);
		// The fill leaves a border of one pixel, so (0, 0) can show that the destination word
		// survives outside it.
		canvas.View()->FillRect(BRect(1, 1, 2, 2));
		EXPECT_EQ(canvas.At(1, 1), test.expected) << std::hex << canvas.At(1, 1);
		EXPECT_EQ(canvas.At(0, 0), test.space == B_RGB32 ? destination : destination);
	}
	// Subtract saturates per channel from a lighter target.
	Canvas light(2, 2);
	light.Clear(0xff806040);
	light.View()->SetDrawingMode(B_OP_SUBTRACT);
	light.View()->SetHighColor(16, 96, 8);
	light.View()->FillRect(BRect(0, 0, 0, 0));
	// 0x80 - 16 = 0x70, 0x60 - 96 = 0 and 0x40 - 8 = 0x38.
	EXPECT_EQ(light.At(0, 0), 0xff700038u);
	// B_OP_OVER skips a pattern's clear bits.
	Canvas over(2, 2);
	over.Clear(0xff123456);
	over.View()->SetDrawingMode(B_OP_OVER);
	over.View()->FillRect(BRect(0, 0, 1, 1), B_SOLID_LOW);
	EXPECT_EQ(over.At(0, 0), 0xff123456u);
}

// A source whose pixel (x, y) holds x in red and y in green.
std::unique_ptr<BBitmap> CoordinateBitmap(int32 width, int32 height, color_space space = B_RGB32)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), space);
	uint8* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			uint8* pixel = bits + y * bitmap->BytesPerRow() + x * (space == B_RGB24 ? 3 : 4);
			// The constant blue tells source pixel (0, 0) from an untouched black one. Red and
			// green hold one byte each, so coordinates are unique only up to 256 pixels a side.
			pixel[0] = 0x80;
			pixel[1] = static_cast<uint8>(y);
			pixel[2] = static_cast<uint8>(x);
			if (space != B_RGB24)
				pixel[3] = 255;
		}
	}
	return bitmap;
}

TEST(ViewDrawTest, DrawBitmapMapsSourcePixelsOntoDestinationPixelsExactly)
{
	struct MapCase
	{
		BRect source;
		BRect destination;
	};
	const MapCase cases[] = {
	        {BRect(0, 0, 6, 4), BRect(0, 0, 6, 4)},   // 1:1
	        {BRect(0, 0, 6, 4), BRect(1, 2, 13, 10)}, // up, uneven
	        {BRect(0, 0, 6, 4), BRect(0, 0, 2, 1)},   // down
	        {BRect(2, 1, 5, 3), BRect(3, 3, 22, 17)}, // a part, scaled up
	        {BRect(0, 0, 6, 4), BRect(5, 5, 5, 5)},   // to one pixel
	        {BRect(0, 0, 6, 4), BRect(0, 0, 39, 29)}, // large factor
	};
	auto bitmap = CoordinateBitmap(7, 5);
	for (const MapCase& test : cases) {
		SCOPED_TRACE(testing::Message() << test.destination.right);
		Canvas canvas(40, 30);
		canvas.View()->DrawBitmap(bitmap.get(), test.source, test.destination);
		int32 s0x = Round(test.source.left), s0y = Round(test.source.top);
		// Both edges are inclusive, so the pixel count is the difference plus 1.
		int32 m = Round(test.source.right) - s0x + 1, mh = Round(test.source.bottom) - s0y + 1;
		int32 d0x = Round(test.destination.left), d0y = Round(test.destination.top);
		int32 n = Round(test.destination.right) - d0x + 1;
		int32 nh = Round(test.destination.bottom) - d0y + 1;
		for (int32 y = 0; y < 30; y++) {
			for (int32 x = 0; x < 40; x++) {
				int32 i = x - d0x, j = y - d0y;
				uint32 expected = kBlack;
				if (i >= 0 && i < n && j >= 0 && j < nh) {
					// The source pixel is the one under the centre of destination pixel i, (i +
					// 0.5) * m / n, written in integers so that no rounding error can creep in.
					// Shrinking 7 columns to 3 picks (1 * 7) / 6 = 1, (3 * 7) / 6 = 3 and (5 * 7)
					// / 6 = 5; a single pixel gets column 7 / 2 = 3. For i below n the result
					// stays below m.
					int32 sx = s0x + (2 * i + 1) * m / (2 * n);
					int32 sy = s0y + (2 * j + 1) * mh / (2 * nh);
					expected = (uint32(sx) << 16) | (uint32(sy) << 8) | 0x80;
				}
				ASSERT_EQ(canvas.Rgb(x, y), expected) << x << "," << y;
			}
		}
	}
}

TEST(ViewDrawTest, DrawBitmapFollowsViewScaleScrollAndSourceFormats)
{
	auto bitmap = CoordinateBitmap(4, 3);
	Canvas canvas(20, 20);
	BView* view = canvas.View();
	view->ScrollTo(2, 1);
	view->SetScale(2);
	view->DrawBitmap(bitmap.get(), BPoint(3, 2));
	// View point p lands at 2p - scroll: (3, 2) -> (4, 3); each pixel 2 x 2.
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 20; x++) {
			int32 i = x - 4, j = y - 3;
			uint32 expected = kBlack;
			// The range check must come before the halving, since -1 / 2 is 0 in C++ and would
			// pass for the first source column. The 4 x 3 bitmap covers 8 x 6 pixels at scale 2.
			if (i >= 0 && i < 8 && j >= 0 && j < 6)
				expected = (uint32(i / 2) << 16) | (uint32(j / 2) << 8) | 0x80;
			ASSERT_EQ(canvas.Rgb(x, y), expected) << x << "," << y;
		}
	}
	// RGB24 and GRAY8 sources draw as their colours.
	auto rgb24 = CoordinateBitmap(3, 2, B_RGB24);
	Canvas other(4, 4);
	other.View()->DrawBitmap(rgb24.get(), BPoint(1, 1));
	// Drawn at (1, 1), target pixel (3, 2) is source pixel (2, 1): red 2, green 1 and the constant
	// blue.
	EXPECT_EQ(other.Rgb(3, 2), 0x020180u);
	BBitmap gray(BRect(0, 0, 1, 0), B_GRAY8);
	static_cast<uint8*>(gray.Bits())[1] = 0x5a;
	other.View()->DrawBitmap(&gray, BPoint(0, 0));
	EXPECT_EQ(other.Rgb(1, 0), 0x5a5a5au);
	// CMAP8 sources draw their palette colours; index 255 is skipped in B_OP_OVER.
	BBitmap indexed(BRect(0, 0, 1, 0), B_CMAP8);
	static_cast<uint8*>(indexed.Bits())[0] = 42;
	static_cast<uint8*>(indexed.Bits())[1] = 255;
	Canvas palette(2, 1);
	palette.Clear(0xff123456);
	palette.View()->SetDrawingMode(B_OP_OVER);
	palette.View()->DrawBitmap(&indexed, BPoint(0, 0));
	// The expected colour is looked up in the palette, so this checks the index path and not the
	// palette's contents.
	Raster::Color entry = Raster::SystemPalette()[42];
	EXPECT_EQ(palette.Rgb(0, 0),
	          (uint32(entry.red) << 16) | (uint32(entry.green) << 8) | entry.blue);
	EXPECT_EQ(palette.Rgb(1, 0), 0x123456u);
	// Alpha sources blend in B_OP_ALPHA and are skipped where clear in B_OP_OVER.
	BBitmap alpha(BRect(0, 0, 1, 0), B_RGBA32);
	// The first pixel is red with alpha 128, the second green with alpha 0. Over paints the red at
	// full strength and skips the green.
	uint32 pixels[2] = {0x80ff0000, 0x0000ff00};
	std::memcpy(alpha.Bits(), pixels, sizeof(pixels));
	Canvas blend(2, 1);
	blend.View()->SetDrawingMode(B_OP_OVER);
	blend.View()->DrawBitmap(&alpha, BPoint(0, 0));
	EXPECT_EQ(blend.Rgb(0, 0), 0xff0000u);
	EXPECT_EQ(blend.Rgb(1, 0), kBlack);
	// The previous draw left red in the first pixel, so it is reset before the blend over black:
	// 255 * 128 / 255 = 128.
	blend.Clear(0xff000000);
	blend.View()->SetDrawingMode(B_OP_ALPHA);
	blend.View()->DrawBitmap(&alpha, BPoint(0, 0));
	EXPECT_EQ(blend.Rgb(0, 0), uint32(Div255(255 * 128)) << 16);
}

TEST(ViewDrawTest, ParentsAreClippedByChildrenAndChildrenByParents)
{
	Canvas canvas(30, 30);
	BView* parent = canvas.View();
	BView* child = new BView(BRect(5, 5, 14, 14), "child", B_FOLLOW_NONE, B_WILL_DRAW);
	// The frame is relative to the child, so it starts at canvas pixel 10. It reaches far past the
	// child, whose edge cuts it off at 14.
	BView* grandchild = new BView(BRect(5, 5, 30, 30), "grandchild", B_FOLLOW_NONE, B_WILL_DRAW);
	BView* hidden = new BView(BRect(20, 20, 25, 25), "hidden", B_FOLLOW_NONE, B_WILL_DRAW);
	parent->AddChild(child);
	child->AddChild(grandchild);
	parent->AddChild(hidden);
	// A hidden view must not cut a hole into its parent: pixels 20 to 25 are expected in the
	// parent's red.
	hidden->Hide();

	parent->SetHighColor(255, 0, 0);
	parent->FillRect(parent->Bounds());
	grandchild->SetHighColor(0, 0, 255);
	grandchild->FillRect(grandchild->Bounds());
	for (int32 y = 0; y < 30; y++) {
		for (int32 x = 0; x < 30; x++) {
			bool inChild = x >= 5 && x <= 14 && y >= 5 && y <= 14;
			bool inGrandchild = x >= 10 && x <= 14 && y >= 10 && y <= 14;
			// The child itself never draws, so its area outside the grandchild stays black, which
			// shows that the parent's fill left it out.
			uint32 expected = inGrandchild ? 0x0000ffu : inChild ? kBlack : 0xff0000u;
			ASSERT_EQ(canvas.Rgb(x, y), expected) << x << "," << y;
		}
	}
}

TEST(ViewDrawTest, FillRegionAndTriangles)
{
	Canvas canvas(16, 16);
	BRegion region(BRect(1, 1, 4, 4));
	// The rectangles overlap at (3, 3) to (4, 4). The region's own Contains serves as the
	// reference for the painted pixels.
	region.Include(BRect(3, 3, 8, 6));
	canvas.View()->SetHighColor(kRed);
	canvas.View()->FillRegion(&region);
	for (int32 y = 0; y < 16; y++)
		for (int32 x = 0; x < 16; x++)
			ASSERT_EQ(canvas.Rgb(x, y), region.Contains(x, y) ? 0xff0000u : kBlack)
			        << x << "," << y;

	Canvas triangle(16, 16);
	triangle.View()->SetHighColor(kRed);
	triangle.View()->FillTriangle(BPoint(2, 2), BPoint(12, 2), BPoint(2, 12));
	EXPECT_EQ(triangle.Rgb(2, 2), 0xff0000u);
	EXPECT_EQ(triangle.Rgb(12, 2), 0xff0000u);
	EXPECT_EQ(triangle.Rgb(2, 12), 0xff0000u);
	// The slanted edge runs along x + y = 14. (7, 7) lies on it and is painted like the corners,
	// while (9, 9) with a sum of 18 is outside.
	EXPECT_EQ(triangle.Rgb(7, 7), 0xff0000u);
	EXPECT_EQ(triangle.Rgb(9, 9), kBlack);
	EXPECT_EQ(triangle.Rgb(1, 2), kBlack);
}

TEST(ViewDrawTest, StateIsPushedAndPopped)
{
	Canvas canvas(4, 4);
	BView* view = canvas.View();
	view->SetHighColor(kRed);
	view->SetPenSize(3);
	view->SetScale(2);
	view->PushState();
	view->SetHighColor(0, 255, 0);
	view->SetPenSize(1);
	view->SetScale(1);
	// The mode is changed only after the push, so popping has to bring back B_OP_COPY, the mode
	// the view began with.
	view->SetDrawingMode(B_OP_ALPHA);
	view->PopState();
	EXPECT_EQ(view->HighColor(), kRed);
	EXPECT_EQ(view->PenSize(), 3);
	EXPECT_EQ(view->Scale(), 2);
	EXPECT_EQ(view->DrawingMode(), B_OP_COPY);
	view->PopState(); // nothing saved: no change
	EXPECT_EQ(view->HighColor(), kRed);
}

TEST(ViewDrawTest, TextDrawsInTheHighColourAndMovesThePen)
{
	Canvas canvas(80, 20);
	BView* view = canvas.View();
	BFont font;
	// The widths and pixels below depend on this font, so the test stops here if it isn't
	// installed.
	ASSERT_EQ(font.SetFamilyAndStyle("DejaVu Sans", "Book"), B_OK);
	font.SetSize(12);
	view->SetFont(&font);
	view->SetHighColor(255, 255, 255);
	float width = view->StringWidth("Hi");
	EXPECT_GT(width, 5);
	// The view must measure with the font it was given; the same width then sets how far
	// DrawString moves the pen from x = 2.
	EXPECT_FLOAT_EQ(width, font.StringWidth("Hi"));
	view->DrawString("Hi", BPoint(2, 14));
	EXPECT_FLOAT_EQ(view->PenLocation().x, 2 + width);
	// The glyphs: lit pixels above the baseline row (14), none below.
	int32 lit = 0;
	for (int32 y = 0; y < 20; y++)
		for (int32 x = 0; x < 80; x++)
			lit += canvas.Rgb(x, y) != kBlack;
	EXPECT_GT(lit, 20);
	// Row 14 itself carries ink: the left stem of the H stands on the baseline.
	EXPECT_NE(canvas.Rgb(3, 14), kBlack);
	for (int32 x = 0; x < 80; x++) {
		// The text is white, so ink would show in the blue channel as well as in the others.
		EXPECT_EQ(canvas.Rgb(x, 15) & 0xff, 0u) << "below the baseline at " << x;
		// One extra pixel past the pen is tolerated for the soft edge of the last glyph.
		if (x > 2 + width + 1) {
			for (int32 y = 0; y < 20; y++)
				ASSERT_EQ(canvas.Rgb(x, y), kBlack) << "past the pen at " << x;
		}
	}
	font_height height;
	view->GetFontHeight(&height);
	EXPECT_GT(height.ascent, 8);
	EXPECT_GT(height.descent, 1);
}

} // namespace
