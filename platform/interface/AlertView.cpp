// The content view of a BAlert: icon, wrapped text and answering keys.
#include "private/AlertView.h"

#include "Button.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "private/ControlLook.h"

#include <cmath>

namespace Controls {

namespace {

// Draws an alert's icon and text and turns key presses into answers. BAlert's layout code calls
// WrapText first: it fills the list of lines and returns the height from which the window is
// sized. Draw later prints those stored lines without wrapping again, so a new text or width needs
// another WrapText call. KeyDown hands a matching key to the alert's Answer as a button index.
constexpr float kMargin = 12;
// BAlert::Build has its own margin of 12 and a literal 32 for the icon's bottom edge, so a change
// here must be made there too.
constexpr float kIconSize = 32;

} // namespace

AlertView::AlertView(BRect frame, BAlert* alert, alert_type type, const char* text)
    : BView(frame, "alert_view", B_FOLLOW_ALL, B_WILL_DRAW), fAlert(alert), fType(type),
      fText(text != nullptr ? text : "")
{
	SetViewColor(Look::Panel());
	SetLowColor(Look::Panel());
	SetFont(be_plain_font);
}

float AlertView::TextLeft() const
{
	// With an icon the text starts at 12 + 32 + 12 = 56, otherwise at 12.
	return fType != B_EMPTY_ALERT ? kMargin + kIconSize + kMargin : kMargin;
}

// Breaks each paragraph into lines no wider than width, at spaces where it
// can (a single word wider than the line stays whole).
float AlertView::WrapText(float width)
{
	fLines.clear();
	size_t start = 0;
	// The comparison includes the end of the text, so an empty text still gives one empty line,
	// and "a\n" gives "a" and an empty line.
	while (start <= fText.size()) {
		size_t end = fText.find('\n', start);
		std::string paragraph = fText.substr(start, end == std::string::npos ? end : end - start);
		std::string line;
		size_t position = 0;
		while (position <= paragraph.size()) {
			size_t space = paragraph.find(' ', position);
			std::string word = paragraph.substr(
			        position, space == std::string::npos ? std::string::npos : space - position);
			std::string candidate = line.empty() ? word : line + " " + word;
			// An empty line accepts any word unmeasured, which is what lets an overlong word
			// through and keeps an empty line from being pushed ahead of it.
			if (!line.empty() && StringWidth(candidate.c_str()) > width) {
				fLines.push_back(line);
				line = word;
			} else {
				line = candidate;
			}
			if (space == std::string::npos)
				break;
			position = space + 1;
		}
		fLines.push_back(line);
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	font_height metrics;
	GetFontHeight(&metrics);
	// Draw must round the line height the same way, or the lines drift away from the height
	// returned here.
	float lineHeight = ceilf(metrics.ascent + metrics.descent + metrics.leading);
	return lineHeight * float(fLines.size());
}

void AlertView::Draw(BRect)
{
	if (fType != B_EMPTY_ALERT)
		DrawIcon(BRect(kMargin, kMargin, kMargin + kIconSize - 1, kMargin + kIconSize - 1));
	font_height metrics;
	GetFontHeight(&metrics);
	float lineHeight = ceilf(metrics.ascent + metrics.descent + metrics.leading);
	float baseline = kMargin + ceilf(metrics.ascent);
	SetHighColor(Look::Text());
	SetDrawingMode(B_OP_OVER);
	for (const std::string& line : fLines) {
		DrawString(line.c_str(), BPoint(TextLeft(), baseline));
		baseline += lineHeight;
	}
	SetDrawingMode(B_OP_COPY);
}

void AlertView::DrawIcon(BRect box)
{
	rgb_color fill;
	const char* glyph = "!";
	switch (fType) {
	case B_INFO_ALERT:
		fill = make_color(0x3b, 0x6e, 0xc8);
		glyph = "i";
		break;
	case B_IDEA_ALERT:
		fill = make_color(0xf0, 0xc0, 0x30);
		glyph = "?";
		break;
	case B_WARNING_ALERT:
		fill = make_color(0xf0, 0xb0, 0x20);
		break;
	// Types not named above get the red disc with "!". B_EMPTY_ALERT does not get this far,
	// because Draw skips the icon for it.
	default:
		fill = make_color(0xc8, 0x32, 0x32);
		break;
	}
	SetHighColor(fill);
	if (fType == B_WARNING_ALERT) {
		FillTriangle(BPoint((box.left + box.right) / 2, box.top), box.LeftBottom(),
		             box.RightBottom());
	} else {
		FillEllipse(box);
	}
	BFont font(be_bold_font);
	font.SetSize(20);
	// Draw measures its own text after this returns, so the bold 20-point font must be undone by
	// PopState.
	PushState();
	SetFont(&font);
	float width = StringWidth(glyph);
	font_height metrics;
	GetFontHeight(&metrics);
	rgb_color ink = fType == B_WARNING_ALERT || fType == B_IDEA_ALERT ? Look::Text()
	                                                                  : make_color(255, 255, 255);
	SetHighColor(ink);
	SetDrawingMode(B_OP_OVER);
	// Centres the glyph's ascent and descent in the box, then moves it 2 down. With box.top 12,
	// height 31, ascent 18 and descent 5 this is 12 + 44 / 2 + 2 = 36.
	float baseline = floorf(box.top + (box.Height() + metrics.ascent - metrics.descent) / 2) + 2;
	DrawString(glyph, BPoint(floorf((box.left + box.right - width) / 2) + 1, baseline));
	PopState();
}

void AlertView::KeyDown(const char* bytes, int32 numBytes)
{
	int32 count = fAlert->CountButtons();
	if (numBytes == 1) {
		for (int32 i = 0; i < count; i++) {
			// A shortcut of 0 means none is set. Shortcuts are tried before Enter and Escape, so a
			// button may claim either key.
			if (fAlert->Shortcut(i) != 0 && fAlert->Shortcut(i) == bytes[0]) {
				// Answer quits the alert, so return at once without touching it again.
				fAlert->Answer(i);
				return;
			}
		}
		// Enter picks the last button, the one Build makes the default; Escape below picks the
		// first. With a single button both answer 0.
		if (bytes[0] == B_ENTER && count > 0) {
			fAlert->Answer(count - 1);
			return;
		}
		if (bytes[0] == B_ESCAPE && count > 0) {
			fAlert->Answer(0);
			return;
		}
	}
	BView::KeyDown(bytes, numBytes);
}

} // namespace Controls
