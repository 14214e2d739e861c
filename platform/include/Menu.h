// BMenu: a list of menu items drawn as a column or a row, with radio mode,
// lookup by command and label, and keyboard and mouse tracking.
#pragma once

#include <memory>
#include <vector>

#include "Messenger.h"
#include "View.h"

class BMenuItem;
class BMessage;

enum menu_layout
{
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
	B_ITEMS_IN_MATRIX,
};

namespace Menus {
class Tracker;
class MenuWindow;
} // namespace Menus

// A menu. It is a view: a menu bar lives in a window's view tree, and an
// open menu is attached to a pop-up window of its own while it shows. Items
// are laid out when they change (a column: one item a row, as wide as the
// widest; a row: side by side, the height of the tallest).
//
// Lives on the thread of the window it is attached to (for a closed menu,
// its owner's). Owns its items (and through them their submenus); borrows its
// super item.
class BMenu : public BView
{
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	BMenu(const char* name, float width, float height);
	~BMenu() override;

	// Takes ownership of item. False when it belongs to another menu.
	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	// Takes ownership of submenu, through a new item named after it.
	bool AddItem(BMenu* submenu);
	bool AddItem(BMenu* submenu, int32 index);
	bool AddSeparatorItem();
	// Gives the item back to the caller (caller owns the result).
	bool RemoveItem(BMenuItem* item);
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItem(BMenu* submenu);
	// Removes count items from index on; deletes them when deleteItems.
	bool RemoveItems(int32 index, int32 count, bool deleteItems = false);

	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 CountItems() const { return int32(fItems.size()); }
	int32 IndexOf(BMenuItem* item) const;
	int32 IndexOf(BMenu* submenu) const;
	// Searches this menu and its submenus, depth first.
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindMarked() const;
	int32 FindMarkedIndex() const;

	// Every item's target, submenus excluded (their items keep theirs).
	virtual status_t SetTargetForItems(BHandler* target);
	virtual status_t SetTargetForItems(BMessenger messenger);

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	// In radio mode choosing an item marks it and unmarks the others.
	virtual void SetRadioMode(bool on);
	bool IsRadioMode() const { return fRadioMode; }
	// The super item's label follows the marked item (implies radio mode).
	virtual void SetLabelFromMarked(bool on);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	void SetTriggersEnabled(bool enabled) { fTriggersEnabled = enabled; }
	bool AreTriggersEnabled() const { return fTriggersEnabled; }

	BMenuItem* Superitem() const { return fSuperitem; }
	BMenu* Supermenu() const;
	menu_layout Layout() const { return fLayout; }

	void Draw(BRect updateRect) override;
	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	// Platform-internal access for the tracker and tests; see MenuPrivate.h.
	class Private;

protected:
	BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
	      bool resizeToFit);

	// Lays out the items again and, with resize-to-fit, resizes the view.
	void InvalidateLayout();
	void LayoutItems();
	bool ResizesToFit() const { return fResizeToFit; }
	// The item at point (view coordinates), or nullptr.
	BMenuItem* ItemAtPoint(BPoint point) const;
	// The selected item (highlighted while tracking), or nullptr.
	BMenuItem* SelectedItem() const;
	// The session that shows this menu now, or nullptr.
	Menus::Tracker* CurrentTracker() const { return fTracker; }

private:
	friend class BMenuItem;
	friend class Private;
	friend class Menus::Tracker;
	friend class Menus::MenuWindow;

	BRect ComputeFrames(std::vector<BRect>* frames) const;
	void ItemMarked(BMenuItem* item);
	void SetSuperitem(BMenuItem* item) { fSuperitem = item; }
	void SelectIndex(int32 index);

	std::vector<BMenuItem*> fItems;
	BMenuItem* fSuperitem = nullptr;
	menu_layout fLayout;
	float fFixedWidth = 0;
	float fFixedHeight = 0;
	int32 fSelected = -1;
	bool fResizeToFit = true;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	bool fTriggersEnabled = true;
	bool fEnabled = true;
	Menus::Tracker* fTracker = nullptr;       // set while a session shows this menu
	std::shared_ptr<Menus::Tracker> fSession; // the session rooted here
	BMessenger fRootTarget;                   // where target-less items of a pop-up go
};
