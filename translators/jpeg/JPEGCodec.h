// The parts of the JPEG translator: header walking (size and EXIF
// orientation, without libjpeg), decoding and encoding with libjpeg-turbo.
#pragma once

#include <cstddef>

#include "TranslatorCommon.h"

namespace JPEGCodec {

// Walks the markers up to the frame header: B_NO_TRANSLATOR when the data is
// not JPEG, an error when its size is over the pixel limit or unreadable.
status_t Identify(vistel_stream* source, vistel_extension* extension);
status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination);
// Writes baseline JPEG at quality 90 (alpha is dropped).
status_t Encode(Translators::BitmapReader& reader, vistel_stream* destination);

// The EXIF Orientation (1 to 8) of an APP1 segment's data, or 1 when it has
// none, is out of range or is malformed. Every read is bounded by size.
int OrientationFromExif(const uint8* data, size_t size);

} // namespace JPEGCodec
