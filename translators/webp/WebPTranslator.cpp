// The WebP translator's entry point: its formats and ratings.
#include "TranslatorEntry.h"
#include "WebPCodec.h"

namespace {

// One constant record answers every call of the exported entry, and the codec takes its two
// formats by position from kFormats, row 0 being WebP and row 1 the bitmap, so the order of the
// rows matters.
const vistel_format kFormats[] = {
        {B_WEBP_FORMAT, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/webp", "WebP image"},
        {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, B_TRANSLATOR_BITMAP_MIME_TYPE,
         B_TRANSLATOR_BITMAP_NAME},
};

const Translators::Codec kCodec = {
        kFormats[0], kFormats[1], WebPCodec::Identify, WebPCodec::Decode, WebPCodec::Encode,
};

const vistel_translator kTranslator = Translators::MakeTranslator<kCodec>(
        "WebP images", "Reads still and animated WebP images and writes lossy WebP (libwebp).",
        kFormats);

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
