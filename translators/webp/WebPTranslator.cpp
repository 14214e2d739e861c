// The WebP translator's entry point: its formats and ratings.
#include "WebPCodec.h"

namespace {

const vistel_format kFormats[] = {
	{B_WEBP_FORMAT, B_TRANSLATOR_BITMAP, 0.8f, 0.8f, "image/webp", "WebP image"},
	{B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP, 0.4f, 0.6f, B_TRANSLATOR_BITMAP_MIME_TYPE,
		B_TRANSLATOR_BITMAP_NAME},
};

const Translators::Codec kCodec = {
	kFormats[0], kFormats[1], WebPCodec::Identify, WebPCodec::Decode, WebPCodec::Encode,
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
	VISTEL_TRANSLATOR_ABI_VERSION, "WebP images",
	"Reads still and animated WebP images and writes lossy WebP (libwebp).",
	B_TRANSLATION_MAKE_VERSION(1, 0, 0), kFormats, 2, kFormats, 2, Identify, Translate,
};

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
