// BRect: an axis-aligned rectangle with inclusive float edges. Header-only so
// that any kit can store rectangles without linking the interface library.
#pragma once

#include <cmath>
#include <cstdio>

#include "Point.h"
#include "SupportDefs.h"

// A plain value type; usable from any thread, owns nothing. A rectangle whose
// right is left of its left or whose bottom is above its top is invalid: it
// covers nothing, intersects nothing and contains nothing. The default
// rectangle (0, 0, -1, -1) is invalid.
class BRect
{
public:
	float left;
	float top;
	float right;
	float bottom;

	constexpr BRect() : left(0.0f), top(0.0f), right(-1.0f), bottom(-1.0f) {}
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
	    : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}
	// A rectangle of the given size with its left-top corner at leftTop.
	constexpr BRect(BPoint leftTop, float width, float height)
	    : left(leftTop.x), top(leftTop.y), right(leftTop.x + width), bottom(leftTop.y + height)
	{
	}
	// A square of side - 1 pixels at the origin, e.g. BRect(16) is 16 x 16 pixels.
	constexpr explicit BRect(float side) : left(0.0f), top(0.0f), right(side - 1), bottom(side - 1)
	{
	}

	constexpr void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}

	constexpr BPoint LeftTop() const { return BPoint(left, top); }
	constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
	constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
	constexpr BPoint RightTop() const { return BPoint(right, top); }

	constexpr void SetLeftTop(BPoint point)
	{
		left = point.x;
		top = point.y;
	}
	constexpr void SetRightBottom(BPoint point)
	{
		right = point.x;
		bottom = point.y;
	}
	constexpr void SetLeftBottom(BPoint point)
	{
		left = point.x;
		bottom = point.y;
	}
	constexpr void SetRightTop(BPoint point)
	{
		right = point.x;
		top = point.y;
	}

	// Moves each edge inwards by the given amounts (outwards when negative).
	constexpr void InsetBy(float dx, float dy)
	{
		left += dx;
		right -= dx;
		top += dy;
		bottom -= dy;
	}
	constexpr void InsetBy(BPoint delta) { InsetBy(delta.x, delta.y); }
	constexpr BRect& InsetBySelf(float dx, float dy)
	{
		InsetBy(dx, dy);
		return *this;
	}
	constexpr BRect& InsetBySelf(BPoint delta) { return InsetBySelf(delta.x, delta.y); }
	constexpr BRect InsetByCopy(float dx, float dy) const
	{
		BRect copy(*this);
		copy.InsetBy(dx, dy);
		return copy;
	}
	constexpr BRect InsetByCopy(BPoint delta) const { return InsetByCopy(delta.x, delta.y); }

	constexpr void OffsetBy(float dx, float dy)
	{
		left += dx;
		right += dx;
		top += dy;
		bottom += dy;
	}
	constexpr void OffsetBy(BPoint delta) { OffsetBy(delta.x, delta.y); }
	constexpr BRect& OffsetBySelf(float dx, float dy)
	{
		OffsetBy(dx, dy);
		return *this;
	}
	constexpr BRect& OffsetBySelf(BPoint delta) { return OffsetBySelf(delta.x, delta.y); }
	constexpr BRect OffsetByCopy(float dx, float dy) const
	{
		BRect copy(*this);
		copy.OffsetBy(dx, dy);
		return copy;
	}
	constexpr BRect OffsetByCopy(BPoint delta) const { return OffsetByCopy(delta.x, delta.y); }

	// Moves the rectangle so that its left-top corner is at (x, y), keeping its size.
	constexpr void OffsetTo(float x, float y)
	{
		right = x + (right - left);
		bottom = y + (bottom - top);
		left = x;
		top = y;
	}
	constexpr void OffsetTo(BPoint point) { OffsetTo(point.x, point.y); }
	constexpr BRect& OffsetToSelf(float x, float y)
	{
		OffsetTo(x, y);
		return *this;
	}
	constexpr BRect& OffsetToSelf(BPoint point) { return OffsetToSelf(point.x, point.y); }
	constexpr BRect OffsetToCopy(float x, float y) const
	{
		BRect copy(*this);
		copy.OffsetTo(x, y);
		return copy;
	}
	constexpr BRect OffsetToCopy(BPoint point) const { return OffsetToCopy(point.x, point.y); }

	constexpr bool IsValid() const { return left <= right && top <= bottom; }
	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	// Whole-pixel extents, rounded up (a width of 9.5 gives 10).
	int32 IntegerWidth() const { return static_cast<int32>(std::ceil(right - left)); }
	int32 IntegerHeight() const { return static_cast<int32>(std::ceil(bottom - top)); }

	// Inclusive on all edges; an invalid rectangle contains nothing.
	constexpr bool Contains(BPoint point) const
	{
		return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
	}
	// True when rect lies wholly inside; both must be valid.
	constexpr bool Contains(BRect rect) const
	{
		return IsValid() && rect.IsValid() && rect.left >= left && rect.right <= right &&
		       rect.top >= top && rect.bottom <= bottom;
	}
	// True when the two share at least one point (touching edges count); both must be valid.
	constexpr bool Intersects(BRect rect) const
	{
		return IsValid() && rect.IsValid() && rect.left <= right && rect.right >= left &&
		       rect.top <= bottom && rect.bottom >= top;
	}

	// The overlap of the two; invalid when they do not intersect.
	constexpr BRect operator&(BRect other) const
	{
		return BRect(max_c(left, other.left), max_c(top, other.top), min_c(right, other.right),
		             min_c(bottom, other.bottom));
	}
	// The smallest rectangle holding both (edges are combined as they stand).
	constexpr BRect operator|(BRect other) const
	{
		return BRect(min_c(left, other.left), min_c(top, other.top), max_c(right, other.right),
		             max_c(bottom, other.bottom));
	}
	constexpr BRect& operator&=(BRect other) { return *this = *this & other; }
	constexpr BRect& operator|=(BRect other) { return *this = *this | other; }

	constexpr bool operator==(BRect other) const
	{
		return left == other.left && top == other.top && right == other.right &&
		       bottom == other.bottom;
	}
	constexpr bool operator!=(BRect other) const { return !(*this == other); }

	void PrintToStream() const
	{
		std::printf("BRect(l:%.2f, t:%.2f, r:%.2f, b:%.2f)\n", left, top, right, bottom);
	}
};

inline void BPoint::ConstrainTo(BRect rect)
{
	x = max_c(min_c(x, rect.right), rect.left);
	y = max_c(min_c(y, rect.bottom), rect.top);
}
