// Finding and opening the faces for printed text.
#include "PdfFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

#include "PrintLibraries.h"

namespace Printing {

namespace {

// The FreeType face goes when cairo lets go of the font face, which may be
// long after the document (cairo keeps recent fonts), on any thread: the
// library is never closed, and opening and closing faces take its lock.
const cairo_user_data_key_t kFaceKey = {};

std::mutex sLibraryLock;

FT_Library Library()
{
	static FT_Library library = [] {
		FT_Library made = nullptr;
		return FT_Init_FreeType(&made) == 0 ? made : nullptr;
	}();
	return library;
}

void CloseFace(void* data)
{
	std::lock_guard<std::mutex> locker(sLibraryLock);
	FT_Done_Face(static_cast<FT_Face>(data));
}

FT_Face OpenMatch(FT_Library library, FcConfig* config, const std::string& family,
                  const std::string& style)
{
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
	if (!style.empty())
		FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
	FcConfigSubstitute(config, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = FcFontMatch(config, pattern, &result);
	FcPatternDestroy(pattern);
	FT_Face face = nullptr;
	FcChar8* file = nullptr;
	int index = 0;
	if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
		FcPatternGetInteger(match, FC_INDEX, 0, &index);
		std::lock_guard<std::mutex> locker(sLibraryLock);
		if (FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) != 0)
			face = nullptr;
	}
	if (match != nullptr)
		FcPatternDestroy(match);
	return face;
}

} // namespace

PdfFonts::PdfFonts() = default;

PdfFonts::~PdfFonts()
{
	for (auto& [key, face] : fFaces) {
		if (face != nullptr)
			Cairo().font_face_destroy(face);
	}
	if (fConfig != nullptr)
		FcConfigDestroy(fConfig);
}

cairo_font_face_t* PdfFonts::Face(const std::string& family, const std::string& style)
{
	auto key = std::make_pair(family, style);
	auto found = fFaces.find(key);
	if (found != fFaces.end())
		return found->second;
	cairo_font_face_t* result = nullptr;
	// A configuration of its own, loaded only for a document with text.
	if (fConfig == nullptr)
		fConfig = FcInitLoadConfigAndFonts();
	FT_Face face = Library() != nullptr && fConfig != nullptr
	                       ? OpenMatch(Library(), fConfig, family, style)
	                       : nullptr;
	if (face != nullptr) {
		result = Cairo().ft_font_face_create_for_ft_face(face, 0);
		if (Cairo().font_face_set_user_data(result, &kFaceKey, face, CloseFace) !=
		    CAIRO_STATUS_SUCCESS) {
			Cairo().font_face_destroy(result);
			CloseFace(face);
			result = nullptr;
		}
	}
	fFaces[key] = result;
	return result;
}

} // namespace Printing
