// BFont: family, style and size resolved through the shared font engine.
#include "Font.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "FontEngine.h"
#include "FontFace.h"
#include "String.h"
#include "Utf8.h"

namespace {

// Describes a font by family, style, size and face bits, and turns the names into a real face
// through the shared engine only when one is needed. Constructors just record names, while
// SetFamilyAndStyle accepts only names the engine can find and remembers the face it got.
// Measuring goes through FontFace, and without a face the widths and heights are zero. Truncation
// is built on the same width measurement.
void CopyName(char* target, const char* source)
{
	// Longer names are cut to B_FONT_FAMILY_LENGTH bytes, the result is always terminated, and
	// null becomes an empty name.
	std::snprintf(target, B_FONT_FAMILY_LENGTH + 1, "%s", source != nullptr ? source : "");
}

// Only the bold and italic bits matter here; a face with neither is "Book".
const char* StyleForFace(uint16 face)
{
	bool bold = (face & B_BOLD_FACE) != 0;
	bool italic = (face & B_ITALIC_FACE) != 0;
	if (bold && italic)
		return "Bold Oblique";
	if (bold)
		return "Bold";
	if (italic)
		return "Oblique";
	return "Book";
}

// Looks for words inside the style name, with case: "Bold Oblique" sets both bits, and a name with
// none of the words counts as regular.
uint16 FaceForStyle(const char* style)
{
	std::string_view name(style);
	uint16 face = 0;
	if (name.find("Bold") != std::string_view::npos)
		face |= B_BOLD_FACE;
	if (name.find("Italic") != std::string_view::npos ||
	    name.find("Oblique") != std::string_view::npos)
		face |= B_ITALIC_FACE;
	return face != 0 ? face : static_cast<uint16>(B_REGULAR_FACE);
}

// Byte offsets where each character of text starts, and the text's length.
std::vector<size_t> CharacterStarts(std::string_view text)
{
	std::vector<size_t> starts;
	size_t position = 0;
	while (position < text.size()) {
		starts.push_back(position);
		Font::DecodeNext(text, position);
	}
	// The extra entry at the end lets callers cut at starts[count] without a special case: "aé"
	// gives 0, 1, 3.
	starts.push_back(text.size());
	return starts;
}

} // namespace

// The desktop faces. They hold names only, so nothing is opened before
// something measures or draws; a function-local static makes their
// construction order safe for the globals below.
struct FontDefaults
{
	BFont plain{Font::kPlainFamily, Font::kPlainStyle, Font::kPlainSize};
	BFont bold{Font::kBoldFamily, Font::kBoldStyle, Font::kBoldSize};
	BFont fixed{Font::kFixedFamily, Font::kFixedStyle, Font::kFixedSize};

	static FontDefaults& Get()
	{
		static FontDefaults fonts;
		return fonts;
	}
};

const BFont* be_plain_font = &FontDefaults::Get().plain;
const BFont* be_bold_font = &FontDefaults::Get().bold;
const BFont* be_fixed_font = &FontDefaults::Get().fixed;

BFont::BFont(const char* family, const char* style, float size)
    : fSize(size), fFace(FaceForStyle(style))
{
	CopyName(fFamily, family);
	CopyName(fStyle, style);
}

BFont::BFont() : fSize(Font::kPlainSize), fFace(B_REGULAR_FACE)
{
	CopyName(fFamily, Font::kPlainFamily);
	CopyName(fStyle, Font::kPlainStyle);
}

// Starts from the plain font, which is what a null pointer leaves in place.
BFont::BFont(const BFont* font) : BFont()
{
	if (font != nullptr)
		*this = *font;
}

bool BFont::operator==(const BFont& other) const
{
	return std::strcmp(fFamily, other.fFamily) == 0 && std::strcmp(fStyle, other.fStyle) == 0 &&
	       fSize == other.fSize && fFace == other.fFace;
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	// A null family keeps the current one, but a null style means "Book", not the current style.
	const char* newFamily = family != nullptr ? family : fFamily;
	const char* newStyle = style != nullptr ? style : "Book";
	std::shared_ptr<Font::Face> face = Font::Engine::Shared().FindFace(newFamily, newStyle);
	// Nothing has been changed yet, so a failed lookup leaves the font as it was.
	if (face == nullptr)
		return B_NAME_NOT_FOUND;
	// The arguments may point into this object's own buffers, as when SetFace passes fFamily.
	// Copying first keeps CopyName from reading and writing the same memory.
	std::string familyCopy(newFamily);
	std::string styleCopy(newStyle);
	CopyName(fFamily, familyCopy.c_str());
	CopyName(fStyle, styleCopy.c_str());
	fFace = FaceForStyle(fStyle);
	fResolved = face.get();
	return B_OK;
}

status_t BFont::SetFamilyAndFace(const char* family, uint16 face)
{
	return SetFamilyAndStyle(family, StyleForFace(face));
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != nullptr)
		CopyName(*family, fFamily);
	if (style != nullptr)
		CopyName(*style, fStyle);
}

void BFont::SetSize(float size)
{
	// Sizes outside the range are ignored without notice and the old size stays; the comparisons
	// also reject NaN.
	if (size > 0 && size <= 1000)
		fSize = size;
}

void BFont::SetFace(uint16 face)
{
	// SetFamilyAndStyle has just derived fFace from the style name, which knows only bold and
	// italic. Setting it again keeps the other bits the caller asked for.
	if (SetFamilyAndStyle(fFamily, StyleForFace(face)) == B_OK)
		fFace = face;
}

Font::Face* BFont::FontFace() const
{
	if (fResolved != nullptr)
		return fResolved;
	// Fonts built from names alone are looked up on each call, since this const method does not
	// store the result.
	return Font::Engine::Shared().FindFace(fFamily, fStyle).get();
}

bool BFont::IsFixed() const
{
	Font::Face* face = FontFace();
	return face != nullptr && face->IsFixedWidth();
}

float BFont::StringWidth(const char* string) const
{
	return string != nullptr ? StringWidth(string, static_cast<int32>(std::strlen(string))) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
	Font::Face* face = FontFace();
	if (face == nullptr || string == nullptr || length <= 0)
		return 0;
	// The length is an upper limit: "ab" with a length of 10 measures two bytes and reads nothing
	// past the terminator.
	size_t size = strnlen(string, static_cast<size_t>(length));
	return face->StringWidth(std::string_view(string, size), fSize);
}

void BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[], int32 numStrings,
                            float widthArray[]) const
{
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	Font::Face* face = FontFace();
	if (face == nullptr) {
		*height = {0, 0, 0};
		return;
	}
	Font::Metrics metrics = face->GetMetrics(fSize);
	*height = {metrics.ascent, metrics.descent, metrics.leading};
}

void BFont::TruncateString(BString* string, uint32 mode, float width) const
{
	// A string that fits is left untouched, so no ellipsis is added without need.
	if (string == nullptr || StringWidth(string->String()) <= width)
		return;
	static constexpr const char* kEllipsis = "\xe2\x80\xa6";
	std::string text(string->String());
	std::vector<size_t> starts = CharacterStarts(text);
	size_t count = starts.size() - 1;
	// Keep as many characters as fit, from the front, the back or both ends.
	auto candidate = [&](size_t keep) {
		size_t head = 0;
		size_t tail = 0;
		if (mode == B_TRUNCATE_BEGINNING)
			tail = keep;
		else if (mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) {
			// The front gets the odd character: keeping 3 of "abcdef" in the middle mode has tail
			// 1 and head 2 and gives "ab…f". Cuts fall on character starts, so no UTF-8 sequence
			// is split.
			tail = keep / 2;
			head = keep - tail;
		} else
			head = keep;
		return text.substr(0, starts[head]) + kEllipsis + text.substr(starts[count - tail]);
	};
	std::string best = kEllipsis;
	// When not even the ellipsis fits, the fallback is an empty string.
	if (StringWidth(best.c_str()) > width)
		best.clear();
	// The whole text is known to be too wide, so keep stops at count - 1. The search ends at the
	// first attempt that does not fit and keeps the one before it, on the view that more
	// characters take more room.
	for (size_t keep = 1; keep < count; keep++) {
		std::string attempt = candidate(keep);
		if (StringWidth(attempt.c_str()) > width)
			break;
		best = attempt;
	}
	string->SetTo(best.c_str());
}

void BFont::PrintToStream() const
{
	std::printf("BFont: %s %s %.1f\n", fFamily, fStyle, fSize);
}

int32 count_font_families()
{
	return static_cast<int32>(Font::Engine::Shared().Families().size());
}

status_t get_font_family(int32 index, font_family* name, uint32* flags)
{
	// The list is fetched anew on each call, so an index is checked against the families present
	// now, not those that count_font_families saw earlier.
	std::vector<std::string> families = Font::Engine::Shared().Families();
	if (name == nullptr || index < 0 || index >= static_cast<int32>(families.size()))
		return B_BAD_VALUE;
	CopyName(*name, families[index].c_str());
	if (flags != nullptr)
		*flags = 0;
	return B_OK;
}
