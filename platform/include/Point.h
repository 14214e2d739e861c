// BPoint: a point in the float coordinate space of views, bitmaps and the
// screen. Header-only so that any kit can store points without linking the
// interface library.
#pragma once

#include <cstdio>

#include "SupportDefs.h"

class BRect;

// A plain value type; usable from any thread, owns nothing.
class BPoint
{
public:
	float x;
	float y;

	constexpr BPoint() : x(0.0f), y(0.0f) {}
	constexpr BPoint(float initialX, float initialY) : x(initialX), y(initialY) {}

	constexpr void Set(float newX, float newY)
	{
		x = newX;
		y = newY;
	}

	// Moves the point to the nearest point inside rect (inclusive edges).
	inline void ConstrainTo(BRect rect);

	void PrintToStream() const { std::printf("BPoint(x:%.2f, y:%.2f)\n", x, y); }

	constexpr BPoint operator-() const { return BPoint(-x, -y); }
	constexpr BPoint operator+(const BPoint& other) const
	{
		return BPoint(x + other.x, y + other.y);
	}
	constexpr BPoint operator-(const BPoint& other) const
	{
		return BPoint(x - other.x, y - other.y);
	}
	constexpr BPoint& operator+=(const BPoint& other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}
	constexpr BPoint& operator-=(const BPoint& other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}
	constexpr bool operator==(const BPoint& other) const { return x == other.x && y == other.y; }
	constexpr bool operator!=(const BPoint& other) const { return !(*this == other); }
};

inline constexpr BPoint B_ORIGIN(0.0f, 0.0f);

// BPoint::ConstrainTo needs the whole BRect; Rect.h defines it.
#include "Rect.h"
