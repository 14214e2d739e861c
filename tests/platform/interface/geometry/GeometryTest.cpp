// BPoint and BRect: the inclusive-edge rules for validity, containment,
// intersection, union and insetting, including invalid and empty rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "Point.h"
#include "Rect.h"

namespace {

const BRect kInvalid;                 // (0, 0, -1, -1)
const BRect kNegative(10, 10, 5, 20); // right left of left
const BRect kLine(5, 0, 5, 10);       // zero width: one pixel column
const BRect kUnit(0, 0, 10, 10);

} // namespace

// Sits in the global namespace, outside the anonymous one, because GoogleTest finds PrintTo by
// argument-dependent lookup in the namespace of BRect; inside the anonymous namespace it would not
// be found that way.
void PrintTo(const BRect& r, std::ostream* os)
{
	*os << "BRect(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

TEST(Rect, ValidityAndSize)
{
	EXPECT_FALSE(kInvalid.IsValid());
	EXPECT_FALSE(kNegative.IsValid());
	EXPECT_TRUE(kLine.IsValid());
	EXPECT_TRUE(BRect(3, 3, 3, 3).IsValid());
	// Comparisons with NAN are false, so a rectangle with such an edge must fail a rule of the
	// form left <= right.
	EXPECT_FALSE(BRect(0, 0, NAN, 10).IsValid());
	// Width is right minus left, a distance and not a pixel count: 10 here, although the inclusive
	// edges 0 to 10 hold 11 pixel columns.
	EXPECT_EQ(kUnit.Width(), 10.0f);
	EXPECT_EQ(kLine.Width(), 0.0f);
	// The integer sizes round up: 9.5 gives 10 and 2.25 gives 3.
	EXPECT_EQ(BRect(0, 0, 9.5f, 2.25f).IntegerWidth(), 10);
	EXPECT_EQ(BRect(0, 0, 9.5f, 2.25f).IntegerHeight(), 3);
	// A negative size is passed on, not clamped to zero: 5 - 10 = -5.
	EXPECT_EQ(kNegative.IntegerWidth(), -5);
	// A single side argument counts pixels, so a side of 16 ends at the inclusive edge 15.
	EXPECT_EQ(BRect(16), BRect(0, 0, 15, 15));
	// Width and height are distances here, added without taking off one: 2 + 4 = 6 and 3 + 5 = 8.
	EXPECT_EQ(BRect(BPoint(2, 3), 4, 5), BRect(2, 3, 6, 8));
	EXPECT_EQ(BRect(BPoint(1, 2), BPoint(3, 4)).RightBottom(), BPoint(3, 4));
	EXPECT_EQ(kUnit.LeftBottom(), BPoint(0, 10));
	EXPECT_EQ(kUnit.RightTop(), BPoint(10, 0));
}

TEST(Rect, IntersectsTable)
{
	struct Case
	{
		BRect a, b;
		bool expected;
	};
	// In the last row the first rectangle is invalid (bottom -1, top 0), yet comparing edges alone
	// would report an overlap: 0 <= 0 and -1 <= -1 both hold. Intersects therefore has to check
	// validity too.
	const Case cases[] = {
	        {kUnit, BRect(5, 5, 15, 15), true},
	        {kUnit, BRect(10, 0, 20, 10), true},  // shared edge
	        {kUnit, BRect(10, 10, 20, 20), true}, // shared corner
	        {kUnit, BRect(10.5f, 0, 20, 10), false},
	        {kUnit, BRect(2, 2, 3, 3), true},     // inside
	        {kUnit, BRect(-5, -5, 20, 20), true}, // around
	        {kUnit, BRect(0, 11, 10, 20), false},
	        {kUnit, kLine, true}, // zero width still covers a column
	        {kLine, BRect(6, 0, 9, 10), false},
	        {kUnit, kInvalid, false},
	        {kInvalid, kUnit, false},
	        {kInvalid, kInvalid, false},
	        {kUnit, kNegative, false}, // its edges overlap, but it is invalid
	        {BRect(0, 0, 10, -1), BRect(0, -1, 10, 0), false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.a.Intersects(c.b), c.expected)
		        << testing::PrintToString(c.a) << " & " << testing::PrintToString(c.b);
		EXPECT_EQ(c.b.Intersects(c.a), c.expected) << "symmetry";
		// Valid overlap and Intersects agree.
		if (c.a.IsValid() && c.b.IsValid()) {
			// The intersection takes the larger left and top and the smaller right and bottom. A
			// shared corner gives (10, 10, 10, 10), still valid; a start at 10.5 gives left 10.5
			// beyond right 10, which is invalid.
			EXPECT_EQ((c.a & c.b).IsValid(), c.expected);
		}
	}
}

TEST(Rect, ContainsTable)
{
	struct PointCase
	{
		BRect rect;
		BPoint point;
		bool expected;
	};
	// The point (7, 15) lies between the swapped edges 5 and 10 of kNegative, so it would be found
	// inside only if the edges were sorted first.
	const PointCase points[] = {
	        {kUnit, BPoint(0, 0), true},       {kUnit, BPoint(10, 10), true}, // edges are inside
	        {kUnit, BPoint(10.01f, 5), false}, {kUnit, BPoint(-0.01f, 5), false},
	        {kLine, BPoint(5, 5), true},       {kInvalid, BPoint(0, 0), false},
	        {kNegative, BPoint(7, 15), false},
	};
	for (const PointCase& c : points) {
		EXPECT_EQ(c.rect.Contains(c.point), c.expected)
		        << testing::PrintToString(c.rect) << " " << c.point.x << "," << c.point.y;
	}

	struct RectCase
	{
		BRect outer, inner;
		bool expected;
	};
	// By edges alone kInvalid would fit into kUnit, since 0 >= 0 and -1 <= 10, so the inner
	// rectangle must be checked for validity as well as the outer one.
	const RectCase rects[] = {
	        {kUnit, BRect(1, 1, 9, 9), true},   {kUnit, kUnit, true},
	        {kUnit, BRect(1, 1, 11, 9), false}, {kUnit, kLine, true},
	        {kUnit, kInvalid, false}, // nothing is not "inside"
	        {kInvalid, kInvalid, false},        {kNegative, BRect(7, 12, 8, 13), false},
	};
	for (const RectCase& c : rects) {
		EXPECT_EQ(c.outer.Contains(c.inner), c.expected)
		        << testing::PrintToString(c.outer) << " ⊇ " << testing::PrintToString(c.inner);
	}
}

TEST(Rect, UnionAndIntersectionTable)
{
	struct Case
	{
		BRect a, b, unionRect, intersection;
	};
	const Case cases[] = {
	        {kUnit, BRect(5, 5, 15, 15), BRect(0, 0, 15, 15), BRect(5, 5, 10, 10)},
	        {kUnit, BRect(2, 3, 4, 5), kUnit, BRect(2, 3, 4, 5)},
	        {kUnit, BRect(10, 10, 20, 20), BRect(0, 0, 20, 20), BRect(10, 10, 10, 10)},
	        // Disjoint: the intersection comes out invalid.
	        {kUnit, BRect(20, 0, 30, 10), BRect(0, 0, 30, 10), BRect(20, 0, 10, 10)},
	        // Edges combine as they stand: the default rectangle adds nothing
	        // here because its corner (0, 0) is already covered.
	        {kUnit, kInvalid, kUnit, BRect(0, 0, -1, -1)},
	};
	for (const Case& c : cases) {
		// Both operators are checked with the operands in either order, since taking the smaller
		// or larger edge must not depend on which side a rectangle stands.
		EXPECT_EQ(c.a | c.b, c.unionRect) << testing::PrintToString(c.b);
		EXPECT_EQ(c.b | c.a, c.unionRect);
		EXPECT_EQ(c.a & c.b, c.intersection) << testing::PrintToString(c.b);
		EXPECT_EQ(c.b & c.a, c.intersection);
	}
	EXPECT_FALSE((kUnit & BRect(20, 0, 30, 10)).IsValid());
	BRect accumulated = kUnit;
	// The union widens kUnit to (-5, 0, 10, 10); the intersection below then cuts that to (-1, 0,
	// 5, 5). Top stays 0 because 0 is larger than -1.
	accumulated |= BRect(-5, 2, 3, 4);
	accumulated &= BRect(-1, -1, 5, 5);
	EXPECT_EQ(accumulated, BRect(-1, 0, 5, 5));
}

TEST(Rect, InsetAndOffsetTable)
{
	struct Case
	{
		BRect result, expected;
	};
	// Insetting adds to left and top and subtracts from right and bottom, with no validity check.
	// A negative inset can thus turn an invalid rectangle into a valid one: (0, 0, -1, -1) by -1
	// gives (-1, -1, 0, 0).
	const Case cases[] = {
	        {kUnit.InsetByCopy(2, 3), BRect(2, 3, 8, 7)},
	        {kUnit.InsetByCopy(-1, -2), BRect(-1, -2, 11, 12)},
	        {kUnit.InsetByCopy(5, 5), BRect(5, 5, 5, 5)},  // down to one pixel
	        {kUnit.InsetByCopy(6, 0), BRect(6, 0, 4, 10)}, // past the middle: invalid
	        {kInvalid.InsetByCopy(-1, -1), BRect(-1, -1, 0, 0)},
	        {kUnit.InsetByCopy(BPoint(1, 1)), BRect(1, 1, 9, 9)},
	        {kUnit.OffsetByCopy(3, -4), BRect(3, -4, 13, 6)},
	        {kUnit.OffsetToCopy(100, 50), BRect(100, 50, 110, 60)},
	        {kNegative.OffsetToCopy(0, 0), BRect(0, 0, -5, 10)}, // keeps its (negative) size
	        {BRect(1.5f, 2.5f, 3, 4).OffsetToCopy(BPoint(0, 0)), BRect(0, 0, 1.5f, 1.5f)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.result, c.expected) << testing::PrintToString(c.result);
	EXPECT_FALSE(kUnit.InsetByCopy(6, 0).IsValid());

	BRect r = kUnit;
	// The chain works only if InsetBySelf returns r itself: (1, 1, 9, 9), then (2, 2, 10, 10).
	// Returning a copy would leave r at (1, 1, 9, 9).
	r.InsetBySelf(1, 1).OffsetBySelf(1, 1);
	EXPECT_EQ(r, BRect(2, 2, 10, 10));
	r.SetLeftTop(BPoint(0, 0));
	r.SetRightBottom(BPoint(4, 4));
	EXPECT_EQ(r, BRect(0, 0, 4, 4));
}

TEST(Point, ArithmeticAndConstrain)
{
	BPoint p(1, 2);
	EXPECT_EQ(p + BPoint(3, 4), BPoint(4, 6));
	EXPECT_EQ(p - BPoint(3, 4), BPoint(-2, -2));
	EXPECT_EQ(-p, BPoint(-1, -2));
	p += BPoint(1, 1);
	EXPECT_EQ(p, BPoint(2, 3));
	p -= BPoint(2, 3);
	EXPECT_EQ(p, B_ORIGIN);
	// The points differ in y alone, so a comparison that looked at x only would fail here.
	EXPECT_NE(p, BPoint(0, 1));

	struct Case
	{
		BPoint point, expected;
	};
	// Each axis is clamped on its own to the inclusive edges: -3 rises to 0 while 20 drops to 10.
	const Case cases[] = {
	        {BPoint(5, 5), BPoint(5, 5)},
	        {BPoint(-3, 20), BPoint(0, 10)},
	        {BPoint(11, -1), BPoint(10, 0)},
	};
	for (const Case& c : cases) {
		// ConstrainTo changes the point in place, so it works on a copy of the const table entry.
		BPoint constrained = c.point;
		constrained.ConstrainTo(kUnit);
		EXPECT_EQ(constrained, c.expected);
	}
}
