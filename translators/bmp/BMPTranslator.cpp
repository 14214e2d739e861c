// The BMP translator: reads the header itself only to identify the file and
// refuse oversized images; GdkPixbuf's BMP loader and saver do the pixels.
#include "PixbufSupport.h"
#include "TranslatorEntry.h"

#include <cstring>

using Translators::Stream;

namespace {

const vistel_format kFormats[] = {
        {B_BMP_FORMAT, B_TRANSLATOR_BITMAP, 0.7f, 0.7f, "image/bmp", "BMP image"},
        {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, B_TRANSLATOR_BITMAP_MIME_TYPE,
         B_TRANSLATOR_BITMAP_NAME},
};

uint32 GetLittle32(const uint8* in)
{
	return uint32(in[0]) | (uint32(in[1]) << 8) | (uint32(in[2]) << 16) | (uint32(in[3]) << 24);
}

uint32 GetLittle16(const uint8* in)
{
	return uint32(in[0]) | (uint32(in[1]) << 8);
}

// The file header and the start of the info header: signature, header size
// and the dimensions (16-bit in OS/2 1.x headers, signed 32-bit otherwise,
// a negative height meaning top-down rows).
status_t IdentifyBMP(vistel_stream* source, vistel_extension*)
{
	uint8 header[26];
	int64 count = Stream(source).Read(header, sizeof(header));
	if (count < 2 || header[0] != 'B' || header[1] != 'M')
		return B_NO_TRANSLATOR;
	if (count < int64(sizeof(header)))
		return B_BAD_DATA;
	uint32 infoSize = GetLittle32(header + 14);
	uint64 width, height;
	if (infoSize == 12) {
		width = GetLittle16(header + 18);
		height = GetLittle16(header + 20);
	} else if (infoSize >= 16 && infoSize <= 256) {
		int64 signedWidth = int32(GetLittle32(header + 18));
		int64 signedHeight = int32(GetLittle32(header + 22));
		if (signedWidth <= 0)
			return B_BAD_DATA;
		width = uint64(signedWidth);
		height = uint64(signedHeight < 0 ? -signedHeight : signedHeight);
	} else {
		return B_BAD_DATA;
	}
	return Translators::CheckImageSize(width, height);
}

void PutLittle32(uint8* out, uint32 value)
{
	for (int i = 0; i < 4; i++)
		out[i] = uint8(value >> (8 * i));
}

// GdkPixbuf's BMP loader sizes its buffers from the pixel data offset and
// from biClrUsed unchecked (a few bytes can make it ask for gigabytes):
// refuse an offset past the end of the file, clamp the palette count to what
// the bit depth can index, and drop it where there is no palette to index.
status_t CheckHeader(uint8* data, size_t size, int64 totalSize)
{
	if (size < 14)
		return B_BAD_DATA;
	uint32 dataOffset = GetLittle32(data + 10);
	if (totalSize >= 0 && int64(dataOffset) > totalSize)
		return B_BAD_DATA;
	if (size < 50 || GetLittle32(data + 14) < 40)
		return B_OK;
	uint32 bitCount = GetLittle16(data + 28);
	uint32 colorsUsed = GetLittle32(data + 46);
	uint32 limit = bitCount >= 1 && bitCount <= 8 ? (1u << bitCount) : 0;
	if (colorsUsed > limit)
		PutLittle32(data + 46, limit);
	return B_OK;
}

status_t DecodeBMP(vistel_stream* source, vistel_extension*, vistel_stream* destination)
{
	return Translators::DecodeWithPixbufLoader("bmp", source, destination, CheckHeader);
}

status_t EncodeBMP(Translators::BitmapReader& reader, vistel_stream* destination)
{
	return Translators::EncodeWithPixbufSaver("bmp", reader, destination);
}

const Translators::Codec kCodec = {kFormats[0], kFormats[1], IdentifyBMP, DecodeBMP, EncodeBMP};

const vistel_translator kTranslator = Translators::MakeTranslator<kCodec>(
        "BMP images", "Reads and writes BMP images (GdkPixbuf).", kFormats);

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
