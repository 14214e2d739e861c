// The two halves of the TIFF translator: reading any directory libtiff's
// RGBA interface understands, and writing deflate-compressed RGB(A).
#pragma once

#include "TranslatorCommon.h"

namespace TiffCodec {

// No more directories than this are counted or shown.
constexpr int32 kMaxPages = 10000;
// The largest block libtiff may allocate at once.
constexpr uint64 kMaxAllocationBytes = uint64(256) << 20;
// The largest decoded strip or tile accepted where libtiff's RGBA interface
// buffers one whole (pages read line by line need no such buffer).
constexpr uint64 kMaxBlockBytes = uint64(64) << 20;

// Checks the header and the first directory's size against the limit.
status_t Identify(vistel_stream* source, vistel_extension* extension);
// Decodes the directory extension->documentIndex asks for (1 = first) and
// reports the number of directories.
status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination);
// Writes one directory of 8-bit RGB, or RGBA when the alpha channel is used.
status_t Encode(Translators::BitmapReader& reader, vistel_stream* destination);

} // namespace TiffCodec
