// The GIF translator's entry point: its formats and ratings.
#include "GIFCodec.h"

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

int32_t Identify(vistel_stream* source, uint32_t, const char*, vistel_extension* extension,
		vistel_identity* identity, uint32_t wantedType)
{
	return Translators::IdentifyCodec(kCodec, source, extension, identity, wantedType);
}

int32_t Translate(vistel_stream* source, const vistel_identity*, vistel_extension* extension,
		uint32_t wantedType, vistel_stream* destination)
{
	return Translators::TranslateCodec(kCodec, source, extension, wantedType, destination);
}

const vistel_translator kTranslator = {
	VISTEL_TRANSLATOR_ABI_VERSION, "GIF images", "Reads GIF images and animations (giflib).",
	B_TRANSLATION_MAKE_VERSION(1, 0, 0), kFormats, 1, kFormats + 1, 1, Identify, Translate,
};

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
