// BRegion: pixel sets built from rectangles stay exact and disjoint.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "Region.h"

namespace {

using PixelSet = std::set<std::pair<int32, int32>>;

// Turning a region into a set of pixels lets the tests compare coverage without depending on how
// it is split into rectangles. Both edges of a clipping_rect are inclusive.
PixelSet Pixels(const BRegion& region)
{
	PixelSet pixels;
	size_t count = 0;
	for (int32 i = 0; i < region.CountRects(); i++) {
		clipping_rect rect = region.RectAtInt(i);
		for (int32 y = rect.top; y <= rect.bottom; y++)
			for (int32 x = rect.left; x <= rect.right; x++) {
				pixels.insert({x, y});
				count++;
			}
	}
	// Disjoint rectangles cover each pixel once.
	EXPECT_EQ(count, pixels.size());
	return pixels;
}

PixelSet Box(int32 left, int32 top, int32 right, int32 bottom)
{
	PixelSet pixels;
	for (int32 y = top; y <= bottom; y++)
		for (int32 x = left; x <= right; x++)
			pixels.insert({x, y});
	return pixels;
}

TEST(RegionTest, RectanglesCoverTheirRoundedPixels)
{
	// Edges round to the nearest pixel with halves going up: 2.4 to 2, 3.5 to 4, 5.5 to 6, 7.49 to
	// 7.
	EXPECT_EQ(Pixels(BRegion(BRect(2.4f, 3.5f, 5.5f, 7.49f))), Box(2, 4, 6, 7));
	EXPECT_TRUE(Pixels(BRegion(BRect(5, 5, 4, 4))).empty());
	EXPECT_EQ(Pixels(BRegion(BRect(3, 3, 3, 3))), Box(3, 3, 3, 3));
}

TEST(RegionTest, IncludeExcludeAndIntersectAreSetOperations)
{
	BRegion region(BRect(0, 0, 9, 9));
	region.Include(BRect(5, 5, 14, 14));
	PixelSet expected = Box(0, 0, 9, 9);
	PixelSet second = Box(5, 5, 14, 14);
	expected.insert(second.begin(), second.end());
	EXPECT_EQ(Pixels(region), expected);

	region.Exclude(BRect(3, 3, 11, 11));
	for (auto pixel : Box(3, 3, 11, 11))
		expected.erase(pixel);
	EXPECT_EQ(Pixels(region), expected);

	BRegion clip(BRect(0, 0, 4, 20));
	region.IntersectWith(&clip);
	PixelSet clipped;
	for (auto pixel : expected)
		if (pixel.first <= 4)
			clipped.insert(pixel);
	EXPECT_EQ(Pixels(region), clipped);
	EXPECT_TRUE(region.Contains(BPoint(0, 0)));
	EXPECT_FALSE(region.Contains(BPoint(4, 4)));
	// The hole leaves rows 3 to 9 only in columns 0 to 2, and the clip drops everything beyond
	// column 4. The frame shrinks to what remains, so its bottom is 9 and not the clip's 20.
	EXPECT_EQ(region.Frame(), BRect(0, 0, 4, 9));
}

TEST(RegionTest, OffsetAndEqualityIgnoreTheSplit)
{
	BRegion a(BRect(0, 0, 9, 4));
	// Two stacked halves must equal the single rectangle in b, though they were added separately.
	a.Include(BRect(0, 5, 9, 9));
	BRegion b(BRect(0, 0, 9, 9));
	EXPECT_TRUE(a == b);
	a.OffsetBy(3, -2);
	EXPECT_EQ(Pixels(a), Box(3, -2, 12, 7));
	// Here the argument is the very region being changed; the result must still be empty, with an
	// invalid frame.
	a.Exclude(&a);
	EXPECT_EQ(a.CountRects(), 0);
	EXPECT_FALSE(a.Frame().IsValid());
}

} // namespace
