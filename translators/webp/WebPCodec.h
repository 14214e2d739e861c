// The two halves of the WebP translator: reading still images and
// animations (composed frame by frame into the output rows), and writing.
#pragma once

#include "TranslatorCommon.h"

namespace WebPCodec {

// No more frames than this are counted or shown.
constexpr int32 kMaxFrames = 10000;
// The whole file is held in memory while decoding; larger files are refused.
constexpr uint64 kMaxFileSize = uint64(1) << 30;
// libwebp decodes a lossless image into a whole ARGB copy of its own before
// it converts it, and an animation's blended frames into a buffer beside
// the canvas: such images may have half the platform's pixels, so that one
// decode never needs more memory than the largest image the platform allows.
constexpr uint64 kMaxLosslessPixels = B_TRANSLATOR_MAX_PIXELS / 2;
// The encoder's quality for lossy output.
constexpr float kQuality = 90;

// Checks the RIFF header and the image or canvas size against the limit.
status_t Identify(vistel_stream* source, vistel_extension* extension);
// Decodes the page extension->documentIndex asks for and reports the count.
status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination);
// Writes lossy WebP at kQuality, keeping an alpha channel that is used;
// pictures of at most 256 colours are written lossless.
status_t Encode(Translators::BitmapReader& reader, vistel_stream* destination);

} // namespace WebPCodec
