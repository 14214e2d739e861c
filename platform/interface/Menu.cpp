// BMenu: the item list, lookups through submenus, radio mode, layout and
// drawing. Tracking lives in MenuTracker.cpp.
#include "Menu.h"

#include "MenuItem.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/MenuPrivate.h"
#include "private/MenuTracker.h"

#include <algorithm>
#include <cstring>

using namespace Controls;

// Keeps an ordered list of owned items and links it into a tree: an item points to its menu and
// its submenu, and a submenu points back to its super item. Lookups walk down through the
// submenus, while IsEnabled climbs through the super items. Adding and removing items keep these
// links in step and invalidate the layout. Marks and enabled states pass between menu and item, so
// both classes must change together.
BMenu::BMenu(const char* name, menu_layout layout)
    : BView(BRect(0, 0, 10, 10), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fLayout(layout)
{
	SetViewColor(Look::MenuBackground());
	SetFont(be_plain_font);
}

BMenu::BMenu(const char* name, float width, float height)
    : BView(BRect(0, 0, width, height), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
      fLayout(B_ITEMS_IN_MATRIX), fFixedWidth(width), fFixedHeight(height)
{
	SetViewColor(Look::MenuBackground());
	SetFont(be_plain_font);
}

BMenu::BMenu(BRect frame, const char* name, uint32 resizingMode, uint32 flags, menu_layout layout,
             bool resizeToFit)
    : BView(frame, name, resizingMode, flags), fLayout(layout), fResizeToFit(resizeToFit)
{
	SetViewColor(Look::MenuBackground());
	SetFont(be_plain_font);
}

BMenu::~BMenu()
{
	// The tracker hears of the deletion first, while the items still exist.
	if (fTracker != nullptr)
		fTracker->MenuDeleted(this);
	std::vector<BMenuItem*> items;
	// The list is emptied and each item's menu cleared before the delete, because an item's
	// destructor otherwise calls RemoveItem on its menu and would change the vector during this
	// loop.
	items.swap(fItems);
	for (BMenuItem* item : items) {
		item->SetMenu(nullptr);
		delete item;
	}
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item belongs to one menu at a time, so it must be removed from its old menu first. An
	// index equal to CountItems() is valid and appends.
	if (item == nullptr || item->Menu() != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->SetMenu(this);
	if (item->Submenu() != nullptr)
		item->Submenu()->SetSuperitem(item);
	// An item may arrive already marked; in radio mode this clears the mark of the others.
	if (item->IsMarked())
		ItemMarked(item);
	InvalidateLayout();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	return AddItem(submenu, CountItems());
}

bool BMenu::AddItem(BMenu* submenu, int32 index)
{
	if (submenu == nullptr || submenu->Superitem() != nullptr)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item, index)) {
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem());
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	if (found == fItems.end())
		return false;
	if (fSelected >= 0 && fItems[fSelected] == item)
		fSelected = -1;
	fItems.erase(found);
	item->SetMenu(nullptr);
	item->Select(false);
	InvalidateLayout();
	return true;
}

// Ownership passes to the caller, who must delete the returned item or add it to a menu again.
BMenuItem* BMenu::RemoveItem(int32 index)
{
	BMenuItem* item = ItemAt(index);
	if (item != nullptr)
		RemoveItem(item);
	return item;
}

bool BMenu::RemoveItem(BMenu* submenu)
{
	int32 index = IndexOf(submenu);
	if (index < 0)
		return false;
	delete RemoveItem(index);
	return true;
}

bool BMenu::RemoveItems(int32 index, int32 count, bool deleteItems)
{
	// The whole range is checked before the first removal, so a bad range changes nothing.
	if (index < 0 || count < 0 || index + count > CountItems())
		return false;
	for (int32 i = 0; i < count; i++) {
		// The index stays the same because later items move down: RemoveItems(2, 3) removes
		// position 2 three times, which takes the items first at 2, 3 and 4.
		BMenuItem* item = RemoveItem(index);
		if (deleteItems)
			delete item;
	}
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	// Other methods rely on -1 giving null here: FindMarked without a marked item, and
	// SelectedItem without a selection.
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[index];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::IndexOf(BMenuItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

int32 BMenu::IndexOf(BMenu* submenu) const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->Submenu() == submenu)
			return i;
	}
	return -1;
}

// Searches depth first: an item's own message is tested, then its whole submenu, then the next
// item. With duplicate commands the first in that order wins.
BMenuItem* BMenu::FindItem(uint32 command) const
{
	for (BMenuItem* item : fItems) {
		if (item->Message() != nullptr && item->Message()->what == command)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(command))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	for (BMenuItem* item : fItems) {
		// The match is exact and case sensitive.
		if (strcmp(item->Label(), label) == 0)
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindItem(label))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	return ItemAt(FindMarkedIndex());
}

int32 BMenu::FindMarkedIndex() const
{
	for (int32 i = 0; i < CountItems(); i++) {
		if (fItems[i]->IsMarked())
			return i;
	}
	return -1;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		// The first error is the one reported, but the remaining items still get the target.
		if (status != B_OK && result == B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	// The flag must change before the super item is called. That item sets its own flag and calls
	// back into this method, where the equality test above ends the exchange.
	fEnabled = enabled;
	if (fSuperitem != nullptr && fSuperitem->fEnabled != enabled)
		fSuperitem->SetEnabled(enabled);
	if (Menus::CanInvalidate(this))
		Invalidate();
}

bool BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	// A menu counts as enabled only if every menu above it is enabled too.
	BMenu* super = Supermenu();
	return super == nullptr || super->IsEnabled();
}

void BMenu::SetRadioMode(bool on)
{
	fRadioMode = on;
	// A label taken from the marked item needs radio mode, so switching radio mode off drops it,
	// and SetLabelFromMarked(true) switches radio mode on.
	if (!on)
		fLabelFromMarked = false;
}

void BMenu::SetLabelFromMarked(bool on)
{
	fLabelFromMarked = on;
	if (on)
		fRadioMode = true;
}

BMenu* BMenu::Supermenu() const
{
	return fSuperitem != nullptr ? fSuperitem->Menu() : nullptr;
}

// Keeps one mark in radio mode and the super item's label in step.
void BMenu::ItemMarked(BMenuItem* item)
{
	if (fRadioMode) {
		for (BMenuItem* other : fItems) {
			if (other != item && other->IsMarked()) {
				other->fMarked = false;
				if (Menus::CanInvalidate(this))
					Invalidate(other->Frame());
			}
		}
	}
	if (fLabelFromMarked && fSuperitem != nullptr)
		fSuperitem->SetLabel(item->Label());
}

BMenuItem* BMenu::ItemAtPoint(BPoint point) const
{
	for (BMenuItem* item : fItems) {
		if (item->Frame().Contains(point))
			return item;
	}
	return nullptr;
}

BMenuItem* BMenu::SelectedItem() const
{
	return ItemAt(fSelected);
}

// An index of -1 clears the selection: ItemAt returns null for it, so the old item loses its
// highlight and no new one gains it.
void BMenu::SelectIndex(int32 index)
{
	if (index == fSelected)
		return;
	if (BMenuItem* old = ItemAt(fSelected))
		old->Highlight(false);
	fSelected = index;
	if (BMenuItem* item = ItemAt(fSelected))
		item->Highlight(true);
}
