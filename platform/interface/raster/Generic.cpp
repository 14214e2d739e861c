// The generic path: one pixel at a time through fetch, composite and store.
// Slow and plain on purpose; every fast path is measured against it.
#include "Jobs.h"

namespace Raster {

namespace {

// Channels are unsigned, so the comparison has to come before the subtraction: 10 - 20 would wrap
// to a huge number, while this gives 0.
uint32 SubtractChannel(uint32 d, uint32 s)
{
	return d > s ? d - s : 0;
}

// Mixes all four channels, alpha included, with weights k and 255 - k. With r = 200, d = 100 and k
// = 51 a channel becomes Div255(200 * 51 + 100 * 204) = 120.
Pixel Lerp(Pixel r, Pixel d, uint32 k)
{
	uint32 inverse = 255 - k;
	return MakePixel(Div255(AlphaOf(r) * k + AlphaOf(d) * inverse),
	                 Div255(RedOf(r) * k + RedOf(d) * inverse),
	                 Div255(GreenOf(r) * k + GreenOf(d) * inverse),
	                 Div255(BlueOf(r) * k + BlueOf(d) * inverse));
}

// The alpha to blend with comes in as `a` because CompositePixel may have scaled it by coverage;
// the alpha inside `s` is not read here.
Pixel AlphaBlend(Pixel s, uint32 a, Pixel d, bool targetHasAlpha)
{
	uint32 inverse = 255 - a;
	// The second term is at most 255 - a, so the sum stays within a byte. With a = 128 over a
	// target alpha of 128 it is 128 + Div255(128 * 127) = 192.
	uint32 alpha = targetHasAlpha ? a + Div255(AlphaOf(d) * inverse) : 255;
	return MakePixel(alpha, Div255(RedOf(s) * a + RedOf(d) * inverse),
	                 Div255(GreenOf(s) * a + GreenOf(d) * inverse),
	                 Div255(BlueOf(s) * a + BlueOf(d) * inverse));
}

} // namespace

// Returns false when the pixel must stay as it is, and then leaves *result unset, so callers may
// store only after true.
bool CompositePixel(const DrawState& state, bool targetHasAlpha, SourcePixel s, uint8 coverage,
                    Pixel d, Pixel* result)
{
	if (coverage == 0)
		return false;
	Pixel r = 0;
	switch (state.mode) {
	case Mode::kCopy:
		r = s.color;
		break;
	case Mode::kOver:
		if (s.transparent)
			return false;
		r = s.color;
		break;
	case Mode::kErase:
		if (s.transparent)
			return false;
		r = PixelFromColor(state.low);
		break;
	case Mode::kInvert:
		if (s.transparent)
			return false;
		// Flipping the bits of a byte equals 255 minus it, so one operation inverts three
		// channels: 0x80102030 becomes 0x80efdfcf.
		r = (d & kAlphaMask) | (~d & 0x00ffffffu);
		break;
	case Mode::kAlpha: {
		uint32 a = AlphaOf(s.color);
		if (coverage != 255)
			a = Div255(a * coverage);
		// Tested after scaling, since a faint pixel can round away: alpha 1 at coverage 100 gives
		// 0. This mode returns by itself because its coverage is already in `a`; going on to Lerp
		// would apply it twice.
		if (a == 0)
			return false;
		*result = AlphaBlend(s.color, a, d, targetHasAlpha);
		return true;
	}
	case Mode::kSubtract:
		r = MakePixel(targetHasAlpha ? SubtractChannel(AlphaOf(d), AlphaOf(s.color)) : 255,
		              SubtractChannel(RedOf(d), RedOf(s.color)),
		              SubtractChannel(GreenOf(d), GreenOf(s.color)),
		              SubtractChannel(BlueOf(d), BlueOf(s.color)));
		break;
	}
	*result = coverage == 255 ? r : Lerp(r, d, coverage);
	return true;
}

void GenericFill(const FillJob& job, const IntRect& area)
{
	const DrawState& state = *job.state;
	const Surface& target = *job.target;
	bool hasAlpha = TargetHasAlpha(target);
	SourcePixel high = {PixelFromColor(state.high), false};
	// Clear pattern bits carry the low colour but are marked transparent, so kOver, kErase and
	// kInvert skip them while the other modes still draw the low colour.
	SourcePixel low = {PixelFromColor(state.low), true};
	for (int32 y = area.top; y < area.bottom; y++) {
		for (int32 x = area.left; x < area.right; x++) {
			SourcePixel s = PatternBitAt(state, x, y) ? high : low;
			Pixel result;
			if (CompositePixel(state, hasAlpha, s, 255, FetchTarget(target, x, y), &result))
				StoreTarget(target, x, y, result);
		}
	}
}

void GenericBitmap(const BitmapJob& job, const IntRect& area)
{
	const Surface& target = *job.target;
	const SourceBitmap& source = *job.source;
	bool hasAlpha = TargetHasAlpha(target);
	int64 m = job.sourceCover.Width();
	int64 n = job.destCover.Width();
	int64 mRows = job.sourceCover.Height();
	int64 nRows = job.destCover.Height();
	for (int32 y = area.top; y < area.bottom; y++) {
		// The offset is taken from destCover, not from the clipped area, so a pixel shows the same
		// source row however the clip cuts the drawing up.
		int64 sy = job.sourceCover.top + MapNearest(y - job.destCover.top, mRows, nRows);
		if (sy < 0 || sy >= source.height)
			continue;
		for (int32 x = area.left; x < area.right; x++) {
			int64 sx = job.sourceCover.left + MapNearest(x - job.destCover.left, m, n);
			if (sx < 0 || sx >= source.width)
				continue;
			SourcePixel s = FetchSource(source, int32(sx), int32(sy));
			Pixel result;
			if (CompositePixel(*job.state, hasAlpha, s, 255, FetchTarget(target, x, y), &result))
				StoreTarget(target, x, y, result);
		}
	}
}

void GenericMask(const MaskJob& job, const IntRect& area)
{
	const Surface& target = *job.target;
	const CoverageMask& mask = *job.mask;
	bool hasAlpha = TargetHasAlpha(target);
	// Not transparent, so in kOver, kErase and kInvert the mask's coverage alone decides which
	// pixels are skipped.
	SourcePixel s = {PixelFromColor(job.state->high), false};
	IntRect maskArea = {job.where.x, job.where.y, job.where.x + mask.width,
	                    job.where.y + mask.height};
	IntRect inside = area.Intersect(maskArea);
	for (int32 y = inside.top; y < inside.bottom; y++) {
		const uint8* row = mask.bits + size_t(y - job.where.y) * size_t(mask.bytesPerRow);
		for (int32 x = inside.left; x < inside.right; x++) {
			Pixel result;
			if (CompositePixel(*job.state, hasAlpha, s, row[x - job.where.x],
			                   FetchTarget(target, x, y), &result))
				StoreTarget(target, x, y, result);
		}
	}
}

} // namespace Raster
