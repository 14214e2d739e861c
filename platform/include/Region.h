// BRegion: a set of whole pixels kept as non-overlapping rectangles; views
// clip to regions and fill them, windows collect what needs redrawing in one.
#pragma once

#include <vector>

#include "Rect.h"

// An inclusive integer rectangle: the pixels left..right by top..bottom.
struct clipping_rect
{
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;
};

// A region of pixels. A BRect adds the pixels it covers (round(left) to
// round(right) inclusive, round(v) = floor(v + 0.5)), so RectAt gives back
// whole-number rectangles. The rectangles never overlap. Not locked: one
// thread at a time. Owns its rectangle list.
class BRegion
{
public:
	BRegion() = default;
	explicit BRegion(BRect rect);
	BRegion(const BRegion& other) = default;
	BRegion& operator=(const BRegion& other) = default;
	~BRegion() = default;

	bool operator==(const BRegion& other) const;

	// The smallest rectangle holding every pixel; invalid when empty.
	BRect Frame() const;
	clipping_rect FrameInt() const;
	BRect RectAt(int32 index) const;
	clipping_rect RectAtInt(int32 index) const;
	int32 CountRects() const { return static_cast<int32>(fRects.size()); }

	void Set(BRect rect);
	void Set(clipping_rect rect);
	void MakeEmpty() { fRects.clear(); }

	bool Intersects(BRect rect) const;
	bool Intersects(clipping_rect rect) const;
	bool Contains(BPoint point) const;
	bool Contains(int32 x, int32 y) const;

	void OffsetBy(int32 dx, int32 dy);
	void OffsetBy(BPoint delta);

	void Include(BRect rect);
	void Include(clipping_rect rect);
	void Include(const BRegion* region);
	void Exclude(BRect rect);
	void Exclude(clipping_rect rect);
	void Exclude(const BRegion* region);
	void IntersectWith(const BRegion* region);
	void IntersectWith(clipping_rect rect);

	void PrintToStream() const;

private:
	std::vector<clipping_rect> fRects;
};
