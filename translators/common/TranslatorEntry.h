// The entry description of a one-format translator, built from its codec,
// so that each add-on's entry file holds only its tables.
#pragma once

#include "TranslatorCommon.h"

namespace Translators {

template <const Codec& kCodec>
int32_t IdentifyEntry(vistel_stream* source, uint32_t, const char*, vistel_extension* extension,
                      vistel_identity* identity, uint32_t wantedType)
{
	return IdentifyCodec(kCodec, source, extension, identity, wantedType);
}

template <const Codec& kCodec>
int32_t TranslateEntry(vistel_stream* source, const vistel_identity*, vistel_extension* extension,
                       uint32_t wantedType, vistel_stream* destination)
{
	return TranslateCodec(kCodec, source, extension, wantedType, destination);
}

// The description of the translator of kCodec. formats are the native format
// and the bitmap stream, in that order, as kCodec names them: a translator
// that encodes reads and writes both, one that does not reads the native
// format and writes bitmaps.
template <const Codec& kCodec>
vistel_translator MakeTranslator(const char* name, const char* info,
                                 const vistel_format (&formats)[2],
                                 int32_t version = B_TRANSLATION_MAKE_VERSION(1, 0, 0))
{
	const bool writes = kCodec.encode != nullptr;
	return {VISTEL_TRANSLATOR_ABI_VERSION,
	        name,
	        info,
	        version,
	        formats,
	        writes ? 2 : 1,
	        writes ? formats : formats + 1,
	        writes ? 2 : 1,
	        IdentifyEntry<kCodec>,
	        TranslateEntry<kCodec>};
}

} // namespace Translators
