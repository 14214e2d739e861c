// The frame of a menu taller than the room it has: arrow areas at its top
// and bottom, and the menu between them, moved up and down.
#pragma once

#include "View.h"

class BMenu;

namespace Menus {

// Fills a menu window whose menu does not fit. The menu lies in a clipping
// view between the two arrow areas and scrolls by moving inside it; the
// arrow of an end that is reached is drawn dimmed. The tracker decides the
// offset and sends it (kMsgScrollMenu).
//
// Lives on the menu window's thread. Owns the clipping view; borrows the
// menu, which the window takes out again before it quits.
class MenuScroller : public BView
{
public:
	// The height of each arrow area.
	static constexpr float kArrowHeight = 14;

	MenuScroller(BRect frame, BMenu* menu);

	// Shows the menu from `offset` pixels below its top; `maxOffset` is
	// where its bottom shows.
	void SetOffset(float offset, float maxOffset);
	void Draw(BRect updateRect) override;

private:
	BRect ArrowFrame(bool top) const;
	void DrawArrow(bool top, bool enabled);

	BView* fClip;
	BMenu* fMenu;
	float fOffset = 0;
	float fMaxOffset = 0;
};

} // namespace Menus
