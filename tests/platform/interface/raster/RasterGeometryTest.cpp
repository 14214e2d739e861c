// Which pixels rectangles, outlines, lines and regions cover, and clipping.
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "RasterTestUtil.h"

using namespace Raster;
using namespace RasterTest;

namespace {

constexpr uint32 kBackground = 0x11223344;
constexpr uint32 kInk = 0xff102030;

// Must stay in step with kInk, which is this colour as a pixel word. The other fields keep their
// defaults, which the tests expect to put down the high colour unchanged.
DrawState Ink()
{
	DrawState state;
	state.high = Color{0x10, 0x20, 0x30, 0xff};
	return state;
}

// The canvas with exactly `pixels` in ink.
Canvas Expected(int32 width, int32 height, const std::set<std::pair<int32, int32>>& pixels)
{
	// Uses the default format and fill of Canvas, while the canvases compared with it name kRGBA32
	// and kBackground. The two must agree, or pixels outside the set would differ.
	Canvas canvas(width, height);
	for (auto [x, y] : pixels)
		canvas.Set(x, y, kInk);
	return canvas;
}

std::set<std::pair<int32, int32>> PixelsOf(const IntRect& rect)
{
	// Right and bottom are exclusive, so {4, 4, 5, 5} yields the single pixel (4, 4) and an empty
	// rectangle yields an empty set.
	std::set<std::pair<int32, int32>> pixels;
	for (int32 y = rect.top; y < rect.bottom; y++) {
		for (int32 x = rect.left; x < rect.right; x++)
			pixels.insert({x, y});
	}
	return pixels;
}

std::set<std::pair<int32, int32>> InkedPixels(const Canvas& canvas)
{
	std::set<std::pair<int32, int32>> pixels;
	for (int32 y = 0; y < canvas.surface.height; y++) {
		for (int32 x = 0; x < canvas.surface.width; x++) {
			// Only exact matches count: a pixel blended with the background would be missing from
			// the set and fail the comparison.
			if (canvas.At(x, y) == kInk)
				pixels.insert({x, y});
		}
	}
	return pixels;
}

} // namespace

TEST(RasterGeometry, ToPixelRectRoundsEdgesToCoveredPixels)
{
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// Edges round to floor(x + 0.5), and right and bottom then move one further to become
	// exclusive: 0.5 to 1.5 gives 1 to 3. Emptiness is decided before rounding: 5 and 4.9 both
	// round to 5, which would otherwise cover one pixel.
	struct Case
	{
		FloatRect rect;
		IntRect pixels;
	} cases[] = {
	        {{0, 0, -1, -1}, {}},              // the default invalid rectangle
	        {{5, 5, 4.9f, 6}, {}},             // right < left
	        {{5, 5, 6, 4.9f}, {}},             // bottom < top
	        {{0, 0, 0, 0}, {0, 0, 1, 1}},      // a point is one pixel
	        {{3, 4, 3, 4}, {3, 4, 4, 5}},      // 1 x 1
	        {{0, 0, 9, 4}, {0, 0, 10, 5}},     // width 9 covers 10 pixels
	        {{-3, -2, -1, 0}, {-3, -2, 0, 1}}, // negative
	        {{-3.2f, -1.5f, -0.6f, 0.4f}, {-3, -1, 0, 1}},
	        {{0.5f, 0.5f, 1.5f, 1.5f}, {1, 1, 3, 3}}, // halves round up
	        {{-0.5f, -0.5f, -0.5f, -0.5f}, {0, 0, 1, 1}},
	        {{0.49f, 0.49f, 1.49f, 1.49f}, {0, 0, 2, 2}},
	        {{0.4f, 0, 0.45f, 0}, {0, 0, 1, 1}}, // narrower than a pixel
	        {{0.6f, 0, 1.4f, 0}, {1, 0, 2, 1}},
	        {{nan, 0, 4, 4}, {}},
	        {{0, 0, nan, 4}, {}},
	};
	for (const Case& c : cases) {
		IntRect got = ToPixelRect(c.rect);
		// Any empty rectangle will do, as its exact edges are not laid down.
		if (c.pixels.IsEmpty()) {
			EXPECT_TRUE(got.IsEmpty()) << c.rect.left << " " << c.rect.right;
		} else {
			EXPECT_EQ(got, c.pixels) << c.rect.left << " " << c.rect.top << " " << c.rect.right
			                         << " " << c.rect.bottom;
		}
	}
	// Huge values are held at 2 to the power 28, or 268435456. The distance between the two limits
	// is then 2 to the power 29, which still fits in an int32.
	EXPECT_EQ(RoundCoordinate(1e30f), 1 << 28);
	EXPECT_EQ(RoundCoordinate(-1e30f), -(1 << 28));
}

TEST(RasterGeometry, FillRectCoversExactlyTheRoundedPixels)
{
	const FloatRect rects[] = {
	        {2, 3, 2, 3}, {1.5f, 0.5f, 4.49f, 2.5f}, {-5, -5, 1, 1}, {6, 2, 20, 30}, {3, 3, 2, 9}};
	for (const FloatRect& rect : rects) {
		Canvas canvas(8, 6, PixelFormat::kRGBA32, kBackground);
		DrawState state = Ink();
		// An empty clip list is a valid argument and must return B_OK.
		ASSERT_EQ(FillRect(canvas.surface, {}, rect, state), B_OK);
		IntRect clip = Whole(canvas);
		ASSERT_EQ(FillRect(canvas.surface, {&clip, 1}, rect, state), B_OK);
		// Expected pixels are cut to the surface before use: {-5, -5, 1, 1} leaves the four pixels
		// from (0, 0) to (1, 1), and {3, 3, 2, 9} leaves none.
		IntRect covered = ToPixelRect(rect).Intersect(Whole(canvas));
		ExpectSameImage("fill-rect", canvas, Expected(8, 6, PixelsOf(covered)));
	}
}

TEST(RasterGeometry, ClippingByAListOfRects)
{
	Canvas canvas(10, 10, PixelFormat::kRGBA32, kBackground);
	IntRect clip[] = {{0, 0, 3, 3}, {5, 5, 20, 7}, {-4, 8, 2, 20}};
	ASSERT_EQ(FillRect(canvas.surface, clip, FloatRect{1, 1, 8, 9}, Ink()), B_OK);
	std::set<std::pair<int32, int32>> expected;
	// The fill rounds to columns 1 to 8 and rows 1 to 9. A pixel is expected when at least one
	// clip rectangle holds it; two of those reach beyond the canvas, which must do no harm.
	for (auto pixel : PixelsOf({1, 1, 9, 10})) {
		for (const IntRect& rect : clip) {
			if (rect.Contains(pixel.first, pixel.second))
				expected.insert(pixel);
		}
	}
	ExpectSameImage("clip-list", canvas, Expected(10, 10, expected));
}

TEST(RasterGeometry, FillRegionFillsEveryRect)
{
	Canvas canvas(10, 10, PixelFormat::kRGBA32, kBackground);
	// The last rectangle rounds to columns 6 and 7 of row 6: 5.5 goes up to 6, while 7.4 and 6.4
	// go down.
	FloatRect rects[] = {{0, 0, 1, 1}, {3, 0, 3, 9}, {5.5f, 5.5f, 7.4f, 6.4f}};
	IntRect clip = Whole(canvas);
	ASSERT_EQ(FillRegion(canvas.surface, {&clip, 1}, rects, Ink()), B_OK);
	std::set<std::pair<int32, int32>> expected;
	for (const FloatRect& rect : rects) {
		for (auto pixel : PixelsOf(ToPixelRect(rect)))
			expected.insert(pixel);
	}
	ExpectSameImage("fill-region", canvas, Expected(10, 10, expected));
}

TEST(RasterGeometry, StrokeRectWithPenOneIsTheOutermostPixels)
{
	const FloatRect rects[] = {
	        {1, 1, 6, 4},  {2, 2, 2, 2}, {2, 2, 3, 3}, {1, 1, 3, 1}, {0.6f, 1.4f, 5.5f, 4.5f},
	        {-3, -3, 4, 4}};
	for (const FloatRect& rect : rects) {
		Canvas canvas(9, 7, PixelFormat::kRGBA32, kBackground);
		IntRect clip = Whole(canvas);
		ASSERT_EQ(StrokeRect(canvas.surface, {&clip, 1}, rect, 1.0f, Ink()), B_OK);
		IntRect covered = ToPixelRect(rect);
		std::set<std::pair<int32, int32>> expected;
		// Only the pixels are clipped; the border is judged by the unclipped rectangle. For {-3,
		// -3, 4, 4} just the right and bottom sides are visible, and a border taken from the
		// clipped area would wrongly ink column 0 and row 0.
		for (auto [x, y] : PixelsOf(covered.Intersect(clip))) {
			if (x == covered.left || x == covered.right - 1 || y == covered.top ||
			    y == covered.bottom - 1)
				expected.insert({x, y});
		}
		ExpectSameImage("stroke-rect", canvas, Expected(9, 7, expected));
	}
}

// Subtracting 1 from the alpha of every drawn pixel shows pixels drawn twice.
void ExpectEachPixelOnce(const Canvas& canvas, const char* what)
{
	for (int32 y = 0; y < canvas.surface.height; y++) {
		for (int32 x = 0; x < canvas.surface.width; x++) {
			uint32 alpha = canvas.At(x, y) >> 24;
			// Needs a canvas filled with 0xffffffff and drawn with Decrement(): 255 means
			// untouched, 254 drawn once, 253 drawn twice. It does not tell whether the right
			// pixels were drawn.
			EXPECT_TRUE(alpha == 255 || alpha == 254) << what << " at " << x << "," << y;
		}
	}
}

DrawState Decrement()
{
	DrawState state;
	state.mode = Mode::kSubtract;
	// Colour channels are zero and alpha is 1, so each drawing of a pixel lowers its top byte by
	// exactly one and leaves a countable trace.
	state.high = Color{0, 0, 0, 1};
	return state;
}

TEST(RasterGeometry, WidePenStrokeRectIsCentredOnTheEdges)
{
	Canvas canvas(14, 12, PixelFormat::kRGBA32, kBackground);
	IntRect clip = Whole(canvas);
	ASSERT_EQ(StrokeRect(canvas.surface, {&clip, 1}, FloatRect{3, 3, 10, 8}, 3.0f, Ink()), B_OK);
	std::set<std::pair<int32, int32>> expected;
	// A pen of 3 reaches one pixel to either side of the edge pixels. The edges at columns 3 and
	// 10 become bands 2 to 4 and 9 to 11, and the rows 2 to 4 and 7 to 9, which leaves the hole
	// {5, 5, 9, 7}.
	for (auto [x, y] : PixelsOf({2, 2, 12, 10})) {
		if (!IntRect{5, 5, 9, 7}.Contains(x, y))
			expected.insert({x, y});
	}
	ExpectSameImage("stroke-rect-3", canvas, Expected(14, 12, expected));

	Canvas once(14, 12, PixelFormat::kRGBA32, 0xffffffff);
	// Pen 9 is wider than the 8 by 6 pixels of the rectangle, so opposite sides run into each
	// other. Neither there nor at the corners may a pixel be drawn a second time.
	for (float pen : {1.0f, 2.0f, 3.0f, 4.0f, 9.0f}) {
		once.Fill(0xffffffff);
		ASSERT_EQ(StrokeRect(once.surface, {&clip, 1}, FloatRect{3, 3, 10, 8}, pen, Decrement()),
		          B_OK);
		ExpectEachPixelOnce(once, "wide stroke rect");
	}
}

TEST(RasterGeometry, AxisAlignedLinesAreExact)
{
	// Both end points belong to the line: from x = 1 to x = 6 covers six pixels, in either
	// direction, and equal ends give one pixel.
	struct Case
	{
		FloatPoint from, to;
		IntRect pixels;
	} cases[] = {
	        {{1, 2}, {6, 2}, {1, 2, 7, 3}},     {{6, 2}, {1, 2}, {1, 2, 7, 3}},
	        {{3, 0}, {3, 5}, {3, 0, 4, 6}},     {{3, 5}, {3, 0}, {3, 0, 4, 6}},
	        {{4, 4}, {4, 4}, {4, 4, 5, 5}},     {{0.6f, 1.4f}, {5.4f, 1.4f}, {1, 1, 6, 2}},
	        {{-10, 3}, {100, 3}, {0, 3, 8, 4}},
	};
	for (const Case& c : cases) {
		Canvas canvas(8, 6, PixelFormat::kRGBA32, kBackground);
		IntRect clip = Whole(canvas);
		ASSERT_EQ(StrokeLine(canvas.surface, {&clip, 1}, c.from, c.to, 1.0f, Ink()), B_OK);
		ExpectSameImage("line-axis", canvas, Expected(8, 6, PixelsOf(c.pixels.Intersect(clip))));
	}
}

TEST(RasterGeometry, SlantedLinesAreBresenhamExact)
{
	// Expected pixels: along the major axis, the minor coordinate nearest to
	// the exact line, halves rounding up.
	struct Case
	{
		IntPoint from, to;
	} cases[] = {{{0, 0}, {9, 9}}, {{0, 0}, {9, 3}}, {{9, 3}, {0, 0}}, {{2, 8}, {5, 0}},
	             {{0, 5}, {9, 0}}, {{1, 1}, {8, 2}}, {{0, 0}, {1, 9}}};
	for (const Case& c : cases) {
		Canvas canvas(10, 10, PixelFormat::kRGBA32, kBackground);
		IntRect clip = Whole(canvas);
		FloatPoint from = {float(c.from.x), float(c.from.y)};
		FloatPoint to = {float(c.to.x), float(c.to.y)};
		ASSERT_EQ(StrokeLine(canvas.surface, {&clip, 1}, from, to, 1.0f, Ink()), B_OK);
		std::set<std::pair<int32, int32>> expected;
		double dx = c.to.x - c.from.x, dy = c.to.y - c.from.y;
		// On an exact diagonal both lengths are equal and x counts as the major axis; either
		// choice gives the same pixels there.
		bool xMajor = std::abs(dx) >= std::abs(dy);
		// One pixel per step along the major axis plus the first one, hence the loop runs up to
		// and including steps.
		int32 steps = int32(xMajor ? std::abs(dx) : std::abs(dy));
		for (int32 k = 0; k <= steps; k++) {
			if (xMajor) {
				// Walk from the left end, as the rule is stated left to right.
				IntPoint left = c.from.x <= c.to.x ? c.from : c.to;
				double slope = dy / dx;
				// The slope has the same sign in both directions, so only the starting point
				// depends on the order of the ends. For (9, 3) to (0, 0) the walk starts at (0, 0)
				// with slope 1/3, and k = 2 gives floor(0.67 + 0.5) = 1.
				expected.insert({left.x + k, int32(std::floor(left.y + k * slope + 0.5))});
			} else {
				IntPoint top = c.from.y <= c.to.y ? c.from : c.to;
				double slope = dx / dy;
				// The same rule with the axes exchanged: y advances by one from the upper end and
				// x is rounded. dy cannot be zero here, since this branch needs it to be longer
				// than dx.
				expected.insert({int32(std::floor(top.x + k * slope + 0.5)), top.y + k});
			}
		}
		// Guards the expectation itself: the computed pixels must contain both ends before they
		// are held against the drawing.
		EXPECT_TRUE(expected.count({c.from.x, c.from.y}) && expected.count({c.to.x, c.to.y}));
		EXPECT_EQ(InkedPixels(canvas), expected)
		        << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
	}
}

TEST(RasterGeometry, LinesCoverTheSamePixelsEitherWay)
{
	for (int32 k = 0; k < 40; k++) {
		// The different cycle lengths 7, 5, 11 and 3 vary the ends independently, and their
		// fractions put them off the pixel centres. For k = 1 the line runs from (1.3, 0.7) to
		// (17.3, 11.7).
		FloatPoint a = {float(k % 7) * 1.3f, float(k % 5) * 0.7f};
		FloatPoint b = {19.0f - float(k % 11) * 1.7f, 14.0f - float(k % 3) * 2.3f};
		Canvas forward(20, 15, PixelFormat::kRGBA32, kBackground);
		Canvas backward(20, 15, PixelFormat::kRGBA32, kBackground);
		IntRect clip = Whole(forward);
		for (float pen : {1.0f, 3.0f}) {
			StrokeLine(forward.surface, {&clip, 1}, a, b, pen, Ink());
			StrokeLine(backward.surface, {&clip, 1}, b, a, pen, Ink());
		}
		ExpectSameImage("line-direction", forward, backward);
	}
}

TEST(RasterGeometry, WideLinesHaveNoGapsAndDrawEachPixelOnce)
{
	Canvas canvas(30, 30, PixelFormat::kRGBA32, 0xffffffff);
	IntRect clip = Whole(canvas);
	// One line each that is rather flat, steep, horizontal, vertical and exactly diagonal.
	FloatPoint ends[][2] = {{{2, 3}, {27, 20}},
	                        {{5, 27}, {9, 1}},
	                        {{3, 10}, {25, 10}},
	                        {{15, 2}, {15, 28}},
	                        {{1, 1}, {28, 28}}};
	for (auto& end : ends) {
		for (float pen : {2.0f, 3.0f, 5.0f}) {
			canvas.Fill(0xffffffff);
			ASSERT_EQ(StrokeLine(canvas.surface, {&clip, 1}, end[0], end[1], pen, Decrement()),
			          B_OK);
			ExpectEachPixelOnce(canvas, "wide line");
			// Every pixel of the thin line lies inside the wide one.
			Canvas thin(30, 30, PixelFormat::kRGBA32, kBackground);
			// The thin line goes onto its own canvas, so it does not disturb the alpha count of
			// the wide one.
			StrokeLine(thin.surface, {&clip, 1}, end[0], end[1], 1.0f, Ink());
			for (auto [x, y] : InkedPixels(thin))
				EXPECT_EQ(canvas.At(x, y) >> 24, 254u) << x << "," << y << " pen " << pen;
		}
	}
	canvas.Fill(kBackground);
	// The pen widens the line only across its direction: rows 9 to 11 around y = 10, while the
	// columns still end at 4 and 12.
	ASSERT_EQ(StrokeLine(canvas.surface, {&clip, 1}, {4, 10}, {12, 10}, 3.0f, Ink()), B_OK);
	ExpectSameImage("wide-horizontal", canvas, Expected(30, 30, PixelsOf({4, 9, 13, 12})));
}

TEST(RasterGeometry, HugeLinesOnlyWalkTheVisiblePart)
{
	Canvas canvas(16, 16, PixelFormat::kRGBA32, kBackground);
	IntRect clip = Whole(canvas);
	// Both ends mirror each other around (0, 0), so limiting them equally keeps the slope at 1 and
	// the line on the pixels (k, k). Stepping through its whole length would take about two
	// billion steps for 16 visible pixels.
	ASSERT_EQ(StrokeLine(canvas.surface, {&clip, 1}, {-1e9f, -1e9f}, {1e9f, 1e9f}, 1.0f, Ink()),
	          B_OK);
	std::set<std::pair<int32, int32>> diagonal;
	for (int32 k = 0; k < 16; k++)
		diagonal.insert({k, k});
	EXPECT_EQ(InkedPixels(canvas), diagonal);
	// An end that is not a number is no error; only the returned status is checked.
	EXPECT_EQ(StrokeLine(canvas.surface, {&clip, 1}, {0, 0}, {std::nanf(""), 3}, 1, Ink()), B_OK);
}

TEST(RasterGeometry, InvalidTargetsAreRefused)
{
	Surface none;
	IntRect clip = {0, 0, 10, 10};
	EXPECT_EQ(FillRect(none, {&clip, 1}, FloatRect{0, 0, 3, 3}, Ink()), B_BAD_VALUE);
	Canvas canvas(4, 4);
	Surface narrow = canvas.surface;
	// Four pixels of 4 bytes need 16 bytes per row, so rows of 8 would overlap.
	narrow.bytesPerRow = 8;
	EXPECT_EQ(FillRect(narrow, {&clip, 1}, FloatRect{0, 0, 3, 3}, Ink()), B_BAD_VALUE);
	Surface gray = canvas.surface;
	// Gray is refused as a target, although bitmaps in that format can serve as a source.
	gray.format = PixelFormat::kGray8;
	EXPECT_EQ(FillRect(gray, {&clip, 1}, FloatRect{0, 0, 3, 3}, Ink()), B_BAD_VALUE);
	// The size and the 12 bytes per row fit together, so the null pixel pointer is the only reason
	// to refuse it.
	SourceBitmap source = {nullptr, 3, 3, 12, PixelFormat::kRGB32};
	EXPECT_EQ(DrawBitmap(canvas.surface, {&clip, 1}, source, FloatPoint{0, 0}, Ink()), B_BAD_VALUE);
}

// One clip rectangle moves rows in place: every direction of overlap must
// read each row before it is overwritten.
TEST(RasterGeometry, CopyPixelsWithOneClipMovesOverlappingAreasInEveryDirection)
{
	// Moving down needs the lowest row copied first and moving up the highest; a purely sideways
	// shift overlaps within each row, so the order inside the row matters too.
	const IntPoint shifts[] = {{0, 2}, {0, -2}, {3, 0}, {-3, 0}, {2, 1}, {-1, -2}, {2, -1}};
	for (IntPoint shift : shifts) {
		SCOPED_TRACE(std::to_string(shift.x) + "," + std::to_string(shift.y));
		Canvas canvas(8, 6);
		for (int32 y = 0; y < 6; y++) {
			for (int32 x = 0; x < 8; x++)
				canvas.Set(x, y, Word(255, uint32(x), uint32(y), 7));
		}
		// Keeps the content from before the move. Comparing with it reveals a pixel that was
		// overwritten before it was read, since every pixel differs from the others.
		Canvas before = canvas;
		const IntRect clip = {1, 1, 7, 5};
		const IntRect source = {1, 1, 7, 5};
		ASSERT_EQ(CopyPixels(canvas.surface, {&clip, 1}, source,
		                     IntPoint{source.left + shift.x, source.top + shift.y}),
		          B_OK);
		for (int32 y = 0; y < 6; y++) {
			for (int32 x = 0; x < 8; x++) {
				// Steps back from a destination pixel to where its value came from. It is written
				// only if it lies in the clip and that origin lies in the source: for shift (3,
				// 0), columns 4 to 6 receive 1 to 3 and columns 1 to 3 stay.
				int32 sx = x - shift.x, sy = y - shift.y;
				bool written = x >= 1 && x < 7 && y >= 1 && y < 5 && sx >= 1 && sx < 7 && sy >= 1 &&
				               sy < 5;
				EXPECT_EQ(canvas.At(x, y), written ? before.At(sx, sy) : before.At(x, y))
				        << x << "," << y;
			}
		}
	}
}

TEST(RasterGeometry, CopyPixelsMovesOverlappingAreasWithinTheClip)
{
	Canvas canvas(8, 6);
	for (int32 y = 0; y < 6; y++) {
		for (int32 x = 0; x < 8; x++)
			canvas.Set(x, y, Word(255, uint32(x), uint32(y), 7));
	}
	Canvas before = canvas;
	// Scroll the content right and down by (2, 1), overlapping itself, with
	// a source that reaches outside the surface.
	IntRect clip[] = {{0, 0, 8, 3}, {0, 3, 5, 6}};
	// The second clip rectangle starts at row 3 and reads from row 2, which the first one has
	// already written. Copying one clip rectangle after the other straight from the surface would
	// move some pixels twice.
	ASSERT_EQ(CopyPixels(canvas.surface, clip, IntRect{-1, 0, 6, 5}, IntPoint{1, 1}), B_OK);
	for (int32 y = 0; y < 6; y++) {
		for (int32 x = 0; x < 8; x++) {
			int32 sx = x - 2, sy = y - 1;
			// Starts at x = 2 although the destination begins at 1, because column 1 would come
			// from source column -1, outside the surface, and so keeps its value. The last term
			// stands for the two clip rectangles.
			bool written =
			        x >= 2 && x < 8 && y >= 1 && y < 6 && sx < 6 && sy < 5 && (y < 3 || x < 5);
			EXPECT_EQ(canvas.At(x, y), written ? before.At(sx, sy) : before.At(x, y))
			        << x << "," << y;
		}
	}
}
