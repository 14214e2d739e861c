// BitmapReader: the rows of an interchange stream for an encoder, as 8-bit
// R, G, B, A.
#include "TranslatorCommon.h"

#include <new>

namespace Translators {

// Serves pixel rows either straight from the source's memory or through a one-row buffer. Begin
// has to succeed first: it validates the header, records where the rows start and picks between
// the two. FetchRow then hands out rows in order, counted by fNextRow, and ReadRowRGBA reorders
// their bytes. ScanAlpha uses up rows while looking for transparency, then rewinds for the real
// pass.
status_t BitmapReader::Begin()
{
	uint8 encoded[kBitmapHeaderSize];
	status_t status = fStream.ReadExact(encoded, sizeof(encoded));
	if (status != B_OK)
		return B_NO_TRANSLATOR;
	status = DecodeHeader(encoded, &fHeader);
	if (status != B_OK)
		return status;
	// Indexed rows carry no palette in the stream: nothing to encode them by.
	if (fHeader.colors == kColorCMAP8)
		return B_NOT_SUPPORTED;
	fDataStart = fStream.Position();
	if (fDataStart < 0)
		return status_t(fDataStart);
	int64 size = fStream.Size();
	// A negative size means unknown and skips this test. It has to precede Direct, because a hook
	// such as MemoryStream's grows the data to meet the request and would supply missing rows as
	// zeros.
	if (size >= 0 && size - fDataStart < int64(fHeader.dataSize))
		return B_BAD_DATA;
	fDirect = static_cast<const uint8*>(fStream.Direct(fDataStart, fHeader.dataSize));
	if (fDirect == nullptr) {
		try {
			fRowBuffer.resize(fHeader.rowBytes);
		} catch (const std::bad_alloc&) {
			return B_NO_MEMORY;
		}
	}
	// Taken from the colour code alone; ScanAlpha narrows it to whether a pixel really is not
	// opaque.
	fHasAlpha = fHeader.colors == kColorRGBA32;
	fNextRow = 0;
	return B_OK;
}

status_t BitmapReader::FetchRow(const uint8** row)
{
	if (fNextRow >= Height())
		return B_BAD_INDEX;
	if (fDirect != nullptr) {
		*row = fDirect + size_t(fNextRow) * fHeader.rowBytes;
	} else {
		// The buffer holds one row, so a pointer handed out earlier shows new data after this
		// call.
		status_t status = fStream.ReadExact(fRowBuffer.data(), fRowBuffer.size());
		if (status != B_OK)
			return status;
		*row = fRowBuffer.data();
	}
	fNextRow++;
	return B_OK;
}

status_t BitmapReader::ReadRowRGBA(uint8* rgba)
{
	const uint8* row;
	status_t status = FetchRow(&row);
	if (status != B_OK)
		return status;
	uint32 width = Width();
	for (uint32 x = 0; x < width; x++, rgba += 4) {
		switch (fHeader.colors) {
		case kColorRGB32:
		case kColorRGBA32: {
			const uint8* pixel = row + size_t(x) * 4;
			rgba[0] = pixel[2];
			rgba[1] = pixel[1];
			rgba[2] = pixel[0];
			rgba[3] = fHeader.colors == kColorRGBA32 ? pixel[3] : 255;
			break;
		}
		case kColorRGB24: {
			const uint8* pixel = row + size_t(x) * 3;
			rgba[0] = pixel[2];
			rgba[1] = pixel[1];
			rgba[2] = pixel[0];
			rgba[3] = 255;
			break;
		}
		// Only kColorGray8 gets here, since Begin turns away indexed and unknown colours.
		default:
			rgba[0] = rgba[1] = rgba[2] = row[x];
			rgba[3] = 255;
			break;
		}
	}
	return B_OK;
}

status_t BitmapReader::Rewind()
{
	fNextRow = 0;
	if (fDirect != nullptr)
		return B_OK;
	int64 position = fStream.Seek(fDataStart, SEEK_SET);
	return position < 0 ? status_t(position) : B_OK;
}

status_t BitmapReader::ScanAlpha()
{
	fHasAlpha = false;
	if (fHeader.colors != kColorRGBA32)
		return B_OK;
	status_t status = Rewind();
	// The scan stops at the first alpha byte other than 255, so a fully opaque RGBA32 image ends
	// up without alpha.
	for (uint32 y = 0; status == B_OK && y < Height() && !fHasAlpha; y++) {
		const uint8* row;
		status = FetchRow(&row);
		for (uint32 x = 0; status == B_OK && x < Width(); x++) {
			if (row[size_t(x) * 4 + 3] != 255) {
				fHasAlpha = true;
				break;
			}
		}
	}
	if (status != B_OK)
		return status;
	return Rewind();
}

void RGBAToBGRA(const uint8* rgba, uint8* bgra, uint32 width)
{
	for (uint32 x = 0; x < width; x++, rgba += 4, bgra += 4) {
		// Saving red before the first write lets the conversion run in place, with both pointers
		// on the same row.
		uint8 red = rgba[0];
		bgra[0] = rgba[2];
		bgra[1] = rgba[1];
		bgra[2] = red;
		bgra[3] = rgba[3];
	}
}

} // namespace Translators
