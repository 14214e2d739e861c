// BitmapWriter: hands a decoder the rows of an interchange stream, in the
// destination's own memory where it offers it.
#include "TranslatorCommon.h"

#include <cstring>
#include <new>

namespace Translators {

// Writes the header, then offers memory for the rows: the destination's own or, failing that, a
// zeroed buffer. Begin comes first, the caller fills the rows in any order, and Finish completes
// the stream.
status_t BitmapWriter::Begin(uint32 width, uint32 height, uint32 colors)
{
	status_t status = MakeHeader(width, height, colors, &fHeader);
	if (status != B_OK)
		return status;
	uint8 encoded[kBitmapHeaderSize];
	EncodeHeader(fHeader, encoded);
	status = fStream.WriteAll(encoded, sizeof(encoded));
	if (status != B_OK)
		return status;
	fDataStart = fStream.Position();
	if (fDataStart < 0)
		return status_t(fDataStart);
	fRows = static_cast<uint8*>(fStream.Direct(fDataStart, fHeader.dataSize));
	if (fRows != nullptr)
		return B_OK;
	try {
		fBuffer.assign(fHeader.dataSize, 0);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	fRows = fBuffer.data();
	return B_OK;
}

void BitmapWriter::ClearRowsFrom(uint32 first)
{
	uint32 height = Height();
	if (fRows == nullptr || first >= height)
		return;
	// Blanks the rows from first to the end, for a decoder that stops early.
	memset(Row(first), 0, size_t(height - first) * fHeader.rowBytes);
}

status_t BitmapWriter::Finish()
{
	if (fRows == nullptr)
		return B_NO_INIT;
	if (!fBuffer.empty())
		return fStream.WriteAll(fBuffer.data(), fBuffer.size());
	// Direct rows are already in place, so only the position moves past them, where WriteAll would
	// have left it.
	int64 end = fStream.Seek(fDataStart + int64(fHeader.dataSize), SEEK_SET);
	return end < 0 ? status_t(end) : B_OK;
}

} // namespace Translators
