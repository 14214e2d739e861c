// gdk-pixbuf's loader list, remembered between starts, so that the bridge can
// describe itself and sniff data without opening GdkPixbuf. A list is used
// only while nothing it rests on has changed: the codec library, the
// GdkPixbuf library it ran with, the loaders' module file, the dynamic
// linker's cache and the variables that choose among them.
#pragma once

#include "PixbufCodec.h"

namespace Translators {

class PixbufFormatStore
{
public:
	// An empty path remembers nothing.
	explicit PixbufFormatStore(std::string path);

	// $XDG_CACHE_HOME/vistel/pixbuf-formats, or below ~/.cache; empty when
	// there is no home.
	static std::string DefaultPath();

	// The remembered list, when it was made with the codec at codecPath and
	// still holds.
	bool Read(const std::string& codecPath, std::vector<PixbufFormat>* formats) const;
	// Remembers formats, listed by the codec at codecPath running with the
	// GdkPixbuf library at libraryPath. Written aside and renamed over the
	// old store, so a reader sees one or the other whole.
	void Write(const std::string& codecPath, const std::string& libraryPath,
	           const std::vector<PixbufFormat>& formats) const;

private:
	std::string fPath;
};

} // namespace Translators
