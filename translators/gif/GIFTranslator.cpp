// The GIF translator's entry point: its formats and ratings.
#include "GIFCodec.h"
#include "TranslatorEntry.h"

namespace {

const vistel_format kFormats[] = {
        {B_GIF_FORMAT, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/gif", "GIF image"},
        {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, B_TRANSLATOR_BITMAP_MIME_TYPE,
         B_TRANSLATOR_BITMAP_NAME},
};

// GIF is read only: no encoder.
const Translators::Codec kCodec = {
        kFormats[0], kFormats[1], GIFCodec::Identify, GIFCodec::Decode, nullptr,
};

const vistel_translator kTranslator = Translators::MakeTranslator<kCodec>(
        "GIF images", "Reads GIF images and animations (giflib).", kFormats);

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
