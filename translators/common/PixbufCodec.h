// The GdkPixbuf half of the translators that wrap its loaders, kept in a
// library of its own (translator-support/pixbuf_codec.so). GdkPixbuf brings
// GIO, GObject and a dozen more libraries with it, which cost a start
// several milliseconds; the translators open this library only when they
// decode, encode or list formats, not when the roster loads them.
#pragma once

#include "TranslatorCommon.h"

#include <string>
#include <vector>

namespace Translators {

// One of a loader's signature patterns, as gdk-pixbuf scores them.
struct PixbufPattern
{
	std::string prefix;
	std::string mask;
	bool masked = false; // false: every byte must match
	int relevance = 0;

	bool operator==(const PixbufPattern&) const = default;
};

// What the bridge needs of one installed loader.
struct PixbufFormat
{
	std::string name;
	std::string MIME; // the first MIME type, empty when it has none
	bool writable = false;
	bool disabled = false;
	std::vector<PixbufPattern> signature;

	bool operator==(const PixbufFormat&) const = default;
};

typedef status_t (*HeaderFixer)(uint8* data, size_t size, int64 totalSize);

struct PixbufCodec
{
	status_t (*decode)(const char* loaderName, vistel_stream* source, vistel_stream* destination,
	                   HeaderFixer fixHeader);
	status_t (*encode)(const char* saverName, BitmapReader& reader, vistel_stream* destination);
	// Every loader gdk-pixbuf knows, in its order.
	void (*listFormats)(std::vector<PixbufFormat>* formats);
	// The GdkPixbuf library file this codec runs with.
	const char* (*libraryPath)();
};

} // namespace Translators

#define VISTEL_PIXBUF_CODEC_ENTRY "vistel_pixbuf_codec"
extern "C" typedef const Translators::PixbufCodec* (*vistel_pixbuf_codec_func)();
