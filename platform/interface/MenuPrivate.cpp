// Platform-internal helpers of the menus: where target-less items deliver,
// the tracker's messages to menus, and the lookup of keyboard shortcuts.
#include "private/MenuPrivate.h"

#include "InterfaceDefs.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Window.h"
#include "private/MenuTracker.h"
#include "private/MenuWindow.h"

// Walks the menu tree in both directions: up the Supermenu() chain to the root for a delivery
// target, and down through submenus for an item, by pointer or by shortcut. It also turns the
// tracker's select message into a SelectIndex() call on the menu that received it. Both shortcut
// entry points share one depth-first search in which the first match decides, even when that item
// is disabled.
BMessenger BMenu::Private::RootWindowMessenger(BMenu* menu)
{
	if (menu == nullptr)
		return BMessenger();
	BMenu* root = menu;
	while (root->Supermenu() != nullptr)
		root = root->Supermenu();
	// A target set on the root, as StartPopUp() does with the caller, wins over the window the
	// root is in.
	if (root->fRootTarget.IsValid())
		return root->fRootTarget;
	BWindow* window = root->Window();
	// A MenuWindow lasts only while its menu is open, so it does not count as a delivery target.
	if (window != nullptr && dynamic_cast<Menus::MenuWindow*>(window) == nullptr)
		return BMessenger(window);
	return BMessenger();
}

bool BMenu::Private::HandleTrackerMessage(BMenu* menu, BMessage* message)
{
	if (message->what != Menus::kMsgSelectItem)
		return false;
	// A message without an index selects -1, the value the tracker sends for no selection.
	int32 index = -1;
	message->FindInt32("index", &index);
	menu->SelectIndex(index);
	return true;
}

bool BMenu::Private::Contains(BMenu* menu, BMenuItem* item)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* candidate = menu->ItemAt(i);
		// Only addresses are compared, so item itself is never dereferenced.
		if (candidate == item)
			return true;
		if (candidate->Submenu() != nullptr && Contains(candidate->Submenu(), item))
			return true;
	}
	return false;
}

namespace Menus {

namespace {

// Finds the item, enabled or not, that owns the shortcut.
BMenuItem* FindShortcutOwner(BMenu* menu, const Interface::ShortcutKey& key)
{
	if (menu == nullptr)
		return nullptr;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		uint32 itemModifiers = 0;
		char shortcut = item->Shortcut(&itemModifiers);
		if (key.Matches(static_cast<unsigned char>(shortcut), itemModifiers))
			return item;
		// Items without a submenu pass null down, which the check at the top of the function turns
		// into no match.
		if (BMenuItem* found = FindShortcutOwner(item->Submenu(), key))
			return found;
	}
	return nullptr;
}

} // namespace

BMenuItem* FindShortcutItem(BMenu* menu, const Interface::ShortcutKey& key)
{
	BMenuItem* item = FindShortcutOwner(menu, key);
	// A disabled owner gives null; the search does not go on to a later item with the same
	// shortcut.
	return item != nullptr && item->IsEnabled() ? item : nullptr;
}

bool DispatchShortcut(BMenuBar* bar, const Interface::ShortcutKey& key)
{
	BMenuItem* item = FindShortcutOwner(bar, key);
	if (item == nullptr)
		return false;
	// A disabled owner still uses up the key: nothing is invoked, but the caller gets true.
	if (item->IsEnabled())
		item->Invoke();
	return true;
}

} // namespace Menus
