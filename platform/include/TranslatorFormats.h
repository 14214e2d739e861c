// The bitmap interchange stream that every image translator reads and writes
// (group and type B_TRANSLATOR_BITMAP, MIME "image/x-be-bitmap"), and the
// format codes of the translation kit (from TranslationDefs.h).
//
// Layout of the stream, every field big-endian, 32 bytes of header:
//
//   offset  size  field
//        0     4  magic       B_TRANSLATOR_BITMAP ('bits')
//        4    16  bounds      left, top, right, bottom as IEEE-754 floats;
//                             left = top = 0, right = width - 1,
//                             bottom = height - 1 (whole numbers)
//       20     4  rowBytes    bytes per row, at least width x bytes per pixel
//       24     4  colors      color_space of the rows (B_RGB32, B_RGBA32, ...)
//       28     4  dataSize    rowBytes x height
//       32        the rows, top to bottom, dataSize bytes
//
// B_RGB32 and B_RGBA32 rows hold four bytes a pixel in the order blue, green,
// red, alpha (straight alpha; B_RGB32's alpha byte is 255 and not used).
// Readers check every field (sizes, row bytes, data size against width,
// height and B_TRANSLATOR_MAX_PIXELS) before they allocate anything.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"
#include "TranslationDefs.h"

// The header as the API presents it; in the stream every field is big-endian.
struct TranslatorBitmap
{
	uint32 magic;
	BRect bounds;
	uint32 rowBytes;
	color_space colors;
	uint32 dataSize;
};

// Size of TranslatorBitmap in the stream.
constexpr size_t B_TRANSLATOR_BITMAP_HEADER_SIZE = 32;
