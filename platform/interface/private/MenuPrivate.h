// Platform-internal access to menus for the tracker, the window's shortcut
// dispatch and tests.
#pragma once

#include "Menu.h"
#include "Messenger.h"
#include "ShortcutKey.h"
#include "Window.h"

class BMenuBar;

// A thin accessor over one menu; holds a borrowed pointer.
class BMenu::Private
{
public:
	explicit Private(BMenu* menu) : fMenu(menu) {}

	// Where an item without a target delivers: the window of the menu tree's
	// root (a bar's window, or the window a pop-up was opened from).
	static BMessenger RootWindowMessenger(BMenu* menu);
	// Handles the tracker's private messages to a menu; true when taken.
	static bool HandleTrackerMessage(BMenu* menu, BMessage* message);

	// True when item is in menu or one of its submenus.
	static bool Contains(BMenu* menu, BMenuItem* item);

	void LayoutItems() { fMenu->LayoutItems(); }
	int32 SelectedIndex() const { return fMenu->fSelected; }
	void SelectIndex(int32 index) { fMenu->SelectIndex(index); }
	bool IsTracking() const { return fMenu->fSession != nullptr; }
	Menus::Tracker* Session() const { return fMenu->fSession.get(); }
	void SetRootTarget(BMessenger target) { fMenu->fRootTarget = target; }
	void SetTracker(Menus::Tracker* tracker) { fMenu->fTracker = tracker; }
	void SetSession(std::shared_ptr<Menus::Tracker> session) { fMenu->fSession = session; }

private:
	BMenu* fMenu;
};

namespace Menus {

// True when the calling thread may draw into view now: it is attached and
// its window is locked by this thread. Menu state may change on the
// tracker's thread while the menu shows in another window; that window
// redraws from its own state.
inline bool CanInvalidate(const BView* view)
{
	return view->Window() != nullptr && view->Window()->IsLocked();
}

// The enabled item of menu or its submenus whose shortcut is key.
BMenuItem* FindShortcutItem(BMenu* menu, const Interface::ShortcutKey& key);
// Finds and invokes the shortcut's item of a window's key menu bar; true
// when a menu item (enabled or not) owns the shortcut, so the key is used up.
bool DispatchShortcut(BMenuBar* bar, const Interface::ShortcutKey& key);

} // namespace Menus
