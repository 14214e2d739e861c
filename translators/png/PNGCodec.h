// The two halves of the PNG translator: reading with libpng's ordinary API
// under strict limits, and writing.
#pragma once

#include "TranslatorCommon.h"

namespace PNGCodec {

// Checks the signature and IHDR (size against the pixel limit).
status_t Identify(vistel_stream* source, vistel_extension* extension);
status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination);
status_t Encode(Translators::BitmapReader& reader, vistel_stream* destination);

} // namespace PNGCodec
