// The arrow areas and the clipping of a menu that scrolls.
#include "private/MenuScroller.h"

#include "Menu.h"
#include "private/ControlLook.h"

#include <cmath>

using namespace Controls;

namespace Menus {

namespace {

// Half the width and the height of an arrow.
constexpr float kArrowSize = 5;

} // namespace

// Builds the chain scroller, clip view, menu. The clip view leaves out kArrowHeight at the top and
// the bottom, so the menu can be moved inside it without drawing over the arrows.
MenuScroller::MenuScroller(BRect frame, BMenu* menu)
    : BView(frame, "menu_scroller", B_FOLLOW_NONE, B_WILL_DRAW), fMenu(menu)
{
	SetViewColor(Look::MenuBackground());
	BRect bounds = Bounds();
	fClip = new BView(BRect(0, kArrowHeight, bounds.right, bounds.bottom - kArrowHeight),
	                  "menu_clip", B_FOLLOW_NONE, 0);
	fClip->SetViewColor(Look::MenuBackground());
	AddChild(fClip);
	menu->MoveTo(0, 0);
	fClip->AddChild(menu);
}

void MenuScroller::SetOffset(float offset, float maxOffset)
{
	// Compares with the old values, so it must run before they are overwritten. With a maximum of
	// 100, going from 0 to 20 enables the top arrow and redraws both; going from 20 to 40 changes
	// neither arrow and redraws none.
	bool ends = (offset > 0) != (fOffset > 0) || (offset < maxOffset) != (fOffset < fMaxOffset);
	fOffset = offset;
	fMaxOffset = maxOffset;
	fMenu->MoveTo(0, -offset);
	if (ends && Window() != nullptr) {
		Invalidate(ArrowFrame(true));
		Invalidate(ArrowFrame(false));
	}
}

BRect MenuScroller::ArrowFrame(bool top) const
{
	BRect bounds = Bounds();
	// The edges are inclusive, hence the 1 taken off to make the area kArrowHeight lines high.
	if (top)
		return BRect(bounds.left, bounds.top, bounds.right, bounds.top + kArrowHeight - 1);
	return BRect(bounds.left, bounds.bottom - kArrowHeight + 1, bounds.right, bounds.bottom);
}

void MenuScroller::DrawArrow(bool top, bool enabled)
{
	BRect frame = ArrowFrame(top);
	float x = floorf((frame.left + frame.right) / 2);
	float y = floorf((frame.top + frame.bottom) / 2);
	// The triangle is centred on y: for y = 10 the top arrow has its tip at 7.5 and its base at
	// 12.5, and the bottom arrow the reverse.
	float tip = top ? y - kArrowSize / 2 : y + kArrowSize / 2;
	float base = top ? tip + kArrowSize : tip - kArrowSize;
	SetHighColor(enabled ? Look::Text() : Look::DisabledText());
	FillTriangle(BPoint(x, tip), BPoint(x - kArrowSize, base), BPoint(x + kArrowSize, base));
}

void MenuScroller::Draw(BRect updateRect)
{
	(void)updateRect;
	DrawArrow(true, fOffset > 0);
	DrawArrow(false, fOffset < fMaxOffset);
	SetHighColor(Look::Frame());
	StrokeRect(Bounds());
}

} // namespace Menus
