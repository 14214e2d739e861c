// The table of fast span routines. Each one does exactly what the generic
// routine does for the cases it accepts, and declines the rest; seeded
// random tests compare every entry with the generic path.
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Jobs.h"

namespace Raster {

namespace {

// The solid colour a fill draws over `area`, if the pattern and mode come
// down to writing one colour into every pixel (or none at all).
enum class SolidKind
{
	kNone,
	kNothing,
	kColor
};

SolidKind SolidFill(const DrawState& state, Color* color)
{
	bool allHigh = state.pattern == kSolidHigh;
	bool allLow = state.pattern == kSolidLow;
	switch (state.mode) {
	case Mode::kCopy:
		if (allHigh || (!allLow && state.high == state.low))
			*color = state.high;
		else if (allLow)
			*color = state.low;
		else
			return SolidKind::kNone;
		return SolidKind::kColor;
	case Mode::kOver:
	case Mode::kErase:
		if (allLow)
			return SolidKind::kNothing;
		if (!allHigh)
			return SolidKind::kNone;
		*color = state.mode == Mode::kOver ? state.high : state.low;
		return SolidKind::kColor;
	case Mode::kAlpha:
		if (!allHigh && !allLow && state.high != state.low)
			return SolidKind::kNone;
		*color = allLow ? state.low : state.high;
		if (color->alpha == 0)
			return SolidKind::kNothing;
		// Opaque blending writes the colour itself, with alpha 255.
		return color->alpha == 255 ? SolidKind::kColor : SolidKind::kNone;
	default:
		return SolidKind::kNone;
	}
}

bool IsWordAligned(const void* bits, int32 bytesPerRow)
{
	return (reinterpret_cast<uintptr_t>(bits) & 3) == 0 && (bytesPerRow & 3) == 0;
}

bool SolidFillPixman(const FillJob& job, const IntRect& area)
{
	const Surface& target = *job.target;
	if (!IsWordAligned(target.bits, target.bytesPerRow))
		return false;
	Color color;
	SolidKind kind = SolidFill(*job.state, &color);
	if (kind == SolidKind::kNone)
		return false;
	if (kind == SolidKind::kNothing)
		return true;
	Pixel value = PixelFromColor(color) | (TargetHasAlpha(target) ? 0 : kAlphaMask);
	return pixman_fill(reinterpret_cast<uint32_t*>(target.bits), target.bytesPerRow / 4, 32,
	                   area.left, area.top, area.Width(), area.Height(), value);
}

// Blending of one translucent colour, as CompositePixel's kAlpha.
bool SolidAlphaBlend(const FillJob& job, const IntRect& area)
{
	const DrawState& state = *job.state;
	if (state.mode != Mode::kAlpha)
		return false;
	bool allLow = state.pattern == kSolidLow;
	if (state.pattern != kSolidHigh && !allLow && state.high != state.low)
		return false;
	Color color = allLow ? state.low : state.high;
	uint32 a = color.alpha;
	if (a == 0 || a == 255)
		return false;
	const Surface& target = *job.target;
	bool hasAlpha = TargetHasAlpha(target);
	uint32 inverse = 255 - a;
	uint32 red = color.red * a, green = color.green * a, blue = color.blue * a;
	for (int32 y = area.top; y < area.bottom; y++) {
		uint8* p = TargetAddress(target, area.left, y);
		for (int32 x = area.left; x < area.right; x++, p += 4) {
			// Bytes B, G, R, A.
			uint32 alpha = hasAlpha ? a + Div255(p[3] * inverse) : 255;
			p[0] = uint8(Div255(blue + p[0] * inverse));
			p[1] = uint8(Div255(green + p[1] * inverse));
			p[2] = uint8(Div255(red + p[2] * inverse));
			p[3] = uint8(alpha);
		}
	}
	return true;
}

// Two-colour patterns in kCopy: eight precomputed pixels per row.
bool PatternCopy(const FillJob& job, const IntRect& area)
{
	const DrawState& state = *job.state;
	if (state.mode != Mode::kCopy)
		return false;
	const Surface& target = *job.target;
	Pixel alphaOr = TargetHasAlpha(target) ? 0 : kAlphaMask;
	Pixel high = PixelFromColor(state.high) | alphaOr;
	Pixel low = PixelFromColor(state.low) | alphaOr;
	for (int32 y = area.top; y < area.bottom; y++) {
		Pixel phase[8];
		for (int32 k = 0; k < 8; k++)
			phase[k] = PatternBitAt(state, area.left + k, y) ? high : low;
		uint8* p = TargetAddress(target, area.left, y);
		for (int32 k = 0; k < area.Width(); k++, p += 4)
			StoreWord(p, phase[k & 7]);
	}
	return true;
}

const FillFastPath kFillFastPaths[] = {
        {"solid-fill-pixman", SolidFillPixman},
        {"solid-alpha-blend", SolidAlphaBlend},
        {"pattern-copy", PatternCopy},
};

// --- bitmaps -------------------------------------------------------------

bool Is32Bit(PixelFormat format)
{
	return format == PixelFormat::kRGB32 || format == PixelFormat::kRGBA32;
}

// pixman's view of one axis of the nearest-neighbour mapping: the 16.16
// scale and offset that make pixman sample exactly the pixel MapNearest
// picks. pixman samples destination pixel X at
//   floor((tx + ((S * (65536 X + 32768) + 32768) >> 16) - e + k S) / 65536),
// e = 1/65536, which for an exact scale S = 65536 m / n equals the rule when
// tx = 65536 s0 - S d0, plus e when S is even (a half unit rounds away
// otherwise). Any other scale drifts and is declined.
struct PixmanAxis
{
	int32 scale;
	int32 offset;
};

bool MakePixmanAxis(int64 s0, int64 m, int64 d0, int64 n, int64 first, int64 last, PixmanAxis* axis)
{
	if ((m * 65536) % n != 0)
		return false;
	int64 scale = m * 65536 / n;
	int64 offset = s0 * 65536 - d0 * scale + ((scale & 1) == 0 ? 1 : 0);
	constexpr int64 kLimit = int64(1) << 30;
	if (scale >= kLimit || std::abs(offset) >= kLimit || std::abs(first) >= 32000 ||
	    std::abs(last) >= 32000 || std::abs(s0 + m) >= 32000 || std::abs(s0) >= 32000)
		return false;
	axis->scale = int32(scale);
	axis->offset = int32(offset);
	return true;
}

pixman_format_code_t PixmanSourceFormat(const SourceBitmap& source, bool targetHasAlpha)
{
	switch (source.format) {
	case PixelFormat::kRGBA32:
		return targetHasAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
	case PixelFormat::kRGB32:
		return PIXMAN_x8r8g8b8;
	case PixelFormat::kRGB24:
		return PIXMAN_r8g8b8;
	default:
		return PIXMAN_a8r8g8b8;
	}
}

struct PixmanImageUnref
{
	void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
typedef std::unique_ptr<pixman_image_t, PixmanImageUnref> PixmanImage;

bool IsPixmanCopyCase(const BitmapJob& job)
{
	const Surface& target = *job.target;
	const SourceBitmap& source = *job.source;
	if (job.state->mode != Mode::kCopy || !Is32Bit(target.format))
		return false;
	if (source.format != PixelFormat::kRGB32 && source.format != PixelFormat::kRGBA32 &&
	    source.format != PixelFormat::kRGB24)
		return false;
	return IsWordAligned(target.bits, target.bytesPerRow) &&
	       IsWordAligned(source.bits, source.bytesPerRow);
}

bool SetNearestTransform(pixman_image_t* image, const PixmanAxis& x, const PixmanAxis& y)
{
	pixman_transform_t transform;
	pixman_transform_init_identity(&transform);
	transform.matrix[0][0] = x.scale;
	transform.matrix[0][2] = x.offset;
	transform.matrix[1][1] = y.scale;
	transform.matrix[1][2] = y.offset;
	return pixman_image_set_transform(image, &transform) &&
	       pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// kCopy through pixman's SRC operator: plain format conversion (x8r8g8b8
// sources read as opaque, into an a8r8g8b8 destination gives byte 3 = 255),
// 1:1 or nearest-neighbour scaled with an exact 16.16 transform.
bool CopyPixman(const BitmapJob& job, const IntRect& area)
{
	if (!IsPixmanCopyCase(job))
		return false;
	const Surface& target = *job.target;
	const SourceBitmap& source = *job.source;
	const IntRect& s = job.sourceCover;
	const IntRect& d = job.destCover;
	bool identity = s.Width() == d.Width() && s.Height() == d.Height();
	PixmanAxis xAxis = {}, yAxis = {};
	if (!identity &&
	    (!MakePixmanAxis(s.left, s.Width(), d.left, d.Width(), area.left, area.right, &xAxis) ||
	     !MakePixmanAxis(s.top, s.Height(), d.top, d.Height(), area.top, area.bottom, &yAxis)))
		return false;

	PixmanImage sourceImage(pixman_image_create_bits(
	        PixmanSourceFormat(source, TargetHasAlpha(target)), source.width, source.height,
	        reinterpret_cast<uint32_t*>(const_cast<uint8*>(source.bits)), source.bytesPerRow));
	PixmanImage targetImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width, target.height,
	                                                 reinterpret_cast<uint32_t*>(target.bits),
	                                                 target.bytesPerRow));
	if (!sourceImage || !targetImage)
		return false;
	// Without a transform the source position is given in source pixels;
	// with one, pixman maps destination coordinates through it.
	int32 sourceX = area.left, sourceY = area.top;
	if (identity) {
		sourceX = s.left + (area.left - d.left);
		sourceY = s.top + (area.top - d.top);
	} else if (!SetNearestTransform(sourceImage.get(), xAxis, yAxis)) {
		return false;
	}
	pixman_image_composite32(PIXMAN_OP_SRC, sourceImage.get(), nullptr, targetImage.get(), sourceX,
	                         sourceY, 0, 0, area.left, area.top, area.Width(), area.Height());
	return true;
}

// The source column of every destination column of `area`.
std::vector<int32> ColumnTable(const BitmapJob& job, const IntRect& area)
{
	std::vector<int32> columns(size_t(area.Width()));
	int64 m = job.sourceCover.Width(), n = job.destCover.Width();
	for (int32 k = 0; k < area.Width(); k++)
		columns[size_t(k)] = int32(job.sourceCover.left +
		                           MapNearest(int64(area.left) + k - job.destCover.left, m, n));
	return columns;
}

int32 SourceRow(const BitmapJob& job, int32 y)
{
	return int32(job.sourceCover.top + MapNearest(int64(y) - job.destCover.top,
	                                              job.sourceCover.Height(),
	                                              job.destCover.Height()));
}

// out[k] = in[columns[k]] | alphaOr for 32-bit pixels. The inner loop of
// scaled copies: aligned rows (the usual case) take word pointers, four
// pixels a step.
void GatherRow(const uint8* in, const int32* columns, size_t count, Pixel alphaOr, uint8* out)
{
	if (!IsWordAligned(in, 0) || !IsWordAligned(out, 0)) {
		for (size_t k = 0; k < count; k++)
			StoreWord(out + k * 4, LoadWord(in + size_t(columns[k]) * 4) | alphaOr);
		return;
	}
	const uint32* source = reinterpret_cast<const uint32*>(in);
	uint32* target = reinterpret_cast<uint32*>(out);
	size_t k = 0;
	for (; k + 4 <= count; k += 4) {
		uint32 a = source[columns[k]];
		uint32 b = source[columns[k + 1]];
		uint32 c = source[columns[k + 2]];
		uint32 d = source[columns[k + 3]];
		target[k] = a | alphaOr;
		target[k + 1] = b | alphaOr;
		target[k + 2] = c | alphaOr;
		target[k + 3] = d | alphaOr;
	}
	for (; k < count; k++)
		target[k] = source[columns[k]] | alphaOr;
}

// kCopy from 32-bit sources by a column table; a destination row that shows
// the same source row as the one above is copied from it.
bool CopyTable32(const BitmapJob& job, const IntRect& area)
{
	const Surface& target = *job.target;
	const SourceBitmap& source = *job.source;
	if (job.state->mode != Mode::kCopy || !Is32Bit(source.format) || !Is32Bit(target.format))
		return false;
	Pixel alphaOr =
	        (source.format == PixelFormat::kRGBA32 && TargetHasAlpha(target)) ? 0 : kAlphaMask;
	std::vector<int32> columns = ColumnTable(job, area);
	int32 previousRow = -1;
	size_t rowBytes = size_t(area.Width()) * 4;
	for (int32 y = area.top; y < area.bottom; y++) {
		int32 sy = SourceRow(job, y);
		uint8* out = TargetAddress(target, area.left, y);
		if (sy == previousRow) {
			std::memcpy(out, TargetAddress(target, area.left, y - 1), rowBytes);
			continue;
		}
		GatherRow(SourceAddress(source, 0, sy), columns.data(), columns.size(), alphaOr, out);
		previousRow = sy;
	}
	return true;
}

// kOver and kAlpha from 32-bit sources by a column table, with the
// arithmetic of CompositePixel written out for these two modes.
bool BlendTable32(const BitmapJob& job, const IntRect& area)
{
	const Surface& target = *job.target;
	const SourceBitmap& source = *job.source;
	Mode mode = job.state->mode;
	if ((mode != Mode::kOver && mode != Mode::kAlpha) || !Is32Bit(source.format) ||
	    !Is32Bit(target.format))
		return false;
	bool sourceHasAlpha = source.format == PixelFormat::kRGBA32;
	bool hasAlpha = TargetHasAlpha(target);
	Pixel alphaOr = hasAlpha ? 0 : kAlphaMask;
	std::vector<int32> columns = ColumnTable(job, area);
	for (int32 y = area.top; y < area.bottom; y++) {
		const uint8* in = SourceAddress(source, 0, SourceRow(job, y));
		uint8* out = TargetAddress(target, area.left, y);
		for (size_t k = 0; k < columns.size(); k++, out += 4) {
			uint32 word = LoadWord(in + size_t(columns[k]) * 4);
			if (mode == Mode::kOver) {
				bool transparent = sourceHasAlpha ? AlphaOf(word) == 0 : word == kTransparentWord;
				if (!transparent)
					StoreWord(out, (sourceHasAlpha ? word : word | kAlphaMask) | alphaOr);
				continue;
			}
			uint32 a = sourceHasAlpha ? AlphaOf(word) : 255;
			if (a == 0)
				continue;
			uint32 inverse = 255 - a;
			out[3] = uint8(hasAlpha ? a + Div255(out[3] * inverse) : 255);
			out[0] = uint8(Div255(BlueOf(word) * a + out[0] * inverse));
			out[1] = uint8(Div255(GreenOf(word) * a + out[1] * inverse));
			out[2] = uint8(Div255(RedOf(word) * a + out[2] * inverse));
		}
	}
	return true;
}

const BitmapFastPath kBitmapFastPaths[] = {
        {"copy-pixman", CopyPixman},
        {"copy-table32", CopyTable32},
        {"blend-table32", BlendTable32},
};

} // namespace

std::span<const FillFastPath> FillFastPaths()
{
	return kFillFastPaths;
}

std::span<const BitmapFastPath> BitmapFastPaths()
{
	return kBitmapFastPaths;
}

} // namespace Raster
