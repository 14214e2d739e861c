// Decoding and encoding through GdkPixbuf's loaders and savers, for the
// translators that wrap them (BMP, and the bridge to every other installed
// loader). The work is done by the codec library, opened on first use. Kept
// apart from TranslatorCommon so other add-ons need none of it.
#pragma once

#include "PixbufCodec.h"

namespace Translators {

// Where the codec library is: beside the add-on's folder, or, for a program
// the translator is linked into, below the program's. Empty when missing.
std::string PixbufCodecPath();

// The codec, opened the first time it is asked for; nullptr when it cannot be
// opened (then nothing decodes through it).
const PixbufCodec* OpenPixbufCodec();

// Decodes source with the named gdk-pixbuf loader ("bmp", "ico", ...) into a
// bitmap stream, B_RGBA32 when the image has alpha, else B_RGB32. An image
// above the pixel limit is refused when the loader reports its size, before
// it allocates the pixels.
// fixHeader, when given, may check and correct the first bytes (up to
// 64 KiB) of a source of totalSize bytes (negative when unknown) before the
// loader sees them; an error from it ends the decoding.
status_t DecodeWithPixbufLoader(const char* loaderName, vistel_stream* source,
                                vistel_stream* destination, HeaderFixer fixHeader = nullptr);

// Encodes the bitmap with the named gdk-pixbuf saver ("bmp", "ico", ...).
status_t EncodeWithPixbufSaver(const char* saverName, BitmapReader& reader,
                               vistel_stream* destination);

} // namespace Translators
