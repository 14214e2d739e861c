// Basic types of the translation kit: translator ids, the description of a
// format a translator reads or writes, what the roster reports about data it
// identified, the format groups and type codes, and the size limit every
// translator applies. Plain data only, so that add-ons can use it too.
#pragma once

#include "SupportDefs.h"

typedef int32 translator_id;

// One format a translator reads or writes.
struct translation_format
{
	uint32 type;      // four-character type code, e.g. B_PNG_FORMAT
	uint32 group;     // the family the format belongs to, e.g. B_TRANSLATOR_BITMAP
	float quality;    // 0..1: how faithfully the translator handles the format
	float capability; // 0..1: how much of the format the translator handles
	char MIME[251];
	char name[251]; // readable, e.g. "PNG image"
};

// What the roster learned about a source: the translator that accepts it and
// the format it found there.
struct translator_info
{
	uint32 type;
	translator_id translator;
	uint32 group;
	float quality;
	float capability;
	char name[251];
	char MIME[251];
};

#define B_TRANSLATION_MAKE_VERSION(major, minor, revision)                                         \
	(((major) << 8) | (((minor) << 4) & 0xf0) | ((revision)&0x0f))
#define B_TRANSLATION_MAJOR_VERSION(v) ((v) >> 8)
#define B_TRANSLATION_MINOR_VERSION(v) (((v) >> 4) & 0xf)
#define B_TRANSLATION_REVISION_VERSION(v) ((v)&0xf)

enum : uint32
{
	// "Any type": as a wanted type it means the translator's default output.
	B_TRANSLATOR_ANY_TYPE = 0,

	// Groups; each group's interchange format carries the same code.
	B_TRANSLATOR_BITMAP = 'bits',
	B_TRANSLATOR_TEXT = 'TEXT',

	// Image file formats.
	B_PNG_FORMAT = 'PNG ',
	B_JPEG_FORMAT = 'JPEG',
	B_GIF_FORMAT = 'GIF ',
	B_TIFF_FORMAT = 'TIFF',
	B_BMP_FORMAT = 'BMP ',
	B_WEBP_FORMAT = 'WEBP',
	B_ICO_FORMAT = 'ICO ',
	B_TGA_FORMAT = 'TGA ',
	B_PPM_FORMAT = 'PPM ',
	B_XPM_FORMAT = 'XPM ',
	B_XBM_FORMAT = 'XBM ',
	B_SVG_FORMAT = 'SVG ',
	B_HEIF_FORMAT = 'HEIF',
	B_AVIF_FORMAT = 'AVIF',
	B_JPEG2000_FORMAT = 'JP2 ',
	B_JXL_FORMAT = 'JXL ',
	B_QOI_FORMAT = 'QOI ',
};

// The MIME type of the bitmap interchange stream (see TranslatorFormats.h).
#define B_TRANSLATOR_BITMAP_MIME_TYPE "image/x-be-bitmap"
#define B_TRANSLATOR_BITMAP_NAME "Bitmap image"

// No translator accepts an image of more pixels than this (2^28, so
// 16384 x 16384 is the largest square). Translators refuse bigger ones from
// the header, before any pixel memory exists.
constexpr uint64 B_TRANSLATOR_MAX_PIXELS = uint64(1) << 28;
