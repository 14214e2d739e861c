// The drawing operations: validate, work out the covered pixels, clip them,
// and hand each clipped rectangle to a span routine (fast or generic).
#include "Raster.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FastPathSwitch.h"
#include "Geometry.h"
#include "Jobs.h"

namespace Raster {

namespace {

// Larger surfaces could overflow the 64-bit arithmetic of the bitmap mapping.
constexpr int32 kMaxDimension = 1 << 28;

std::atomic<bool> sFastPathsEnabled{true};
// Kept per thread, so drawing on one thread does not change the name that another reads.
thread_local const char* sLastPathName = "generic";

// Both accepted formats take four bytes per pixel. IsValidTarget, MoveRows and CopyPixels multiply
// widths by 4 on the strength of this, so a format of another size cannot simply be added here.
bool IsTargetFormat(PixelFormat format)
{
	return format == PixelFormat::kRGB32 || format == PixelFormat::kRGBA32;
}

// Calls draw(area) for every non-empty intersection of a covered rectangle
// with a clip rectangle and the surface.
template <typename Draw>
void ForEachClipped(const Surface& target, std::span<const IntRect> clip,
                    std::span<const IntRect> covered, Draw&& draw)
{
	IntRect surface = WholeSurface(target);
	for (const IntRect& cover : covered) {
		IntRect visible = cover.Intersect(surface);
		if (visible.IsEmpty())
			continue;
		for (const IntRect& clipRect : clip) {
			IntRect area = visible.Intersect(clipRect);
			if (!area.IsEmpty())
				draw(area);
		}
	}
}

// The bounding box of everything that can be drawn, to keep geometry small.
IntRect ClipBounds(const Surface& target, std::span<const IntRect> clip)
{
	IntRect surface = WholeSurface(target);
	IntRect bounds = {0, 0, 0, 0};
	bool any = false;
	for (const IntRect& clipRect : clip) {
		IntRect area = clipRect.Intersect(surface);
		if (area.IsEmpty())
			continue;
		// The first visible rectangle replaces the initial one instead of being joined to it.
		// Joining would pull the box to the origin: a clip of 100..200 would give bounds of
		// 0..200. If nothing is visible the bounds stay empty.
		if (!any) {
			bounds = area;
			any = true;
			continue;
		}
		bounds = IntRect{std::min(bounds.left, area.left), std::min(bounds.top, area.top),
		                 std::max(bounds.right, area.right), std::max(bounds.bottom, area.bottom)};
	}
	return bounds;
}

// The common end of the fill and stroke operations. The target is checked before any pixel is
// touched, and the job only points at the caller's objects, so it must not outlive this call.
status_t Fill(const Surface& target, std::span<const IntRect> clip,
              std::span<const IntRect> covered, const DrawState& state)
{
	if (!IsValidTarget(target))
		return B_BAD_VALUE;
	FillJob job = {&target, &state};
	ForEachClipped(target, clip, covered, [&](const IntRect& area) { RunFill(job, area); });
	return B_OK;
}

// The first index i in [0, n) whose mapped source index reaches `limit`
// (n when none does). The mapping is monotone, so a binary search finds it.
int64 FirstMappedAtLeast(int64 sourceStart, int64 m, int64 n, int64 limit)
{
	int64 low = 0;
	int64 high = n;
	// Indices below `low` map below the limit, and those from `high` on reach it. With sourceStart
	// 0, m = 2, n = 4 and limit 1 the mapping is 0, 0, 1, 1: middle 2 lowers `high` to 2, middle 1
	// raises `low` to 2, and the answer is 2.
	while (low < high) {
		int64 middle = low + (high - low) / 2;
		if (sourceStart + MapNearest(middle, m, n) >= limit)
			high = middle;
		else
			low = middle + 1;
	}
	return low;
}

// The destination pixels of `job` whose source pixel lies inside the bitmap.
IntRect MappedInside(const BitmapJob& job)
{
	const IntRect& s = job.sourceCover;
	const IntRect& d = job.destCover;
	int64 m = s.Width(), n = d.Width(), mRows = s.Height(), nRows = d.Height();
	// Each pair of searches gives a half-open range. For a 1:1 copy of 10 columns starting at
	// source column -2 of a bitmap 5 wide, left is 2 and right is 7. If no column falls inside the
	// bitmap, both searches give the same index and the rectangle is empty.
	int64 left = FirstMappedAtLeast(s.left, m, n, 0);
	int64 right = FirstMappedAtLeast(s.left, m, n, job.source->width);
	int64 top = FirstMappedAtLeast(s.top, mRows, nRows, 0);
	int64 bottom = FirstMappedAtLeast(s.top, mRows, nRows, job.source->height);
	return IntRect{int32(d.left + left), int32(d.top + top), int32(d.left + right),
	               int32(d.top + bottom)};
}

// `rect` moved by `offset`, clamped to the coordinate range of int32.
IntRect Offset(const IntRect& rect, IntPoint offset)
{
	// The sum is formed in 64 bits, because adding first in int32 could overflow before the clamp
	// had any effect.
	auto move = [](int32 value, int32 by) {
		return int32(std::clamp(int64(value) + by, int64(INT32_MIN), int64(INT32_MAX)));
	};
	return IntRect{move(rect.left, offset.x), move(rect.top, offset.y), move(rect.right, offset.x),
	               move(rect.bottom, offset.y)};
}

status_t DrawCovered(const Surface& target, std::span<const IntRect> clip,
                     const SourceBitmap& source, const IntRect& sourceCover,
                     const IntRect& destCover, const DrawState& state)
{
	if (!IsValidTarget(target) || !IsValidSource(source))
		return B_BAD_VALUE;
	BitmapJob job = {&target, &state, &source, sourceCover, destCover};
	// Nothing to draw counts as success, but only after the checks above, so a bad surface or
	// bitmap is reported even for an empty rectangle.
	if (job.sourceCover.IsEmpty() || job.destCover.IsEmpty())
		return B_OK;
	IntRect inside = MappedInside(job);
	ForEachClipped(target, clip, {&inside, 1}, [&](const IntRect& area) { RunBitmap(job, area); });
	return B_OK;
}

} // namespace

void SetFastPathsEnabled(bool enabled)
{
	sFastPathsEnabled.store(enabled);
}

bool FastPathsEnabled()
{
	return sFastPathsEnabled.load(std::memory_order_relaxed);
}

// Names the routine behind the latest RunFill or RunBitmap on the calling thread, or "generic"
// before the first. DrawMask and CopyPixels leave it unchanged.
const char* LastPathName()
{
	return sLastPathName;
}

void RunFill(const FillJob& job, const IntRect& area)
{
	if (FastPathsEnabled()) {
		// The first routine to return true has done the work, so the order of the table decides
		// between routines that could both take a job. One that returns false must not have drawn
		// anything, or the next would composite over its pixels.
		for (const FillFastPath& path : FillFastPaths()) {
			if (path.routine(job, area)) {
				sLastPathName = path.name;
				return;
			}
		}
	}
	sLastPathName = "generic";
	GenericFill(job, area);
}

// The choice is made anew for each clipped rectangle, so a single DrawBitmap call may go through
// different routines for different areas.
void RunBitmap(const BitmapJob& job, const IntRect& area)
{
	if (FastPathsEnabled()) {
		for (const BitmapFastPath& path : BitmapFastPaths()) {
			if (path.routine(job, area)) {
				sLastPathName = path.name;
				return;
			}
		}
	}
	sLastPathName = "generic";
	GenericBitmap(job, area);
}

int32 BytesPerPixel(PixelFormat format)
{
	switch (format) {
	case PixelFormat::kRGB32:
	case PixelFormat::kRGBA32:
		return 4;
	case PixelFormat::kRGB24:
		return 3;
	case PixelFormat::kGray8:
	case PixelFormat::kCMAP8:
		return 1;
	}
	// Reached for a value outside the enumeration; IsValidSource takes the 0 as an unknown format.
	return 0;
}

IntRect WholeSurface(const Surface& target)
{
	return IntRect{0, 0, target.width, target.height};
}

bool IsValidTarget(const Surface& target)
{
	return target.bits != nullptr && IsTargetFormat(target.format) && target.width >= 0 &&
	       target.height >= 0 && target.width <= kMaxDimension && target.height <= kMaxDimension &&
	       int64(target.bytesPerRow) >= int64(target.width) * 4;
}

bool IsValidSource(const SourceBitmap& source)
{
	int32 bytes = BytesPerPixel(source.format);
	// Without the test for 0 bytes, an unknown format would pass the row length check with any
	// bytesPerRow from 0 up.
	return source.bits != nullptr && bytes != 0 && source.width >= 0 && source.height >= 0 &&
	       source.width <= kMaxDimension && source.height <= kMaxDimension &&
	       int64(source.bytesPerRow) >= int64(source.width) * bytes;
}

status_t FillRect(const Surface& target, std::span<const IntRect> clip, const FloatRect& rect,
                  const DrawState& state)
{
	// An empty result needs no special case: ForEachClipped drops it, and Fill still checks the
	// target.
	IntRect covered = ToPixelRect(rect);
	return Fill(target, clip, {&covered, 1}, state);
}

status_t FillRegion(const Surface& target, std::span<const IntRect> clip,
                    std::span<const FloatRect> rects, const DrawState& state)
{
	std::vector<IntRect> covered;
	covered.reserve(rects.size());
	for (const FloatRect& rect : rects)
		covered.push_back(ToPixelRect(rect));
	return Fill(target, clip, covered, state);
}

status_t StrokeRect(const Surface& target, std::span<const IntRect> clip, const FloatRect& rect,
                    float penSize, const DrawState& state)
{
	// The temporary vector lives until the end of this statement, so the span that Fill receives
	// stays valid throughout the call.
	return Fill(target, clip, StrokeRectCoverage(rect, penSize), state);
}

status_t StrokeLine(const Surface& target, std::span<const IntRect> clip, FloatPoint from,
                    FloatPoint to, float penSize, const DrawState& state)
{
	// Fill makes the same check, but ClipBounds uses the surface's size before that. The bounds
	// matter for cost too: they limit the rows or columns LineCoverage walks for a line that runs
	// far outside the surface.
	if (!IsValidTarget(target))
		return B_BAD_VALUE;
	return Fill(target, clip, LineCoverage(from, to, penSize, ClipBounds(target, clip)), state);
}

status_t DrawBitmap(const Surface& target, std::span<const IntRect> clip,
                    const SourceBitmap& source, const FloatRect& sourceRect,
                    const FloatRect& destRect, const DrawState& state)
{
	return DrawCovered(target, clip, source, ToPixelRect(sourceRect), ToPixelRect(destRect), state);
}

status_t DrawBitmap(const Surface& target, std::span<const IntRect> clip,
                    const SourceBitmap& source, FloatPoint where, const DrawState& state)
{
	IntPoint leftTop = {RoundCoordinate(where.x), RoundCoordinate(where.y)};
	// Source and destination covers have the same size, which makes the mapping 1:1. For a valid
	// bitmap the offset coordinates stay within 2^29, so the clamp in Offset cannot shrink one of
	// them.
	IntRect sourceCover = {0, 0, source.width, source.height};
	return DrawCovered(target, clip, source, sourceCover, Offset(sourceCover, leftTop), state);
}

status_t DrawMask(const Surface& target, std::span<const IntRect> clip, const CoverageMask& mask,
                  IntPoint where, const DrawState& state)
{
	if (!IsValidTarget(target))
		return B_BAD_VALUE;
	// A mask has one byte per pixel, hence the comparison of bytesPerRow with the plain width. A
	// width or height of 0 is accepted and draws nothing.
	if (mask.bits == nullptr || mask.width < 0 || mask.height < 0 || mask.bytesPerRow < mask.width)
		return B_BAD_VALUE;
	MaskJob job = {&target, &state, &mask, where};
	IntRect covered = Offset(IntRect{0, 0, mask.width, mask.height}, where);
	ForEachClipped(target, clip, {&covered, 1},
	               [&](const IntRect& area) { GenericMask(job, area); });
	return B_OK;
}

namespace {

// Moves the pixels that land in `to` by `shift` within the surface, rows in
// the order that reads each before it is overwritten: a scroll of a whole
// window needs no second window's worth of memory.
void MoveRows(const Surface& target, const IntRect& to, IntPoint shift)
{
	// Needed before the size is computed: an empty rectangle can have a negative width, which
	// would turn into a huge size_t.
	if (to.IsEmpty())
		return;
	const size_t bytes = size_t(to.Width()) * 4;
	for (int32 i = 0; i < to.Height(); i++) {
		// Moving down starts at the bottom row. With rows 0..9 moved down by 2, row 9 reads row 7
		// first; starting from the top, row 2 would be overwritten before row 4 had read it.
		int32 y = shift.y > 0 ? to.bottom - 1 - i : to.top + i;
		// In a purely sideways move the two ranges share a row and may overlap, which memmove
		// allows and memcpy does not.
		std::memmove(TargetAddress(target, to.left, y),
		             TargetAddress(target, to.left - shift.x, y - shift.y), bytes);
	}
}

} // namespace

status_t CopyPixels(const Surface& target, std::span<const IntRect> clip, const IntRect& source,
                    IntPoint destination)
{
	if (!IsValidTarget(target))
		return B_BAD_VALUE;
	IntRect from = source.Intersect(WholeSurface(target));
	if (from.IsEmpty())
		return B_OK;
	// Measured from the unclipped source, so cutting off its outside part does not displace the
	// rest: with source.left = -5 and destination.x = 10 the shift is 15, and column 0 lands on
	// 15. Clamping loses nothing, since a shift of 2^28 already moves every pixel off the largest
	// surface.
	IntPoint shift = {int32(std::clamp(int64(destination.x) - source.left, int64(-kMaxDimension),
	                                   int64(kMaxDimension))),
	                  int32(std::clamp(int64(destination.y) - source.top, int64(-kMaxDimension),
	                                   int64(kMaxDimension)))};
	// One rectangle can be moved in place because MoveRows picks a fitting row order. With
	// several, writing one could destroy pixels that a later one still has to read.
	if (clip.size() == 1) {
		// The rectangle passed on lies within `from` moved by the shift, so subtracting the shift
		// in MoveRows gives source pixels inside the surface.
		MoveRows(target, Offset(from, shift).Intersect(clip[0]).Intersect(WholeSurface(target)),
		         shift);
		return B_OK;
	}
	// A snapshot of the source keeps overlapping copies and several clip
	// rectangles independent of the order they are written in.
	size_t rowBytes = size_t(from.Width()) * 4;
	std::vector<uint8> snapshot(rowBytes * size_t(from.Height()));
	for (int32 y = from.top; y < from.bottom; y++) {
		// Rows are packed without the target's padding, so offsets into the snapshot use rowBytes
		// and not bytesPerRow.
		std::memcpy(snapshot.data() + size_t(y - from.top) * rowBytes,
		            TargetAddress(target, from.left, y), rowBytes);
	}
	IntRect to = Offset(from, shift);
	ForEachClipped(target, clip, {&to, 1}, [&](const IntRect& area) {
		for (int32 y = area.top; y < area.bottom; y++) {
			// `to` has the size of `from`, so a pixel's distance from the left-top of `to` is also
			// its place in the snapshot. If `to` starts at column 15 and the area at column 20,
			// reading begins 20 bytes into the row.
			const uint8* in = snapshot.data() + size_t(y - to.top) * rowBytes +
			                  size_t(area.left - to.left) * 4;
			std::memcpy(TargetAddress(target, area.left, y), in, size_t(area.Width()) * 4);
		}
	});
	return B_OK;
}

} // namespace Raster
