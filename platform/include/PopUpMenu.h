// BPopUpMenu: a menu opened at a point of the screen, for a context menu.
#pragma once

#include "Menu.h"

// A menu that opens on its own at a screen point. Go runs it synchronously
// (returning the chosen item) or asynchronously (returning at once; the
// chosen item's message is sent later, and with auto-destruct the menu then
// deletes itself).
//
// Lives on whatever thread calls Go; while it shows it is attached to a
// pop-up window of its own. Owns its items.
class BPopUpMenu : public BMenu
{
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
	                    menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;

	// Opens the menu with its left-top at where (screen coordinates).
	// deliversMessage: the chosen item is invoked; openAnyway: also when the
	// mouse button is already up (the menu then waits for a click); async:
	// returns nullptr at once. Synchronously it returns the chosen item, or
	// nullptr. clickToOpen is kept for the API.
	BMenuItem* Go(BPoint where, bool deliversMessage = false, bool openAnyway = false,
	              bool async = false);
	BMenuItem* Go(BPoint where, bool deliversMessage, bool openAnyway, BRect clickToOpen,
	              bool async = false);

	void SetAsyncAutoDestruct(bool on) { fAutoDestruct = on; }
	bool AsyncAutoDestruct() const { return fAutoDestruct; }

private:
	bool fAutoDestruct = false;
};
