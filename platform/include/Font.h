// BFont: a typeface at a size, how text is measured; be_plain_font,
// be_bold_font and be_fixed_font are the desktop's faces.
#pragma once

#include "SupportDefs.h"

class BString;

namespace Font {
class Face;
}

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Which parts of a font SetFont takes.
enum
{
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_FALSE_BOLD_WIDTH = 0x00000100,
	B_FONT_ALL = 0x000001ff,
};

// Face bits.
enum
{
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

enum
{
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3,
};

// How TruncateString shortens a string that is too wide.
enum
{
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3,
};

// A line's vertical extent in pixels: ascent above the baseline, descent
// below it, leading between lines.
struct font_height
{
	float ascent;
	float descent;
	float leading;
};

// Extra space DrawString may add (kept for the API; not applied).
struct escapement_delta
{
	float nonspace;
	float space;
};

// A font: family and style names (found through fontconfig, so a generic
// name such as "sans-serif" works), a size in pixels (a point is a pixel)
// and face bits. A plain value: copy it freely, from any thread. The face it
// stands for is looked up in the platform's shared font engine when it is
// measured or drawn; borrowed from that engine, which keeps every face it
// opened.
class BFont
{
public:
	BFont();
	BFont(const BFont& font) = default;
	explicit BFont(const BFont* font);
	BFont& operator=(const BFont& font) = default;
	bool operator==(const BFont& other) const;
	bool operator!=(const BFont& other) const { return !(*this == other); }

	// B_OK, or B_NAME_NOT_FOUND when nothing on the system matches (the
	// font is left unchanged).
	status_t SetFamilyAndStyle(const char* family, const char* style);
	// face: B_BOLD_FACE, B_ITALIC_FACE or B_REGULAR_FACE, keeping the family.
	status_t SetFamilyAndFace(const char* family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	void SetSize(float size);
	float Size() const { return fSize; }
	void SetFace(uint16 face);
	uint16 Face() const { return fFace; }
	void SetSpacing(uint8 spacing) { fSpacing = spacing; }
	uint8 Spacing() const { return fSpacing; }
	void SetShear(float) {}
	void SetRotation(float) {}
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }

	bool IsFixed() const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
	                     float widthArray[]) const;
	void GetHeight(font_height* height) const;
	// Shortens *string to fit width pixels with mode (B_TRUNCATE_END...),
	// putting an ellipsis where text was cut.
	void TruncateString(BString* string, uint32 mode, float width) const;

	// The face this font resolves to, null when no font can be opened.
	// Borrowed from the shared engine; valid for the process's life.
	Font::Face* FontFace() const;

	void PrintToStream() const;

private:
	friend struct FontDefaults;
	// Names only; the face is looked up when first measured or drawn.
	BFont(const char* family, const char* style, float size);

	font_family fFamily;
	font_style fStyle;
	float fSize;
	uint16 fFace;
	uint8 fSpacing = B_BITMAP_SPACING;
	uint32 fFlags = 0;
	Font::Face* fResolved = nullptr; // found when family or style change
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

int32 count_font_families();
status_t get_font_family(int32 index, font_family* name, uint32* flags = nullptr);
