// Finding and opening the faces for printed text.
#include "PdfFonts.h"

#include <mutex>

#include "FontLibraries.h"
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
		return Font::LoadFreeType() && Font::FreeType().Init_FreeType(&made) == 0 ? made : nullptr;
	}();
	return library;
}

void CloseFace(void* data)
{
	std::lock_guard<std::mutex> locker(sLibraryLock);
	Font::FreeType().Done_Face(static_cast<FT_Face>(data));
}

FT_Face OpenMatch(FT_Library library, FcConfig* config, const std::string& family,
                  const std::string& style)
{
	FcPattern* pattern = Font::Fontconfig().PatternCreate();
	Font::Fontconfig().PatternAddString(pattern, FC_FAMILY,
	                                    reinterpret_cast<const FcChar8*>(family.c_str()));
	if (!style.empty())
		Font::Fontconfig().PatternAddString(pattern, FC_STYLE,
		                                    reinterpret_cast<const FcChar8*>(style.c_str()));
	Font::Fontconfig().ConfigSubstitute(config, pattern, FcMatchPattern);
	Font::Fontconfig().DefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* match = Font::Fontconfig().FontMatch(config, pattern, &result);
	Font::Fontconfig().PatternDestroy(pattern);
	FT_Face face = nullptr;
	FcChar8* file = nullptr;
	int index = 0;
	if (match != nullptr &&
	    Font::Fontconfig().PatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
		Font::Fontconfig().PatternGetInteger(match, FC_INDEX, 0, &index);
		std::lock_guard<std::mutex> locker(sLibraryLock);
		if (Font::FreeType().New_Face(library, reinterpret_cast<const char*>(file), index, &face) !=
		    0)
			face = nullptr;
	}
	if (match != nullptr)
		Font::Fontconfig().PatternDestroy(match);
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
		Font::Fontconfig().ConfigDestroy(fConfig);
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
		fConfig = Font::LoadFontconfig() ? Font::Fontconfig().InitLoadConfigAndFonts() : nullptr;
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
