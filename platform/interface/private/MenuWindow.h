// The pop-up window an open menu shows in.
#pragma once

#include <memory>

#include "Window.h"

class BMenu;

namespace Menus {

class MenuScroller;
class Tracker;

// A pop-up surface without decorations that never takes the focus. It
// shows one menu and forwards the pointer, which it grabs while it is the
// top menu, the wheel and its pulses (which scroll a menu that does not
// fit while the pointer rests on an arrow) to the session's tracker.
//
// Lives on its own thread. Borrows the menu it shows (detaching it before
// it quits, so the menu's owner keeps it); shares the tracker.
class MenuWindow : public BWindow
{
public:
	// A menu that does not fit the frame scrolls: maxScroll is how far
	// (0 when it fits).
	MenuWindow(BRect frame, std::shared_ptr<Tracker> tracker, BMenu* menu, BWindow* parent,
	           float maxScroll = 0);
	~MenuWindow() override;

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	// Grabs or releases the pointer for the session; B_OK when done.
	status_t GrabPointer(bool grab);

private:
	std::shared_ptr<Tracker> fTracker;
	BMenu* fMenu;
	MenuScroller* fScroller = nullptr; // while the menu scrolls
};

} // namespace Menus
