// The one flat look of the platform's controls: colours taken from the
// desktop's named colours and the shapes every control draws.
#include "private/ControlLook.h"

#include "Font.h"
#include "InterfaceDefs.h"
#include "View.h"

#include <cmath>

namespace Controls {
namespace Look {

// Draws the parts of controls with colours worked out anew on each call from the desktop's named
// colours, so nothing here holds a colour that could go stale. The drawing functions take their
// state as plain flags and leave the view's high colour changed. Pen size and drawing mode are put
// back to 1 and B_OP_COPY where they were altered, not to what the caller had set.
rgb_color Panel()
{
	return ui_color(B_PANEL_BACKGROUND_COLOR);
}

rgb_color MenuBackground()
{
	return ui_color(B_MENU_BACKGROUND_COLOR);
}

rgb_color Text()
{
	return ui_color(B_PANEL_TEXT_COLOR);
}

rgb_color DisabledText()
{
	// 160 of 255 parts are panel colour: a text channel of 0 on a panel channel of 216 gives (216
	// * 160 + 127) / 255 = 136.
	return Mix(Text(), Panel(), 160);
}

rgb_color Highlight()
{
	return ui_color(B_MENU_SELECTED_BACKGROUND_COLOR);
}

rgb_color HighlightText()
{
	return ui_color(B_MENU_SELECTED_ITEM_TEXT_COLOR);
}

rgb_color Frame()
{
	return tint_color(Panel(), B_DARKEN_3_TINT);
}

rgb_color Light()
{
	return tint_color(Panel(), B_LIGHTEN_2_TINT);
}

rgb_color Shadow()
{
	return tint_color(Panel(), B_DARKEN_2_TINT);
}

rgb_color FieldBackground()
{
	return ui_color(B_DOCUMENT_BACKGROUND_COLOR);
}

// An amount of 0 gives a and 255 gives b; alpha comes from a alone.
rgb_color Mix(rgb_color a, rgb_color b, uint8 amountOfB)
{
	auto mix = [amountOfB](uint8 x, uint8 y) {
		// The products are computed as int, so they cannot overflow a byte, and the 127 rounds to
		// the nearest value instead of down.
		return uint8((x * (255 - amountOfB) + y * amountOfB + 127) / 255);
	};
	return make_color(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue), a.alpha);
}

float CentredBaseline(BView* view, BRect frame)
{
	font_height metrics;
	view->GetFontHeight(&metrics);
	// Ascent and descent are rounded up separately so the baseline falls on a whole pixel. With a
	// frame of 23 rows from 0, ascent 9.3 and descent 2.4, the text takes 10 + 3 rows, its top is
	// 5 and the baseline is 5 + 10 - 1 = 14.
	float textHeight = ceilf(metrics.ascent) + ceilf(metrics.descent);
	float top = floorf(frame.top + (frame.Height() + 1 - textHeight) / 2);
	return top + ceilf(metrics.ascent) - 1;
}

void DrawLabel(BView* view, const char* text, float x, BRect frame, rgb_color color)
{
	if (text == nullptr || text[0] == 0)
		return;
	view->SetHighColor(color);
	// In this mode only the glyphs are painted, so the face drawn beneath stays visible around
	// them.
	view->SetDrawingMode(B_OP_OVER);
	view->DrawString(text, BPoint(x, CentredBaseline(view, frame)));
	view->SetDrawingMode(B_OP_COPY);
}

void DrawButton(BView* view, BRect frame, bool pressed, bool isDefault, bool enabled, bool focused)
{
	rgb_color face =
	        pressed ? tint_color(Panel(), B_DARKEN_2_TINT) : tint_color(Panel(), B_LIGHTEN_1_TINT);
	// Disabled wins over pressed.
	if (!enabled)
		face = Panel();
	BRect rect = frame;
	// The default ring takes the outermost pixel of the frame and the button moves in by one, so
	// the caller's rect need not grow.
	if (isDefault) {
		view->SetHighColor(Text());
		view->StrokeRect(rect);
		rect.InsetBy(1, 1);
	}
	// The fill covers the edge pixels too, so the border has to be stroked after it.
	view->SetHighColor(face);
	view->FillRect(rect);
	view->SetHighColor(enabled ? Frame() : Shadow());
	view->StrokeRect(rect);
	if (focused && enabled) {
		rect.InsetBy(2, 2);
		DrawFocusLine(view, rect);
	}
}

void DrawRadio(BView* view, BRect box, bool on, bool enabled, bool focused)
{
	view->SetHighColor(enabled ? FieldBackground() : Panel());
	view->FillEllipse(box);
	view->SetHighColor(focused ? Highlight() : (enabled ? Frame() : Shadow()));
	view->StrokeEllipse(box);
	if (on) {
		BRect dot = box;
		dot.InsetBy(3, 3);
		view->SetHighColor(enabled ? Text() : DisabledText());
		view->FillEllipse(dot);
	}
}

void DrawField(BView* view, BRect frame, bool enabled, bool focused)
{
	view->SetHighColor(enabled ? FieldBackground() : Panel());
	view->FillRect(frame);
	view->SetHighColor(focused ? Highlight() : Frame());
	view->StrokeRect(frame);
}

void DrawArrow(BView* view, BRect box, int32 direction, rgb_color color)
{
	// Centre and size are whole numbers: a box from 0 to 14 has its centre at 7 and size
	// floor(3.5) + 1 = 4, so the arrow is 4 deep and reaches 4 to either side.
	float cx = floorf((box.left + box.right) / 2);
	float cy = floorf((box.top + box.bottom) / 2);
	float size = floorf(std::min(box.Width(), box.Height()) / 4) + 1;
	view->SetHighColor(color);
	// The tip points left for 0, right for 1, up for 2 and down for any other value.
	switch (direction) {
	case 0:
		view->FillTriangle(BPoint(cx - size / 2, cy), BPoint(cx + size / 2, cy - size),
		                   BPoint(cx + size / 2, cy + size));
		break;
	case 1:
		view->FillTriangle(BPoint(cx + size / 2, cy), BPoint(cx - size / 2, cy - size),
		                   BPoint(cx - size / 2, cy + size));
		break;
	case 2:
		view->FillTriangle(BPoint(cx, cy - size / 2), BPoint(cx - size, cy + size / 2),
		                   BPoint(cx + size, cy + size / 2));
		break;
	default:
		view->FillTriangle(BPoint(cx, cy + size / 2), BPoint(cx - size, cy - size / 2),
		                   BPoint(cx + size, cy - size / 2));
		break;
	}
}

void DrawCheckMark(BView* view, BRect box, rgb_color color)
{
	float cy = floorf((box.top + box.bottom) / 2);
	// The mark has a fixed size, from 1 to 9 pixels right of the box's left edge and 3 above and
	// below its middle; only its position follows the box.
	float x = box.left + 1;
	view->SetHighColor(color);
	view->SetPenSize(2);
	view->StrokeLine(BPoint(x, cy), BPoint(x + 3, cy + 3));
	view->StrokeLine(BPoint(x + 3, cy + 3), BPoint(x + 8, cy - 3));
	view->SetPenSize(1);
}

void DrawScrollArrowButton(BView* view, BRect box, int32 direction, bool pressed, bool enabled)
{
	view->SetHighColor(pressed ? Shadow() : tint_color(Panel(), B_LIGHTEN_1_TINT));
	view->FillRect(box);
	view->SetHighColor(Frame());
	view->StrokeRect(box);
	DrawArrow(view, box, direction, enabled ? Text() : DisabledText());
}

void DrawScrollThumb(BView* view, BRect box, bool enabled)
{
	view->SetHighColor(enabled ? tint_color(Panel(), B_LIGHTEN_1_TINT) : Panel());
	view->FillRect(box);
	view->SetHighColor(Frame());
	view->StrokeRect(box);
}

void DrawFocusLine(BView* view, BRect frame)
{
	view->SetHighColor(Highlight());
	view->StrokeRect(frame);
}

} // namespace Look
} // namespace Controls
