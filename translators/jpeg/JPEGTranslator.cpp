// The JPEG translator's entry point: its formats and ratings.
#include "JPEGCodec.h"
#include "TranslatorEntry.h"

namespace {

// Registers the JPEG codec: the two formats serve both as the codec's pair and as the list handed
// to MakeTranslator, and the exported entry function returns the resulting constant descriptor.
// Encode is supplied, so the codec works in both directions.
const vistel_format kFormats[] = {
        {B_JPEG_FORMAT, B_TRANSLATOR_BITMAP, 0.9f, 0.8f, "image/jpeg", "JPEG image"},
        {B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, B_TRANSLATOR_BITMAP_MIME_TYPE,
         B_TRANSLATOR_BITMAP_NAME},
};

const Translators::Codec kCodec = {
        kFormats[0], kFormats[1], JPEGCodec::Identify, JPEGCodec::Decode, JPEGCodec::Encode,
};

const vistel_translator kTranslator = Translators::MakeTranslator<kCodec>(
        "JPEG images",
        "Reads and writes JPEG images (libjpeg-turbo); applies the EXIF orientation.", kFormats);

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
