// A translator add-on for the image view's tests. It reads small text files
// "VPAG <pages> <colour space>" and gives a 3 x 2 bitmap in that colour
// space whose pixels are numbered 1 to 6 row by row (every byte of a pixel
// holds its number times 16; a B_GRAY1 row alternates its bits). It reports
// the pages as written, and refuses to identify a page beyond them, so the
// tests control the page count and which page a file has. It also claims to
// write bitmaps as "image/x-vistel-broken", but gives up half-way, for the
// tests of a save that fails.
#include "TranslatorCommon.h"

#include <cstdio>
#include <cstring>

namespace {

const vistel_format kFormats[] = {
        {'VPAG', B_TRANSLATOR_BITMAP, 0.5f, 1.0f, "image/x-vistel-paged", "Paged test image"},
        {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.1f, 0.1f, "image/x-be-bitmap", "Bitmap"},
};

const vistel_format kBrokenFormats[] = {
        {'VBRK', B_TRANSLATOR_BITMAP, 0.1f, 0.1f, "image/x-vistel-broken", "Broken test image"},
};

bool IsBitmapStream(vistel_stream* source)
{
	uint8 magic[4];
	return Translators::Peek(source, magic, 4) == 4 && magic[0] == 'b' && magic[1] == 'i' &&
	       magic[2] == 't' && magic[3] == 's';
}

struct Header
{
	int pages = 0;
	unsigned colors = Translators::kColorRGB32;
};

bool ReadHeader(vistel_stream* source, Header* header)
{
	char text[64] = {};
	int64 size = Translators::Peek(source, text, sizeof(text) - 1);
	if (size < 4 || std::memcmp(text, "VPAG", 4) != 0)
		return false;
	return std::sscanf(text + 4, "%d %x", &header->pages, &header->colors) == 2;
}

int BytesPerPixel(unsigned colors)
{
	switch (colors) {
	case 0x0001: // 1 bit
		return 0;
	case 0x0002: // grey
	case 0x0004: // palette
		return 1;
	case 0x0005: // 16-bit
	case 0x1005:
	case 0x0010: // 15-bit
	case 0x2010:
	case 0x1010:
	case 0x3010:
		return 2;
	case 0x0003: // 24-bit
	case 0x1003:
		return 3;
	default:
		return 4;
	}
}

int32_t Identify(vistel_stream* source, uint32_t, const char*, vistel_extension* extension,
                 vistel_identity* identity, uint32_t wantedType)
{
	if (IsBitmapStream(source)) {
		if (wantedType != 0 && wantedType != 'VBRK')
			return B_NO_TRANSLATOR;
		Translators::FillIdentity(identity, kFormats[1]);
		return B_OK;
	}
	Header header;
	if (!ReadHeader(source, &header) || (wantedType != 0 && wantedType != B_TRANSLATOR_BITMAP))
		return B_NO_TRANSLATOR;
	if (extension != nullptr && extension->documentIndex > header.pages && header.pages >= 1)
		return B_NO_TRANSLATOR;
	Translators::FillIdentity(identity, kFormats[0]);
	return B_OK;
}

int32_t Translate(vistel_stream* source, const vistel_identity*, vistel_extension* extension,
                  uint32_t, vistel_stream* destination)
{
	if (IsBitmapStream(source)) {
		// Half a file, then failure.
		Translators::Stream out(destination);
		out.WriteAll("VBRK partial", 12);
		return B_ERROR;
	}
	Header header;
	if (!ReadHeader(source, &header))
		return B_NO_TRANSLATOR;
	// Written by hand, since the shared writer takes no 1-bit images.
	const int bpp = BytesPerPixel(header.colors);
	Translators::BitmapHeader bitmap;
	bitmap.right = 2;
	bitmap.bottom = 1;
	bitmap.rowBytes = 4 * ((3 * (bpp == 0 ? 1 : 8 * bpp) + 31) / 32);
	bitmap.colors = header.colors;
	bitmap.dataSize = bitmap.rowBytes * 2;
	uint8 encoded[Translators::kBitmapHeaderSize];
	Translators::EncodeHeader(bitmap, encoded);
	Translators::Stream out(destination);
	status_t status = out.WriteAll(encoded, sizeof(encoded));
	for (uint32 y = 0; y < 2 && status == B_OK; y++) {
		uint8 row[16] = {};
		if (bpp == 0)
			row[0] = y == 0 ? 0xa0 : 0x40;
		for (uint32 x = 0; bpp > 0 && x < 3; x++)
			std::memset(row + x * bpp, int((y * 3 + x + 1) * 16), size_t(bpp));
		status = out.WriteAll(row, bitmap.rowBytes);
	}
	extension->documentCount = header.pages;
	return status;
}

const vistel_translator kTranslator = {
        VISTEL_TRANSLATOR_ABI_VERSION,
        "Paged test images",
        "A translator for the view's tests.",
        100,
        kFormats,
        2,
        kBrokenFormats,
        1,
        Identify,
        Translate,
};

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
