// Opening FreeType and fontconfig on first use.
#include "FontLibraries.h"

#include <dlfcn.h>

#include "SharedLibrary.h"

namespace Font {

namespace {

// Fills two tables of function pointers from the FreeType and fontconfig shared libraries and
// hands them out by reference. Each Load function binds its table in a local static, so the work
// runs once and a failure is not retried. The accessors do not load anything themselves, so Load
// must have succeeded before a call goes through a table.
FreeTypeLibrary sFreeType;
FontconfigLibrary sFontconfig;

} // namespace

bool LoadFreeType()
{
	static const bool loaded = [] {
		Kernel::SharedLibrary library("libfreetype.so.6");
#define VISTEL_FREETYPE_BIND(name) library.Bind(&sFreeType.name, "FT_" #name);
		VISTEL_FREETYPE_FUNCTIONS(VISTEL_FREETYPE_BIND)
#undef VISTEL_FREETYPE_BIND
		return library.Complete();
	}();
	return loaded;
}

const FreeTypeLibrary& FreeType()
{
	return sFreeType;
}

bool LoadFontconfig()
{
	static const bool loaded = [] {
		Kernel::SharedLibrary library("libfontconfig.so.1");
#define VISTEL_FONTCONFIG_BIND(name) library.Bind(&sFontconfig.name, "Fc" #name);
		VISTEL_FONTCONFIG_FUNCTIONS(VISTEL_FONTCONFIG_BIND)
#undef VISTEL_FONTCONFIG_BIND
		return library.Complete();
	}();
	return loaded;
}

const FontconfigLibrary& Fontconfig()
{
	return sFontconfig;
}

std::string FontconfigFile()
{
	Dl_info info = {};
	// dladdr names the file that holds a given address, so any bound fontconfig function would
	// serve.
	if (!LoadFontconfig() ||
	    dladdr(reinterpret_cast<void*>(sFontconfig.PatternCreate), &info) == 0 ||
	    info.dli_fname == nullptr)
		return std::string();
	return info.dli_fname;
}

} // namespace Font
