// A translator add-on for the image view's tests. It reads small text files
// "VPAG <pages> <colour space>" and gives a 3 x 2 bitmap in that colour
// space whose pixels are numbered 1 to 6 row by row (every byte of a pixel
// holds its number times 16; a B_GRAY1 row alternates its bits). It reports
// the pages as written, and refuses to identify a page beyond them, so the
// tests control the page count and which page a file has.
#include "TranslatorCommon.h"

#include <cstdio>
#include <cstring>

namespace {

const vistel_format kFormats[] = {
        {'VPAG', B_TRANSLATOR_BITMAP, 0.5f, 1.0f, "image/x-vistel-paged", "Paged test image"},
};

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
	case Translators::kColorGray8:
	case Translators::kColorCMAP8:
		return 1;
	case Translators::kColorRGB24:
		return 3;
	case Translators::kColorGray1:
		return 0;
	default:
		return 4;
	}
}

int32_t Identify(vistel_stream* source, uint32_t, const char*, vistel_extension* extension,
                 vistel_identity* identity, uint32_t wantedType)
{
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
        1,
        nullptr,
        0,
        Identify,
        Translate,
};

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
