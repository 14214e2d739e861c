// BRegion: pixel sets as lists of non-overlapping inclusive rectangles.
#include "Region.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Keeps a set of pixels as a list of disjoint integer rectangles whose edges are all inclusive.
// Float rectangles and points are first rounded to whole pixels, and the integer overloads do the
// actual work. Include and Exclude both rest on Subtract, which splits a rectangle around another,
// while IntersectWith collects pairwise overlaps. Empty rectangles are dropped before they reach
// the list, so a region without pixels has no rectangles. The split depends on the order of
// operations, which is why equality compares coverage and not the lists.
int32 RoundEdge(float value)
{
	if (std::isnan(value))
		return 0;
	value = std::clamp(value, -268435456.0f, 268435456.0f);
	return static_cast<int32>(std::floor(value + 0.5f));
}

// Edges are inclusive, so left equal to right is still one pixel wide; a rectangle is empty once
// an edge passes its opposite.
bool IsEmpty(const clipping_rect& rect)
{
	return rect.right < rect.left || rect.bottom < rect.top;
}

clipping_rect ToClipping(BRect rect)
{
	// Validity is tested before rounding, because rounding can hide an inverted rectangle: left
	// 0.4 and right 0.1 both become 0, which would count as one pixel. NaN edges are caught here
	// as well, since RoundEdge would turn them into 0.
	if (std::isnan(rect.left) || std::isnan(rect.top) || std::isnan(rect.right) ||
	    std::isnan(rect.bottom) || !rect.IsValid())
		return {0, 0, -1, -1};
	return {RoundEdge(rect.left), RoundEdge(rect.top), RoundEdge(rect.right),
	        RoundEdge(rect.bottom)};
}

// Rectangles that don't meet give an inverted result rather than a special value, so callers must
// test it with IsEmpty.
clipping_rect Intersect(const clipping_rect& a, const clipping_rect& b)
{
	return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
	        std::min(a.bottom, b.bottom)};
}

// The parts of rect outside cut: up to four pieces, bands above and below
// spanning the whole width, then the left and right pieces between them.
void Subtract(const clipping_rect& rect, const clipping_rect& cut, std::vector<clipping_rect>* out)
{
	clipping_rect overlap = Intersect(rect, cut);
	if (IsEmpty(overlap)) {
		out->push_back(rect);
		return;
	}
	// Cutting (3, 3, 5, 5) out of (0, 0, 9, 9) gives (0, 0, 9, 2) above, (0, 6, 9, 9) below, (0,
	// 3, 2, 5) left and (6, 3, 9, 5) right: 91 pixels, none of them twice.
	if (rect.top < overlap.top)
		out->push_back({rect.left, rect.top, rect.right, overlap.top - 1});
	if (overlap.bottom < rect.bottom)
		out->push_back({rect.left, overlap.bottom + 1, rect.right, rect.bottom});
	if (rect.left < overlap.left)
		out->push_back({rect.left, overlap.top, overlap.left - 1, overlap.bottom});
	if (overlap.right < rect.right)
		out->push_back({overlap.right + 1, overlap.top, rect.right, overlap.bottom});
}

} // namespace

BRegion::BRegion(BRect rect)
{
	Set(rect);
}

bool BRegion::operator==(const BRegion& other) const
{
	// Equal pixel sets, whatever the split into rectangles.
	BRegion left(*this);
	// One difference alone would only prove that this region lies within the other, so both
	// directions have to come out empty.
	left.Exclude(&other);
	BRegion right(other);
	right.Exclude(this);
	return left.CountRects() == 0 && right.CountRects() == 0;
}

// Computes the smallest rectangle around all pieces. An empty region gives the inverted rectangle
// (0, 0, -1, -1), which IsEmpty recognises.
clipping_rect BRegion::FrameInt() const
{
	if (fRects.empty())
		return {0, 0, -1, -1};
	clipping_rect frame = fRects.front();
	for (const clipping_rect& rect : fRects) {
		frame.left = std::min(frame.left, rect.left);
		frame.top = std::min(frame.top, rect.top);
		frame.right = std::max(frame.right, rect.right);
		frame.bottom = std::max(frame.bottom, rect.bottom);
	}
	return frame;
}

BRect BRegion::Frame() const
{
	clipping_rect frame = FrameInt();
	return BRect(frame.left, frame.top, frame.right, frame.bottom);
}

BRect BRegion::RectAt(int32 index) const
{
	clipping_rect rect = RectAtInt(index);
	return BRect(rect.left, rect.top, rect.right, rect.bottom);
}

clipping_rect BRegion::RectAtInt(int32 index) const
{
	// An index out of range yields an empty rectangle, so a caller's loop can't read past the
	// list.
	if (index < 0 || index >= CountRects())
		return {0, 0, -1, -1};
	return fRects[index];
}

void BRegion::Set(BRect rect)
{
	Set(ToClipping(rect));
}

void BRegion::Set(clipping_rect rect)
{
	fRects.clear();
	if (!IsEmpty(rect))
		fRects.push_back(rect);
}

bool BRegion::Intersects(BRect rect) const
{
	return Intersects(ToClipping(rect));
}

bool BRegion::Intersects(clipping_rect rect) const
{
	if (IsEmpty(rect))
		return false;
	return std::any_of(fRects.begin(), fRects.end(),
	                   [&](const clipping_rect& own) { return !IsEmpty(Intersect(own, rect)); });
}

bool BRegion::Contains(BPoint point) const
{
	return Contains(RoundEdge(point.x), RoundEdge(point.y));
}

bool BRegion::Contains(int32 x, int32 y) const
{
	return std::any_of(fRects.begin(), fRects.end(), [&](const clipping_rect& rect) {
		return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
	});
}

void BRegion::OffsetBy(int32 dx, int32 dy)
{
	for (clipping_rect& rect : fRects) {
		rect.left += dx;
		rect.right += dx;
		rect.top += dy;
		rect.bottom += dy;
	}
}

// The offset is rounded to whole pixels, halves going up: 1.5 moves by 2, but -1.5 moves by -1.
void BRegion::OffsetBy(BPoint delta)
{
	OffsetBy(RoundEdge(delta.x), RoundEdge(delta.y));
}

void BRegion::Include(BRect rect)
{
	Include(ToClipping(rect));
}

void BRegion::Include(clipping_rect rect)
{
	if (IsEmpty(rect))
		return;
	// Keep the rectangles disjoint: only the parts of rect not yet covered
	// are added.
	std::vector<clipping_rect> pieces{rect};
	// Each existing rectangle carves its share out of every remaining piece. Once no piece is
	// left, rect was already covered and the list stays as it is.
	for (const clipping_rect& own : fRects) {
		std::vector<clipping_rect> next;
		for (const clipping_rect& piece : pieces)
			Subtract(piece, own, &next);
		pieces.swap(next);
		if (pieces.empty())
			return;
	}
	fRects.insert(fRects.end(), pieces.begin(), pieces.end());
}

void BRegion::Include(const BRegion* region)
{
	if (region == nullptr || region == this)
		return;
	for (const clipping_rect& rect : region->fRects)
		Include(rect);
}

void BRegion::Exclude(BRect rect)
{
	Exclude(ToClipping(rect));
}

void BRegion::Exclude(clipping_rect rect)
{
	if (IsEmpty(rect))
		return;
	std::vector<clipping_rect> next;
	for (const clipping_rect& own : fRects)
		Subtract(own, rect, &next);
	// Pieces of disjoint rectangles are disjoint again, so the new list can replace the old one
	// without further checks.
	fRects.swap(next);
}

void BRegion::Exclude(const BRegion* region)
{
	if (region == nullptr)
		return;
	// Without this case the loop below would walk fRects while Exclude(rect) replaces that same
	// list.
	if (region == this) {
		fRects.clear();
		return;
	}
	for (const clipping_rect& rect : region->fRects)
		Exclude(rect);
}

// Overlaps of two disjoint lists are disjoint themselves, so they can be stored directly. A null
// region leaves this one unchanged instead of emptying it.
void BRegion::IntersectWith(const BRegion* region)
{
	if (region == nullptr || region == this)
		return;
	std::vector<clipping_rect> result;
	for (const clipping_rect& own : fRects) {
		for (const clipping_rect& other : region->fRects) {
			clipping_rect overlap = Intersect(own, other);
			if (!IsEmpty(overlap))
				result.push_back(overlap);
		}
	}
	fRects.swap(result);
}

// An empty rect overlaps nothing and therefore empties the region.
void BRegion::IntersectWith(clipping_rect rect)
{
	std::vector<clipping_rect> result;
	for (const clipping_rect& own : fRects) {
		clipping_rect overlap = Intersect(own, rect);
		if (!IsEmpty(overlap))
			result.push_back(overlap);
	}
	fRects.swap(result);
}

void BRegion::PrintToStream() const
{
	std::printf("BRegion: %d rects\n", CountRects());
	for (const clipping_rect& rect : fRects)
		std::printf("  (%d, %d, %d, %d)\n", rect.left, rect.top, rect.right, rect.bottom);
}
