// BBitmapStream: a BBitmap seen as the bitmap interchange stream.
#include "BitmapStream.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Bitmap.h"
#include "Prefault.h"
#include "TranslatorBitmapHeader.h"

using Translation::IsWholeBound;

// Presents a BBitmap as one run of bytes: a fixed-size header first, then the pixel rows. Built on
// a bitmap, the stream can be read from the start. Built empty, it gathers header bytes through
// WriteAt until TakeHeader can check them and allocate the bitmap, after which writes land in the
// pixels. fSize marks the end of what has been written and fDataSize the room the header promised.
// The stream owns the bitmap until DetachBitmap hands it over and empties the stream.
static_assert(B_TRANSLATOR_BITMAP_HEADER_SIZE == Translation::kBitmapHeaderBytes);
static_assert(uint32(B_RGB32) == 0x0008 && uint32(B_RGBA32) == 0x2008 &&
                      uint32(B_GRAY8) == 0x0002 && uint32(B_CMAP8) == 0x0004 &&
                      uint32(B_RGB24) == 0x0003,
              "the add-ons' colour space codes must be the platform's");

namespace {

constexpr off_t kHeaderSize = B_TRANSLATOR_BITMAP_HEADER_SIZE;

// Checks a header as it came from a translator, before anything is allocated.
status_t CheckHeader(const TranslatorBitmap& header)
{
	// The magic is tested first, so data of another kind gives B_BAD_TYPE, while a bitmap header
	// with impossible fields gives B_BAD_VALUE.
	if (header.magic != B_TRANSLATOR_BITMAP)
		return B_BAD_TYPE;
	const BRect& bounds = header.bounds;
	if (!IsWholeBound(bounds.left) || !IsWholeBound(bounds.top) || !IsWholeBound(bounds.right) ||
	    !IsWholeBound(bounds.bottom) || bounds.right < bounds.left || bounds.bottom < bounds.top)
		return B_BAD_VALUE;
	// Bounds include both edges, so left 0 and right 9 make 10 pixels. The subtraction is done in
	// 64 bits, where it can't overflow as 32-bit integers could.
	uint64 width = uint64(int64(bounds.right) - int64(bounds.left) + 1);
	uint64 height = uint64(int64(bounds.bottom) - int64(bounds.top) + 1);
	// The sides are tested before their product, so the multiplication only runs with both within
	// the limit.
	if (width > B_TRANSLATOR_MAX_PIXELS || height > B_TRANSLATOR_MAX_PIXELS ||
	    width * height > B_TRANSLATOR_MAX_PIXELS)
		return B_NO_MEMORY;
	// Stream rows need not be padded: the minimum is the pixels' own bits
	// (32 pixels always fill whole 4-byte words, whatever the depth).
	int32 wordRow = BBitmap::BytesPerRowFor(header.colors, 32);
	if (wordRow <= 0)
		return B_BAD_VALUE;
	// A row of 32 pixels takes 4 bytes for each bit of depth, so dividing by 4 gives bits per
	// pixel: 96 bytes for B_RGB24 means 24. Ten such pixels need (10 * 24 + 7) / 8 = 30 bytes, and
	// adding 7 rounds a partial byte up.
	uint64 bitsPerPixel = uint64(wordRow) / 4;
	uint64 minimumRow = (width * bitsPerPixel + 7) / 8;
	// dataSize must be exactly rowBytes times height. CopyRows and the bounds test in WriteAt rely
	// on this to keep each row index inside the bitmap.
	if (header.rowBytes < minimumRow || uint64(header.rowBytes) * height != header.dataSize)
		return B_BAD_VALUE;
	return B_OK;
}

} // namespace

// Takes ownership of the bitmap. With null the stream starts empty and waits for a header to be
// written.
BBitmapStream::BBitmapStream(BBitmap* bitmap) : fBitmap(bitmap)
{
	if (fBitmap == nullptr)
		return;
	// An unusable bitmap is deleted at once and the stream behaves as if built with null, so the
	// other methods need only test fBitmap for null.
	if (fBitmap->InitCheck() != B_OK) {
		delete fBitmap;
		fBitmap = nullptr;
		return;
	}
	Translation::BitmapHeaderFields header;
	header.magic = B_TRANSLATOR_BITMAP;
	BRect bounds = fBitmap->Bounds();
	header.left = bounds.left;
	header.top = bounds.top;
	header.right = bounds.right;
	header.bottom = bounds.bottom;
	header.rowBytes = uint32(fBitmap->BytesPerRow());
	header.colors = uint32(fBitmap->ColorSpace());
	header.dataSize = uint32(fBitmap->BitsLength());
	// The header is kept in encoded form, so ReadAt can copy any part of it and WriteAt can
	// compare against it byte by byte.
	Translation::EncodeBitmapHeader(header, fHeader);
	fStreamRowBytes = header.rowBytes;
	fDataSize = header.dataSize;
	fSize = kHeaderSize + fDataSize;
}

BBitmapStream::~BBitmapStream()
{
	delete fBitmap;
}

// Swaps the byte order of each field. The result is built in a local, so source and destination
// may be the same header.
void BBitmapStream::SwapHeader(const TranslatorBitmap* source, TranslatorBitmap* destination)
{
	auto swap32 = [](uint32 value) { return __builtin_bswap32(value); };
	// The float's bits are swapped as an integer; converting the value instead would change the
	// number and not its byte order.
	auto swapFloat = [&](float value) {
		uint32 bits;
		memcpy(&bits, &value, sizeof(bits));
		bits = swap32(bits);
		memcpy(&value, &bits, sizeof(bits));
		return value;
	};
	TranslatorBitmap result;
	result.magic = swap32(source->magic);
	result.bounds = BRect(swapFloat(source->bounds.left), swapFloat(source->bounds.top),
	                      swapFloat(source->bounds.right), swapFloat(source->bounds.bottom));
	result.rowBytes = swap32(source->rowBytes);
	result.colors = color_space(swap32(uint32(source->colors)));
	result.dataSize = swap32(source->dataSize);
	*destination = result;
}

// Turns the gathered header bytes into a bitmap. The members are set only after every check and
// the allocation have passed, so a failure leaves fBitmap null.
status_t BBitmapStream::TakeHeader()
{
	Translation::BitmapHeaderFields fields = Translation::DecodeBitmapHeader(fHeader);
	TranslatorBitmap header;
	header.magic = fields.magic;
	header.bounds = BRect(fields.left, fields.top, fields.right, fields.bottom);
	header.rowBytes = fields.rowBytes;
	header.colors = color_space(fields.colors);
	header.dataSize = fields.dataSize;
	status_t status = CheckHeader(header);
	if (status != B_OK)
		return status;
	// Rows as the stream lays them out, when the bitmap can take that
	// length; otherwise the bitmap's own, and rows are copied across.
	int32 rowBytes = header.rowBytes % 4 == 0 ? int32(header.rowBytes) : B_ANY_BYTES_PER_ROW;
	// A B_RGB24 row of 10 pixels may arrive as 30 bytes. That isn't a multiple of 4, so the bitmap
	// chooses its own row length and fStreamRowBytes keeps the 30.
	auto* bitmap = new (std::nothrow) BBitmap(header.bounds, 0, header.colors, rowBytes);
	if (bitmap == nullptr || bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return B_NO_MEMORY;
	}
	// One thread, the translator's, fills it row by row: its pages come in
	// many at a time instead of one fault each.
	Kernel::FaultIn(bitmap->Bits(), size_t(bitmap->BitsLength()));
	fBitmap = bitmap;
	fStreamRowBytes = header.rowBytes;
	fDataSize = header.dataSize;
	return B_OK;
}

// Copies between the buffer and the pixels, one stream row at a time, as the two row lengths may
// differ. Position counts from the first pixel byte, not from the header. Callers make sure that a
// bitmap exists and that the range lies within fDataSize.
ssize_t BBitmapStream::CopyRows(off_t position, void* buffer, size_t size, bool write)
{
	auto* bytes = static_cast<uint8*>(buffer);
	uint8* bits = static_cast<uint8*>(fBitmap->Bits());
	size_t bitmapRow = size_t(fBitmap->BytesPerRow());
	size_t done = 0;
	while (done < size) {
		uint64 offset = uint64(position) + done;
		size_t row = size_t(offset / fStreamRowBytes);
		size_t column = size_t(offset % fStreamRowBytes);
		// With 30-byte stream rows and 32-byte bitmap rows, 40 bytes at position 35 start in row
		// 1, column 5. The first pass copies 25 bytes to bitmap offset 37, the second copies 15 to
		// offset 64.
		size_t count = std::min<size_t>(size - done, fStreamRowBytes - column);
		// Stream padding beyond the bitmap's row reads as zero, writes vanish.
		size_t inside = column < bitmapRow ? std::min(count, bitmapRow - column) : 0;
		uint8* pixels = bits + row * bitmapRow + column;
		if (write)
			memcpy(pixels, bytes + done, inside);
		else {
			memcpy(bytes + done, pixels, inside);
			memset(bytes + done + inside, 0, count - inside);
		}
		done += count;
	}
	return ssize_t(done);
}

// Reads may span the header and the pixels. Without a bitmap even header bytes already written
// can't be read back, and the answer is B_NO_INIT.
ssize_t BBitmapStream::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (fBitmap == nullptr)
		return B_NO_INIT;
	if (position >= fSize || size == 0)
		return 0;
	// Cut to fSize, so a read near the end comes back short, and a partly written stream ends
	// where the writing has reached.
	size = size_t(std::min<off_t>(off_t(size), fSize - position));
	auto* bytes = static_cast<uint8*>(buffer);
	size_t done = 0;
	if (position < kHeaderSize) {
		done = std::min<size_t>(size, size_t(kHeaderSize - position));
		memcpy(bytes, fHeader + position, done);
	}
	if (done < size) {
		ssize_t copied = CopyRows(position + done - kHeaderSize, bytes + done, size - done, false);
		if (copied < 0)
			return copied;
		done += size_t(copied);
	}
	return ssize_t(done);
}

// Accepts the header in pieces and then pixel data; one call may carry the end of the header and
// the first rows. The header must be written front to back, since its completion is judged by the
// furthest byte reached.
ssize_t BBitmapStream::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0)
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	const auto* bytes = static_cast<const uint8*>(buffer);
	size_t done = 0;
	if (position < kHeaderSize) {
		// Once the bitmap exists its header can no longer change.
		done = std::min<size_t>(size, size_t(kHeaderSize - position));
		if (fBitmap != nullptr) {
			// Writing the same header bytes again is accepted, so a writer may seek back and
			// repeat them. Any difference is refused, because the bitmap was allocated from the
			// old values.
			if (memcmp(fHeader + position, bytes, done) != 0)
				return B_NOT_ALLOWED;
		} else {
			memcpy(fHeader + position, bytes, done);
			if (position + off_t(done) > fSize)
				fSize = position + off_t(done);
			if (fSize == kHeaderSize) {
				status_t status = TakeHeader();
				if (status != B_OK) {
					// After a rejected header the stream counts as empty again, so a new header
					// can be written from the start.
					fSize = 0;
					return status;
				}
			}
		}
	}
	// A write that ended within the header is finished here. Going on without a bitmap would turn
	// a valid partial header into B_NO_INIT.
	if (done == size)
		return ssize_t(done);
	if (fBitmap == nullptr)
		return B_NO_INIT;
	off_t dataOffset = position + off_t(done) - kHeaderSize;
	// Pixel data running past the promised size is refused as a whole rather than cut short, which
	// also keeps fSize at or below kHeaderSize + fDataSize.
	if (dataOffset + off_t(size - done) > off_t(fDataSize))
		return B_BAD_VALUE;
	// The const_cast is sound because CopyRows only reads from the buffer when its write flag is
	// true.
	ssize_t copied = CopyRows(dataOffset, const_cast<uint8*>(bytes + done), size - done, true);
	if (copied < 0)
		return copied;
	done += size_t(copied);
	// Rewriting earlier rows must not shrink the stream, hence the maximum.
	fSize = std::max(fSize, position + off_t(done));
	return ssize_t(done);
}

// Lends a pointer straight into the pixels. This works only when stream and bitmap rows have the
// same length, as offsets would otherwise point at the wrong pixels. Null tells the caller to use
// ordinary reads and writes.
void* BBitmapStream::DirectData(off_t position, size_t size)
{
	if (fBitmap == nullptr || position < kHeaderSize ||
	    uint32(fBitmap->BytesPerRow()) != fStreamRowBytes ||
	    position - kHeaderSize + off_t(size) > off_t(fDataSize))
		return nullptr;
	// Bytes stored through the pointer never pass through WriteAt, so the range is counted as
	// written now.
	fSize = std::max(fSize, position + off_t(size));
	return static_cast<uint8*>(fBitmap->Bits()) + (position - kHeaderSize);
}

off_t BBitmapStream::Seek(off_t position, uint32 seekMode)
{
	off_t target = SeekTarget(position, seekMode, fPosition, fSize);
	// A negative target is an error code; it is returned and the old position stays.
	if (target < 0)
		return target;
	fPosition = target;
	return fPosition;
}

status_t BBitmapStream::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = fSize;
	return B_OK;
}

// The header fixes the size, so it can't be set from outside.
status_t BBitmapStream::SetSize(off_t)
{
	return B_NOT_SUPPORTED;
}

// Hands the bitmap to the caller, who must delete it. B_ERROR means no complete header has been
// accepted yet.
status_t BBitmapStream::DetachBitmap(BBitmap** bitmap)
{
	if (bitmap == nullptr)
		return B_BAD_VALUE;
	if (fBitmap == nullptr)
		return B_ERROR;
	*bitmap = fBitmap;
	// Clearing the pointer keeps the destructor from deleting the caller's bitmap. With the sizes
	// and header reset too, the stream can take another image.
	fBitmap = nullptr;
	fSize = 0;
	fPosition = 0;
	fDataSize = 0;
	memset(fHeader, 0, sizeof(fHeader));
	return B_OK;
}
