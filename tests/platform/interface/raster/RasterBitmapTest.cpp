// The nearest-neighbour mapping of DrawBitmap: which source pixel every
// destination pixel shows, at 1:1, scaled up and down, clipped and offset.
#include <map>

#include "FastPathSwitch.h"
#include "RasterTestUtil.h"

using namespace Raster;
using namespace RasterTest;

namespace {

// Its top byte is 0x01, while the pixels of an IndexBitmap have 0xff there, so an undrawn pixel
// cannot be mistaken for a copied one.
constexpr uint32 kUntouched = 0x01020304;

// A source whose every pixel names its own column and row.
struct IndexBitmap
{
	// The source is built on a pointer into this vector. Resizing it after construction, or
	// copying an IndexBitmap, would leave a source that points at other storage.
	std::vector<uint8> bytes;
	SourceBitmap source;

	IndexBitmap(int32 width, int32 height)
	{
		// Eight spare bytes per row make the stride differ from width * 4. A reader that steps by
		// width alone lands in the zeroed padding or the wrong column and shows a wrong index.
		int32 bytesPerRow = width * 4 + 8;
		bytes.assign(size_t(bytesPerRow) * size_t(height), 0);
		source = {bytes.data(), width, height, bytesPerRow, PixelFormat::kRGBA32};
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				// Column in bits 0 to 11, row in bits 12 to 23, top byte 255: column 5 of row 3 is
				// 0xff003005. Neither index may exceed 4095, or it would spill into the next
				// field.
				uint32 word = 0xff000000u | uint32(y) << 12 | uint32(x);
				std::memcpy(bytes.data() + size_t(y) * bytesPerRow + size_t(x) * 4, &word, 4);
			}
		}
	}
};

int32 ColumnOf(uint32 word)
{
	// For kUntouched this gives 0x304, or 772, which is beyond the widest source used here, so a
	// missed pixel also fails the column checks.
	return int32(word & 0xfff);
}
int32 RowOf(uint32 word)
{
	return int32((word >> 12) & 0xfff);
}

// Checks one axis: the sequence of source indices shown along n destination
// pixels, for m covered source pixels starting at 0.
void ExpectAxisMapping(const std::vector<int32>& shown, int32 m, const char* axis)
{
	int32 n = int32(shown.size());
	std::map<int32, int32> counts;
	for (int32 i = 0; i < n; i++) {
		// The source pixel under the destination pixel's centre:
		// index <= (i + 0.5) * m / n < index + 1.
		int64 centre = int64(2 * i + 1) * m;
		// The inequality is multiplied by 2n to stay in whole numbers, free of rounding. For m =
		// 3, n = 7, i = 3 the centre is 7 * 3 = 21, and index 1 fits because 14 <= 21 < 28.
		EXPECT_LE(int64(shown[i]) * 2 * n, centre) << axis << " " << i << " of " << n;
		EXPECT_GT(int64(shown[i] + 1) * 2 * n, centre) << axis << " " << i << " of " << n;
		if (i > 0) {
			EXPECT_GE(shown[i], shown[i - 1]) << axis << ": out of order";
		}
		counts[shown[i]]++;
	}
	if (m <= n) {
		// Scaling up: every source pixel appears, n / m times rounded either way.
		EXPECT_EQ(int32(counts.size()), m) << axis;
		// For m = 3 and n = 7 the sequence is 0 0 1 1 1 2 2: the counts 2, 3, 2 lie between 7 / 3
		// rounded down and rounded up.
		for (auto [index, count] : counts) {
			EXPECT_GE(count, n / m) << axis << " source " << index;
			EXPECT_LE(count, (n + m - 1) / m) << axis << " source " << index;
		}
	} else {
		// Scaling down: every destination pixel shows a different source pixel,
		// m / n apart rounded either way.
		EXPECT_EQ(int32(counts.size()), n) << axis;
		// For m = 7 and n = 3 the indices are 1, 3, 5: steps of 2, within the bounds 2 and 3. With
		// n = 1 there is no step to check.
		for (int32 i = 1; i < n; i++) {
			EXPECT_GE(shown[i] - shown[i - 1], m / n) << axis;
			EXPECT_LE(shown[i] - shown[i - 1], (m + n - 1) / n) << axis;
		}
	}
}

class BitmapMapping : public testing::TestWithParam<bool>
{
protected:
	void SetUp() override { SetFastPathsEnabled(GetParam()); }
	// The switch outlives a single test, so it is turned on again for the tests that follow, also
	// after a failed assertion.
	void TearDown() override { SetFastPathsEnabled(true); }
};

} // namespace

TEST_P(BitmapMapping, EverySizeMapsWithoutSeams)
{
	struct Size
	{
		int32 m, n;
	} sizes[] = {{1, 1},    {1, 6},    {6, 1},    {4, 4},   {3, 7},   {7, 3},
	             {2, 9},    {9, 2},    {10, 25},  {25, 10}, {13, 13}, {100, 37},
	             {37, 100}, {64, 128}, {128, 64}, {5, 640}};
	for (Size columns : sizes) {
		for (Size rows : {Size{1, 1}, Size{3, 8}, Size{8, 3}, Size{7, 7}}) {
			IndexBitmap bitmap(columns.m, rows.m);
			Canvas canvas(columns.n, rows.n, PixelFormat::kRGBA32, kUntouched);
			IntRect clip = Whole(canvas);
			// Rectangle edges are inclusive, so m columns span 0 to m - 1; passing m would cover
			// one column too many.
			FloatRect sourceRect = {0, 0, float(columns.m - 1), float(rows.m - 1)};
			FloatRect destRect = {0, 0, float(columns.n - 1), float(rows.n - 1)};
			ASSERT_EQ(DrawBitmap(canvas.surface, {&clip, 1}, bitmap.source, sourceRect, destRect,
			                     DrawState{}),
			          B_OK);
			// The mapping of each axis is read off the first row and first column only. The loop
			// below then proves that the remaining pixels follow from these two sequences.
			std::vector<int32> shownColumns, shownRows;
			for (int32 x = 0; x < columns.n; x++)
				shownColumns.push_back(ColumnOf(canvas.At(x, 0)));
			for (int32 y = 0; y < rows.n; y++)
				shownRows.push_back(RowOf(canvas.At(0, y)));
			// The mapping is separable: each pixel is its column's column and its row's row.
			for (int32 y = 0; y < rows.n; y++) {
				for (int32 x = 0; x < columns.n; x++) {
					ASSERT_EQ(canvas.At(x, y),
					          0xff000000u | uint32(shownRows[y]) << 12 | uint32(shownColumns[x]))
					        << columns.m << "->" << columns.n << " at " << x << "," << y;
				}
			}
			ExpectAxisMapping(shownColumns, columns.m, "columns");
			ExpectAxisMapping(shownRows, rows.m, "rows");
		}
	}
}

TEST_P(BitmapMapping, OffsetFractionalAndClippedRectangles)
{
	IndexBitmap bitmap(10, 8);
	FloatRect sourceRect = {2, 1, 6, 4};
	FloatRect destRect = {3.4f, 2.6f, 11.5f, 9.49f};
	// Rounding gives left 3, top 3, and right and bottom one past 12 and 9, so (3, 3, 13, 10): ten
	// columns by seven rows. The source rectangle covers five columns from 2 and four rows from 1.
	IntRect covered = ToPixelRect(destRect);
	Canvas full(16, 12, PixelFormat::kRGBA32, kUntouched);
	IntRect whole = Whole(full);
	ASSERT_EQ(
	        DrawBitmap(full.surface, {&whole, 1}, bitmap.source, sourceRect, destRect, DrawState{}),
	        B_OK);
	for (int32 y = 0; y < 12; y++) {
		for (int32 x = 0; x < 16; x++) {
			if (!covered.Contains(x, y)) {
				EXPECT_EQ(full.At(x, y), kUntouched) << x << "," << y;
				continue;
			}
			// Column 2 + floor((2i + 1) * 5 / (2 * 10)), row 1 + floor((2j + 1) * 4 / (2 * 8)).
			int32 i = x - covered.left, j = y - covered.top;
			// Integer division does the floor, as both operands are non-negative. For i = 4 it is
			// 2 + 45 / 20 = 4.
			EXPECT_EQ(ColumnOf(full.At(x, y)), 2 + (2 * i + 1) * 5 / (2 * covered.Width()));
			EXPECT_EQ(RowOf(full.At(x, y)), 1 + (2 * j + 1) * 4 / (2 * covered.Height()));
		}
	}
	// Clipped: the same pixels inside the clip, nothing outside.
	IntRect clip[] = {{0, 0, 6, 5}, {9, 7, 16, 12}};
	Canvas clipped(16, 12, PixelFormat::kRGBA32, kUntouched);
	ASSERT_EQ(DrawBitmap(clipped.surface, clip, bitmap.source, sourceRect, destRect, DrawState{}),
	          B_OK);
	// The reference is cut from the unclipped drawing, which the formula above has checked. The
	// scaling must therefore start from the whole destination rectangle; starting it anew at each
	// clip edge would shift the pixels.
	Canvas expected(16, 12, PixelFormat::kRGBA32, kUntouched);
	for (const IntRect& rect : clip) {
		for (int32 y = rect.top; y < rect.bottom; y++) {
			for (int32 x = rect.left; x < rect.right; x++)
				expected.Set(x, y, full.At(x, y));
		}
	}
	ExpectSameImage("bitmap-clipped", clipped, expected);
}

TEST_P(BitmapMapping, SourcePixelsOutsideTheBitmapAreNotDrawn)
{
	IndexBitmap bitmap(4, 4);
	Canvas canvas(8, 4, PixelFormat::kRGBA32, kUntouched);
	IntRect clip = Whole(canvas);
	// Source columns -2 to 5 are eight, drawn one to one onto eight, so destination x shows column
	// x - 2. The bitmap has only columns 0 to 3, which leaves x = 2 to 5; the others must not
	// repeat an edge pixel.
	ASSERT_EQ(DrawBitmap(canvas.surface, {&clip, 1}, bitmap.source, FloatRect{-2, 0, 5, 3},
	                     FloatRect{0, 0, 7, 3}, DrawState{}),
	          B_OK);
	for (int32 x = 0; x < 8; x++) {
		if (x < 2 || x >= 6) {
			EXPECT_EQ(canvas.At(x, 1), kUntouched) << x;
		} else {
			EXPECT_EQ(ColumnOf(canvas.At(x, 1)), x - 2);
		}
	}
	// Empty rectangles draw nothing.
	ASSERT_EQ(DrawBitmap(canvas.surface, {&clip, 1}, bitmap.source, FloatRect{0, 0, -1, 3},
	                     FloatRect{0, 0, 7, 3}, DrawState{}),
	          B_OK);
	// Here the destination is the empty one, with right 6 left of 7. Nothing to draw still counts
	// as success.
	ASSERT_EQ(DrawBitmap(canvas.surface, {&clip, 1}, bitmap.source, FloatRect{0, 0, 3, 3},
	                     FloatRect{7, 0, 6, 3}, DrawState{}),
	          B_OK);
	EXPECT_EQ(canvas.At(0, 0), kUntouched);
}

TEST_P(BitmapMapping, DrawAtAPointIsOneToOne)
{
	IndexBitmap bitmap(5, 3);
	Canvas canvas(10, 6, PixelFormat::kRGBA32, kUntouched);
	IntRect clip = Whole(canvas);
	// The point is rounded to whole pixels with halves going up, so (2.5, 1.4) becomes (3, 1) and
	// the 5 by 3 bitmap covers x 3 to 7 and y 1 to 3.
	ASSERT_EQ(DrawBitmap(canvas.surface, {&clip, 1}, bitmap.source, FloatPoint{2.5f, 1.4f},
	                     DrawState{}),
	          B_OK);
	for (int32 y = 0; y < 6; y++) {
		for (int32 x = 0; x < 10; x++) {
			bool inside = x >= 3 && x < 8 && y >= 1 && y < 4;
			EXPECT_EQ(canvas.At(x, y),
			          inside ? 0xff000000u | uint32(y - 1) << 12 | uint32(x - 3) : kUntouched)
			        << x << "," << y;
		}
	}
}

// Runs every BitmapMapping test twice, with the fast paths on and off, so both must satisfy the
// same mapping rules.
INSTANTIATE_TEST_SUITE_P(Raster, BitmapMapping, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
	                         // The returned text becomes the suffix of the test name, so it must
	                         // be unique and free of spaces.
	                         return info.param ? std::string("FastPaths")
	                                           : std::string("GenericOnly");
                         });
