// A stream that presents a BBitmap in the bitmap interchange format
// (TranslatorFormats.h), or builds one from that format as it is written.
#pragma once

#include "DataIO.h"
#include "TranslatorFormats.h"

class BBitmap;

namespace Translation {
class StreamAdapter;
}

// Reading gives the 32-byte big-endian header, then the bitmap's rows.
// Writing a header (checked before anything is allocated: bounds, row bytes,
// data size and colour space) creates the bitmap, and the rows written after
// it land in the bitmap's own memory; a translator may also write them in
// place through the add-on stream's direct hook. Takes ownership of the
// bitmap it is given or builds; DetachBitmap hands it back, otherwise the
// destructor deletes it. One thread at a time.
class BBitmapStream : public BPositionIO
{
public:
	explicit BBitmapStream(BBitmap* bitmap = nullptr);
	~BBitmapStream() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	// The bytes the stream holds: 0 until a header has been written, then
	// the header and as much of the rows as was written.
	off_t Size() const { return fSize; }
	status_t GetSize(off_t* size) const override;
	status_t SetSize(off_t size) override;

	// Hands over the bitmap (caller owns the result); the stream is empty
	// afterwards. B_BAD_VALUE for a null argument, B_ERROR without a bitmap.
	status_t DetachBitmap(BBitmap** bitmap);

protected:
	// Converts a header between host order and the stream's big-endian order
	// (the same operation both ways).
	void SwapHeader(const TranslatorBitmap* source, TranslatorBitmap* destination);

private:
	friend class Translation::StreamAdapter;

	status_t TakeHeader();
	// Memory of the rows for the stream bytes [position, position + size),
	// or nullptr where the rows are not laid out as in the stream.
	void* DirectData(off_t position, size_t size);
	ssize_t CopyRows(off_t position, void* buffer, size_t size, bool write);

	BBitmap* fBitmap = nullptr;
	uint8 fHeader[B_TRANSLATOR_BITMAP_HEADER_SIZE] = {};
	uint32 fStreamRowBytes = 0;
	uint32 fDataSize = 0;
	off_t fPosition = 0;
	off_t fSize = 0;
};
