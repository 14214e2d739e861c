// FreeType and fontconfig, opened on first use rather than at start: with
// their own libraries (expat, libpng, brotli, zlib) they cost every start
// about 1.5 ms before main, while most starts open one remembered face and
// never ask fontconfig. Their functions are called through these tables,
// named without the library's prefix: FreeType().New_Face(...) is
// FT_New_Face(...), Fontconfig().PatternCreate() is FcPatternCreate().
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#define VISTEL_FREETYPE_FUNCTIONS(F)                                                               \
	F(Done_Face)                                                                                   \
	F(Done_FreeType)                                                                               \
	F(Get_Char_Index)                                                                              \
	F(Init_FreeType)                                                                               \
	F(Load_Glyph)                                                                                  \
	F(New_Face)                                                                                    \
	F(Set_Char_Size)

#define VISTEL_FONTCONFIG_FUNCTIONS(F)                                                             \
	F(CharSetAddChar)                                                                              \
	F(CharSetCreate)                                                                               \
	F(CharSetDestroy)                                                                              \
	F(CharSetHasChar)                                                                              \
	F(ConfigDestroy)                                                                               \
	F(ConfigGetConfigDirs)                                                                         \
	F(ConfigGetConfigFiles)                                                                        \
	F(ConfigGetFontDirs)                                                                           \
	F(ConfigSubstitute)                                                                            \
	F(DefaultSubstitute)                                                                           \
	F(FontList)                                                                                    \
	F(FontMatch)                                                                                   \
	F(FontSetDestroy)                                                                              \
	F(InitLoadConfigAndFonts)                                                                      \
	F(ObjectSetBuild)                                                                              \
	F(ObjectSetDestroy)                                                                            \
	F(PatternAddBool)                                                                              \
	F(PatternAddCharSet)                                                                           \
	F(PatternAddInteger)                                                                           \
	F(PatternAddString)                                                                            \
	F(PatternCreate)                                                                               \
	F(PatternDestroy)                                                                              \
	F(PatternGetCharSet)                                                                           \
	F(PatternGetInteger)                                                                           \
	F(PatternGetString)                                                                            \
	F(StrListDone)                                                                                 \
	F(StrListNext)

namespace Font {

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define VISTEL_FREETYPE_MEMBER(name) decltype(&::FT_##name) name;
struct FreeTypeLibrary
{
	VISTEL_FREETYPE_FUNCTIONS(VISTEL_FREETYPE_MEMBER)
};
#undef VISTEL_FREETYPE_MEMBER

// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument names a member
#define VISTEL_FONTCONFIG_MEMBER(name) decltype(&::Fc##name) name;
struct FontconfigLibrary
{
	VISTEL_FONTCONFIG_FUNCTIONS(VISTEL_FONTCONFIG_MEMBER)
};
#undef VISTEL_FONTCONFIG_MEMBER

// Load opens the library once, from any thread; false when it or one of
// its functions is missing. FreeType() and Fontconfig() are for once Load
// succeeded.
bool LoadFreeType();
const FreeTypeLibrary& FreeType();
bool LoadFontconfig();
const FontconfigLibrary& Fontconfig();

// The file fontconfig was opened from, for once LoadFontconfig succeeded:
// its answers depend on it as on its configuration.
std::string FontconfigFile();

} // namespace Font
