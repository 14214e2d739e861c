// BMenuBar: the row of menus at the top of a window.
#pragma once

#include "Menu.h"

// The menu bar of a window: a menu laid out in a row (or a column) whose
// items open their submenus when pressed, and whose items' shortcuts the
// window turns into invocations. With resize-to-fit on, a row bar keeps its
// width and takes the height its items need.
//
// Lives on its window's thread. Owns its items (through BMenu); borrows the
// view that had the focus while its menus are open.
class BMenuBar : public BMenu
{
public:
	BMenuBar(BRect frame, const char* name,
	         uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
	         menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float newWidth, float newHeight) override;

	// Opens the menu of the item at index as if it had been clicked, with
	// its first item selected (keyboard navigation starts here).
	void StartMenuBar(int32 menuIndex, bool sticky = true, bool showMenu = true,
	                  BRect* specialRect = nullptr);

private:
	void StartTracking(int32 index, bool pressed);
	void TrackingEnded(BMessage* message);
	void ForwardMouse(uint32 what, BPoint where);

	BView* fSavedFocus = nullptr;
};
