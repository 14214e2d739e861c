// The PNG translator's entry point: its formats and ratings.
#include "PNGCodec.h"
#include "TranslatorEntry.h"

namespace {

// Binds the PNG codec's functions and format ratings into one constant translator description,
// whose address the exported entry point returns.
const vistel_format kFormats[] = {
        {B_PNG_FORMAT, B_TRANSLATOR_BITMAP, 0.9f, 0.8f, "image/png", "PNG image"},
        {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, B_TRANSLATOR_BITMAP_MIME_TYPE,
         B_TRANSLATOR_BITMAP_NAME},
};

// The formats are picked by position, so PNG must stay first in kFormats and the bitmap second.
const Translators::Codec kCodec = {
        kFormats[0], kFormats[1], PNGCodec::Identify, PNGCodec::Decode, PNGCodec::Encode,
};

const vistel_translator kTranslator = Translators::MakeTranslator<kCodec>(
        "PNG images", "Reads and writes PNG images (libpng).", kFormats);

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
