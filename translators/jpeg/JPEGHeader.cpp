// Header work of the JPEG translator that needs no decoder: finding the frame
// size by walking the markers, and reading the EXIF orientation.
#include "JPEGCodec.h"

#include <cstring>

using Translators::Stream;

namespace JPEGCodec {

namespace {

// Enough to pass the APP segments of ordinary photographs.
constexpr int kMarkerLimit = 1024;

bool IsFrameMarker(int marker)
{
	return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool HasNoLength(int marker)
{
	return (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01;
}

// Reads the next marker code, skipping fill bytes; -1 at the end.
int NextMarker(Stream& stream)
{
	uint8 byte = 0;
	if (stream.ReadExact(&byte, 1) != B_OK || byte != 0xff)
		return -1;
	while (byte == 0xff) {
		if (stream.ReadExact(&byte, 1) != B_OK)
			return -1;
	}
	return byte;
}

class ExifReader
{
public:
	ExifReader(const uint8* data, size_t size) : fData(data), fSize(size) {}

	bool SetOrder()
	{
		if (fSize < 8)
			return false;
		if (memcmp(fData, "II*\0", 4) == 0)
			fLittle = true;
		else if (memcmp(fData, "MM\0*", 4) == 0)
			fLittle = false;
		else
			return false;
		return true;
	}

	bool Get16(size_t offset, uint32* value) const
	{
		if (offset > fSize || fSize - offset < 2)
			return false;
		const uint8* p = fData + offset;
		*value = fLittle ? (p[0] | (p[1] << 8)) : ((p[0] << 8) | p[1]);
		return true;
	}

	bool Get32(size_t offset, uint32* value) const
	{
		uint32 first, second;
		if (!Get16(offset, &first) || !Get16(offset + 2, &second))
			return false;
		*value = fLittle ? (first | (second << 16)) : ((first << 16) | second);
		return true;
	}

private:
	const uint8* fData;
	size_t fSize;
	bool fLittle = false;
};

} // namespace

status_t Identify(vistel_stream* source, vistel_extension*)
{
	Stream stream(source);
	uint8 start[3];
	if (stream.ReadExact(start, sizeof(start)) != B_OK || start[0] != 0xff || start[1] != 0xd8 ||
	    start[2] != 0xff)
		return B_NO_TRANSLATOR;
	if (stream.Seek(2, SEEK_SET) < 0)
		return B_IO_ERROR;
	for (int count = 0; count < kMarkerLimit; count++) {
		int marker = NextMarker(stream);
		if (marker < 0 || marker == 0xd9 || marker == 0xda)
			return B_BAD_DATA;
		if (HasNoLength(marker))
			continue;
		uint8 length[2];
		if (stream.ReadExact(length, 2) != B_OK)
			return B_BAD_DATA;
		int segment = (length[0] << 8) | length[1];
		if (segment < 2)
			return B_BAD_DATA;
		if (IsFrameMarker(marker)) {
			uint8 frame[5];
			if (segment < 8 || stream.ReadExact(frame, sizeof(frame)) != B_OK)
				return B_BAD_DATA;
			uint32 height = (frame[1] << 8) | frame[2];
			uint32 width = (frame[3] << 8) | frame[4];
			return Translators::CheckImageSize(width, height);
		}
		if (stream.Seek(segment - 2, SEEK_CUR) < 0)
			return B_BAD_DATA;
	}
	return B_BAD_DATA;
}

int OrientationFromExif(const uint8* data, size_t size)
{
	static const uint8 kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
	if (size < sizeof(kExifId) || memcmp(data, kExifId, sizeof(kExifId)) != 0)
		return 1;
	ExifReader tiff(data + sizeof(kExifId), size - sizeof(kExifId));
	uint32 ifdOffset, entries;
	if (!tiff.SetOrder() || !tiff.Get32(4, &ifdOffset) || !tiff.Get16(ifdOffset, &entries))
		return 1;
	// Only IFD0 is read, entry by entry while they lie inside the segment,
	// so neither a looping chain nor an inflated count can run away.
	for (uint32 index = 0; index < entries; index++) {
		size_t entry = size_t(ifdOffset) + 2 + size_t(index) * 12;
		uint32 tag, type, count, value;
		if (!tiff.Get16(entry, &tag) || !tiff.Get16(entry + 2, &type) ||
		    !tiff.Get32(entry + 4, &count) || !tiff.Get16(entry + 8, &value))
			return 1;
		if (tag != 0x0112)
			continue;
		if (type != 3 || count != 1 || value < 1 || value > 8)
			return 1;
		return int(value);
	}
	return 1;
}

} // namespace JPEGCodec
