// The faces text is printed in: the fontconfig match for a view's font
// family and style, opened with FreeType for cairo.
#pragma once

#include <map>
#include <string>
#include <utility>

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _FcConfig FcConfig;

namespace Printing {

// One per document, on its job's thread. Holds a reference to each face it
// opened (cairo may keep its own for longer); faces handed out are
// borrowed. The FreeType library under them is the process's one.
class PdfFonts
{
public:
	PdfFonts();
	~PdfFonts();
	PdfFonts(const PdfFonts&) = delete;
	PdfFonts& operator=(const PdfFonts&) = delete;

	// nullptr when no face can be found or opened.
	cairo_font_face_t* Face(const std::string& family, const std::string& style);

private:
	FcConfig* fConfig = nullptr;
	std::map<std::pair<std::string, std::string>, cairo_font_face_t*> fFaces;
};

} // namespace Printing
