// The TIFF translator's entry point: its formats and ratings.
#include "TIFFCodec.h"
#include "TranslatorEntry.h"

namespace {

// Order matters: kCodec below takes entry 0 as the TIFF format and entry 1 as the bitmap format.
const vistel_format kFormats[] = {
        {B_TIFF_FORMAT, B_TRANSLATOR_BITMAP, 0.8f, 0.7f, "image/tiff", "TIFF image"},
        {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, B_TRANSLATOR_BITMAP_MIME_TYPE,
         B_TRANSLATOR_BITMAP_NAME},
};

const Translators::Codec kCodec = {
        kFormats[0], kFormats[1], TiffCodec::Identify, TiffCodec::Decode, TiffCodec::Encode,
};

// The codec is a template argument, so kCodec needs static storage.
const vistel_translator kTranslator = Translators::MakeTranslator<kCodec>(
        "TIFF images", "Reads multi-page TIFF images and writes deflate-compressed TIFF (libtiff).",
        kFormats);

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	// Points at a static object, which the caller must not free.
	return &kTranslator;
}
