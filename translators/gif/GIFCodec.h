// The GIF translator's reading half: giflib driven record by record, so that
// no frame costs more than its own line buffer and the canvas is the output.
#pragma once

#include "TranslatorCommon.h"

namespace GIFCodec {

// No more frames (pages) than this are counted or shown, and no more
// pictures than this are read; a file may hold more.
constexpr int32 kMaxFrames = 10000;
constexpr int32 kMaxPictures = 10000;
// Decoding stops with an error once the frames composed for one page have
// produced this many pixels (a hostile file can repeat huge frames).
constexpr uint64 kMaxDecodedPixels = uint64(1) << 30;

// Checks the signature and the logical screen (size against the pixel limit).
status_t Identify(vistel_stream* source, vistel_extension* extension);
// Composes the page extension->documentIndex asks for (frames as pages, with
// their disposal) and reports the page count.
status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination);

} // namespace GIFCodec
