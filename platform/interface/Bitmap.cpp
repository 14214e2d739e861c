// BBitmap's pixel memory: size checks before allocation, row lengths, and
// copying pixels in and out.
#include "Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Generous for any real image, and small enough that row and total byte
// counts stay well inside int32 for every colour space.
constexpr int64 kMaxDimension = int64(1) << 20;
constexpr int64 kMaxPixels = int64(1) << 28;
// Padding may make rows longer than their pixels, but never the whole past this.
constexpr int64 kMaxBytes = kMaxPixels * 4;

// The palette's white: the last entry of its 6 x 6 x 6 colour cube.
constexpr uint8 kCmap8White = 215;

// Whole pixels covered by an inclusive edge pair, or -1 when unusable
// (invalid, not finite, or beyond the limit).
int64 PixelExtent(float low, float high)
{
	double extent = std::ceil(double(high) - double(low)) + 1.0;
	if (!std::isfinite(extent) || extent < 1.0 || extent > double(kMaxDimension))
		return -1;
	return static_cast<int64>(extent);
}

// Bytes that width pixels need, without row padding; -1 for unknown spaces.
int64 PackedRowBytes(color_space space, int64 width)
{
	size_t chunk = 0;
	size_t perChunk = 0;
	if (get_pixel_size_for(space, &chunk, nullptr, &perChunk) != B_OK)
		return -1;
	return (width + int64(perChunk) - 1) / int64(perChunk) * int64(chunk);
}

// Raw byte copies are right only between layouts with the same bytes.
bool SameBytes(color_space a, color_space b)
{
	auto normal = [](color_space space) { return space == B_RGBA32 ? B_RGB32 : space; };
	return normal(a) == normal(b);
}

} // namespace

int32 BBitmap::BytesPerRowFor(color_space colorSpace, int32 width)
{
	if (width <= 0 || width > kMaxDimension)
		return -1;
	int64 packed = PackedRowBytes(colorSpace, width);
	if (packed < 0)
		return -1;
	return static_cast<int32>((packed + 3) / 4 * 4);
}

BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace, int32 bytesPerRow,
                 screen_id /*screenID*/)
{
	InitObject(bounds, colorSpace, flags, bytesPerRow);
}

BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews, bool needsContiguous)
{
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
	               (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	InitObject(bounds, colorSpace, flags, B_ANY_BYTES_PER_ROW);
}

BBitmap::BBitmap(const BBitmap& source, uint32 flags)
{
	if (!source.IsValid()) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	InitObject(source.fBounds, source.fColorSpace, flags & ~B_BITMAP_CLEAR_TO_WHITE,
	           source.fBytesPerRow);
	if (IsValid())
		std::memcpy(fBits, source.fBits, static_cast<size_t>(fBitsLength));
}

BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	if (source == nullptr || !source->IsValid()) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0) |
	               (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	InitObject(source->fBounds, source->fColorSpace, flags, source->fBytesPerRow);
	if (IsValid())
		std::memcpy(fBits, source->fBits, static_cast<size_t>(fBitsLength));
}

BBitmap::~BBitmap()
{
	std::free(fBits);
}

void BBitmap::InitObject(BRect bounds, color_space colorSpace, uint32 flags, int32 bytesPerRow)
{
	fBounds = bounds;
	fColorSpace = colorSpace;
	fFlags = flags;
	fInitStatus = B_BAD_VALUE;

	int64 width = PixelExtent(bounds.left, bounds.right);
	int64 height = PixelExtent(bounds.top, bounds.bottom);
	if (width < 0 || height < 0 || width * height > kMaxPixels)
		return;
	int64 packed = PackedRowBytes(colorSpace, width);
	if (packed < 0)
		return;
	int64 rowBytes = bytesPerRow == B_ANY_BYTES_PER_ROW ? packed : bytesPerRow;
	if (rowBytes < packed || rowBytes > INT32_MAX - 3)
		return;
	rowBytes = (rowBytes + 3) / 4 * 4;
	if (rowBytes > kMaxBytes / height)
		return;

	// calloc checks the multiplication and hands back zeroed pages cheaply.
	fBits = static_cast<uint8*>(
	        std::calloc(static_cast<size_t>(height), static_cast<size_t>(rowBytes)));
	if (fBits == nullptr) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBytesPerRow = static_cast<int32>(rowBytes);
	fBitsLength = static_cast<int32>(rowBytes * height);
	fInitStatus = B_OK;
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0)
		ClearToWhite();
}

void BBitmap::ClearToWhite()
{
	switch (fColorSpace) {
	case B_GRAY1:
		// A set bit is a black pixel; white is all clear, as calloc left it.
		break;
	case B_CMAP8:
		std::memset(fBits, kCmap8White, static_cast<size_t>(fBitsLength));
		break;
	default:
		// Every other layout's white (with opaque alpha) has all bits set.
		std::memset(fBits, 0xff, static_cast<size_t>(fBitsLength));
		break;
	}
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space colorSpace)
{
	if (!IsValid() || data == nullptr || length <= 0 || offset < 0 || offset >= fBitsLength ||
	    !SameBytes(colorSpace, fColorSpace))
		return;
	int32 count = std::min(length, fBitsLength - offset);
	std::memcpy(fBits + offset, data, static_cast<size_t>(count));
}

status_t BBitmap::ImportBits(const void* data, int32 length, int32 bpr, int32 offset,
                             color_space colorSpace)
{
	if (!IsValid())
		return B_NO_INIT;
	if (data == nullptr || length < 0 || offset < 0 || offset >= fBitsLength ||
	    !SameBytes(colorSpace, fColorSpace))
		return B_BAD_VALUE;
	int32 width = Bounds().IntegerWidth() + 1;
	if (bpr == B_ANY_BYTES_PER_ROW)
		bpr = BytesPerRowFor(colorSpace, width);
	if (bpr <= 0)
		return B_BAD_VALUE;

	// Source rows land in successive rows of the bitmap, all starting at the
	// column that offset names, cut to what fits.
	const uint8* source = static_cast<const uint8*>(data);
	int32 column = offset % fBytesPerRow;
	int32 rowBytes = std::min(bpr, fBytesPerRow - column);
	for (int32 row = offset / fBytesPerRow; row * int64(fBytesPerRow) < fBitsLength && length > 0;
	     row++) {
		int32 count = std::min(rowBytes, length);
		std::memcpy(fBits + row * int64(fBytesPerRow) + column, source, static_cast<size_t>(count));
		source += std::min(bpr, length);
		length -= std::min(bpr, length);
	}
	return B_OK;
}

status_t BBitmap::ImportBits(const BBitmap* source)
{
	if (source == nullptr)
		return B_BAD_VALUE;
	int32 width = std::min(source->Bounds().IntegerWidth(), Bounds().IntegerWidth()) + 1;
	int32 height = std::min(source->Bounds().IntegerHeight(), Bounds().IntegerHeight()) + 1;
	if (fColorSpace == B_GRAY1 && SameBytes(source->fColorSpace, fColorSpace)) {
		// Whole rows of bits: copy the bytes that hold the overlap.
		if (!IsValid() || !source->IsValid())
			return B_NO_INIT;
		int32 bytes = (width + 7) / 8;
		for (int32 y = 0; y < height; y++) {
			std::memmove(fBits + int64(y) * fBytesPerRow,
			             source->fBits + int64(y) * source->fBytesPerRow,
			             static_cast<size_t>(bytes));
		}
		return B_OK;
	}
	return ImportBits(source, B_ORIGIN, B_ORIGIN, width, height);
}

status_t BBitmap::ImportBits(const BBitmap* source, BPoint from, BPoint to, int32 width,
                             int32 height)
{
	if (!IsValid())
		return B_NO_INIT;
	if (source == nullptr || !source->IsValid() || !SameBytes(source->fColorSpace, fColorSpace) ||
	    fColorSpace == B_GRAY1)
		return B_BAD_VALUE;
	size_t pixelBytes = 0;
	get_pixel_size_for(fColorSpace, &pixelBytes, nullptr, nullptr);

	// Clip the rectangle to both bitmaps, in whole pixels.
	int64 fromX = std::lround(from.x), fromY = std::lround(from.y);
	int64 toX = std::lround(to.x), toY = std::lround(to.y);
	int64 copyWidth = width, copyHeight = height;
	auto clip = [](int64& start, int64& other, int64& extent, int64 limit) {
		if (start < 0) {
			extent += start;
			other -= start;
			start = 0;
		}
		extent = std::min(extent, limit - start);
	};
	clip(fromX, toX, copyWidth, source->Bounds().IntegerWidth() + 1);
	clip(toX, fromX, copyWidth, Bounds().IntegerWidth() + 1);
	clip(fromY, toY, copyHeight, source->Bounds().IntegerHeight() + 1);
	clip(toY, fromY, copyHeight, Bounds().IntegerHeight() + 1);
	if (copyWidth <= 0 || copyHeight <= 0)
		return B_OK;
	// Within one bitmap, copy downwards moves bottom row first so that no row
	// is read after it has been written.
	bool bottomUp = source == this && toY > fromY;
	for (int64 i = 0; i < copyHeight; i++) {
		int64 y = bottomUp ? copyHeight - 1 - i : i;
		const uint8* in =
		        source->fBits + (fromY + y) * source->fBytesPerRow + fromX * int64(pixelBytes);
		uint8* out = fBits + (toY + y) * fBytesPerRow + toX * int64(pixelBytes);
		// memmove: the source may be this bitmap.
		std::memmove(out, in, static_cast<size_t>(copyWidth) * pixelBytes);
	}
	return B_OK;
}
