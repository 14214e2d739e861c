// BMenuItem and BSeparatorItem: item state, invocation, shortcut labels and
// drawing inside the menu's view.
#include "MenuItem.h"

#include "InterfaceDefs.h"
#include "Menu.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/MenuPrivate.h"

#include <cmath>

#include <cctype>

using namespace Controls;

namespace {

// Names of the keys that have no printable character of their own.
const char* KeyName(char key)
{
	// Null tells the caller to show the character itself.
	switch (key) {
	case B_LEFT_ARROW:
		return "\xe2\x86\x90"; // ←
	case B_RIGHT_ARROW:
		return "\xe2\x86\x92";
	case B_UP_ARROW:
		return "\xe2\x86\x91";
	case B_DOWN_ARROW:
		return "\xe2\x86\x93";
	case B_ENTER:
		return "Enter";
	case B_SPACE:
		return "Space";
	case B_BACKSPACE:
		return "Backspace";
	case B_TAB:
		return "Tab";
	case B_ESCAPE:
		return "Esc";
	case B_DELETE:
		return "Del";
	case B_INSERT:
		return "Ins";
	case B_HOME:
		return "Home";
	case B_END:
		return "End";
	case B_PAGE_UP:
		return "PgUp";
	case B_PAGE_DOWN:
		return "PgDn";
	default:
		return nullptr;
	}
}

} // namespace

// The modifiers come in a fixed order whatever the bits: 's' with B_SHIFT_KEY gives
// "Shift+Ctrl+S", and with B_OPTION_KEY as well "Shift+Alt+Ctrl+S". A shortcut of 0 means none and
// gives an empty string.
std::string menu_shortcut_label(char shortcut, uint32 modifiers)
{
	if (shortcut == 0)
		return std::string();
	std::string label;
	if (modifiers & B_SHIFT_KEY)
		label += "Shift+";
	if (modifiers & B_OPTION_KEY)
		label += "Alt+";
	// The Command key is Ctrl on this desktop, and every shortcut takes it.
	label += "Ctrl+";
	// Named keys are looked up first. The cast to unsigned char in the fallback matters because
	// toupper is undefined for negative values other than EOF.
	if (const char* name = KeyName(shortcut))
		label += name;
	else
		label += char(toupper(static_cast<unsigned char>(shortcut)));
	return label;
}

// The item takes ownership of the message through BInvoker and starts without a target, so Invoke
// sends to the root window until one is set.
BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
    : BInvoker(message, nullptr), fLabel(label != nullptr ? label : ""), fShortcut(shortcut),
      fModifiers(modifiers)
{
	SetSource(this);
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
    : BInvoker(message, nullptr), fSubmenu(submenu)
{
	SetSource(this);
	if (submenu != nullptr) {
		fLabel = submenu->Name() != nullptr ? submenu->Name() : "";
		// This back link lets the submenu find its parent menu, and so lets IsEnabled climb the
		// tree.
		submenu->SetSuperitem(this);
	}
}

BMenuItem::~BMenuItem()
{
	// Leaves the menu first, so that its list keeps no pointer to a deleted item. The menu's own
	// destructor has cleared fMenu by then, which skips this.
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
	// The item owns its submenu, so deleting an item deletes the whole tree below it.
	delete fSubmenu;
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	if (fMenu != nullptr)
		fMenu->InvalidateLayout();
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	// The submenu mirrors the item's state, and BMenu::SetEnabled does the same in the other
	// direction.
	if (fSubmenu != nullptr)
		fSubmenu->SetEnabled(enabled);
	if (fMenu != nullptr && Menus::CanInvalidate(fMenu))
		fMenu->Invalidate(fFrame);
}

bool BMenuItem::IsEnabled() const
{
	if (!fEnabled)
		return false;
	return fMenu == nullptr || fMenu->IsEnabled();
}

void BMenuItem::SetMarked(bool marked)
{
	if (fMarked == marked)
		return;
	fMarked = marked;
	if (fMenu != nullptr) {
		// Only marking is reported to the menu, which may then clear other marks and relabel its
		// super item. Clearing a mark can leave a radio menu with none.
		if (marked)
			fMenu->ItemMarked(this);
		if (Menus::CanInvalidate(fMenu))
			fMenu->Invalidate(fFrame);
	}
}

void BMenuItem::SetTrigger(char trigger)
{
	fTrigger = trigger;
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	if (fMenu != nullptr)
		fMenu->InvalidateLayout();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

std::string BMenuItem::ShortcutLabel() const
{
	return menu_shortcut_label(fShortcut, fModifiers);
}

// Marks the item in radio mode, then sends a copy of the given message, or of the item's own, with
// its "index" added. An item with a target goes through BInvoker, and one without goes to the
// window at the root of the menu tree.
status_t BMenuItem::Invoke(BMessage* message)
{
	if (!IsEnabled())
		return B_NOT_ALLOWED;
	// This comes before the message check, so a radio item without a message still takes the mark,
	// though the call returns B_BAD_VALUE.
	if (fMenu != nullptr && fMenu->IsRadioMode() && !fMarked)
		SetMarked(true);
	BMessage* model = message != nullptr ? message : Message();
	if (model == nullptr)
		return B_BAD_VALUE;
	BMessage copy(*model);
	if (fMenu != nullptr)
		copy.AddInt32("index", fMenu->IndexOf(this));
	// HasTarget() is also true for a handler not yet attached; the send then fails and does not
	// fall back to the window.
	if (HasTarget())
		return BInvoker::Invoke(&copy);
	// Without a target the item reaches the window of the menu tree's root.
	BMessenger window = BMenu::Private::RootWindowMessenger(fMenu);
	if (!window.IsValid())
		return B_BAD_PORT_ID;
	// BInvoker is bypassed on this path, so the fields it would add are added here, and receivers
	// find "when" and "source" either way.
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	return window.SendMessage(&copy, HandlerForReply(), Timeout());
}

void BMenuItem::GetContentSize(float* width, float* height)
{
	float labelWidth = 0;
	// Font metrics come from the menu's view, so an item outside a menu reports no width and this
	// default height.
	float lineHeight = 14;
	if (fMenu != nullptr) {
		labelWidth = fMenu->StringWidth(fLabel.c_str());
		font_height metrics;
		fMenu->GetFontHeight(&metrics);
		// Rounded up to whole pixels: an ascent of 9.5 and a descent of 2.25 give 11.75, so the
		// line is 12 high.
		lineHeight = ceilf(metrics.ascent + metrics.descent);
	}
	if (width != nullptr)
		*width = labelWidth;
	if (height != nullptr)
		*height = lineHeight;
}

BPoint BMenuItem::ContentLocation() const
{
	bool inColumn = fMenu != nullptr && fMenu->Layout() != B_ITEMS_IN_ROW;
	// Items in a row have no mark column, so their label starts right after the padding.
	float x = fFrame.left + Look::kMenuItemHPadding + (inColumn ? Look::kMarkWidth : 0);
	return BPoint(x, fFrame.top + Look::kMenuItemVPadding);
}

void BMenuItem::Highlight(bool highlighted)
{
	fSelected = highlighted;
	if (fMenu != nullptr && Menus::CanInvalidate(fMenu))
		fMenu->Invalidate(fFrame);
}

void BMenuItem::Draw()
{
	if (fMenu == nullptr)
		return;
	bool highlighted = fSelected && IsEnabled();
	// The background is filled even without a highlight, which wipes out the highlight of an
	// earlier draw.
	fMenu->SetHighColor(highlighted ? Look::Highlight() : Look::MenuBackground());
	fMenu->FillRect(fFrame);
	DrawContent();
}

void BMenuItem::DrawContent()
{
	BMenu* menu = fMenu;
	bool highlighted = fSelected && IsEnabled();
	// The disabled colour is tested first, so a selected but disabled item still looks disabled.
	rgb_color color = !IsEnabled()  ? Look::DisabledText()
	                  : highlighted ? Look::HighlightText()
	                                : Look::Text();
	BPoint at = ContentLocation();
	Look::DrawLabel(menu, fLabel.c_str(), at.x, fFrame, color);
	// In a row only the label is drawn: no mark, arrow or shortcut.
	if (menu->Layout() == B_ITEMS_IN_ROW)
		return;
	if (fMarked) {
		BRect box(fFrame.left + 4, fFrame.top, fFrame.left + 4 + Look::kMarkWidth - 4,
		          fFrame.bottom);
		Look::DrawCheckMark(menu, box, color);
	}
	// The arrow and the shortcut share the right edge, so an item with a submenu does not show its
	// shortcut.
	if (fSubmenu != nullptr) {
		BRect box(fFrame.right - Look::kSubmenuArrowWidth, fFrame.top, fFrame.right - 4,
		          fFrame.bottom);
		Look::DrawArrow(menu, box, 1, color);
	} else if (fShortcut != 0) {
		std::string shortcut = ShortcutLabel();
		// The width is measured so that the shortcut ends at the right padding, which lines up
		// shortcuts of different lengths.
		float width = menu->StringWidth(shortcut.c_str());
		Look::DrawLabel(menu, shortcut.c_str(), fFrame.right - Look::kMenuItemHPadding - width,
		                fFrame, color);
	}
}

BSeparatorItem::BSeparatorItem() : BMenuItem("", nullptr)
{
	// The base version is named on purpose, because this class's own SetEnabled does nothing. From
	// here on the separator stays disabled, and Invoke answers B_NOT_ALLOWED.
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

void BSeparatorItem::SetEnabled(bool)
{
	// A separator is never chosen.
}

void BSeparatorItem::GetContentSize(float* width, float* height)
{
	if (width != nullptr)
		*width = 0;
	if (height != nullptr)
		*height = 1;
}

void BSeparatorItem::Draw()
{
	BMenu* menu = Menu();
	if (menu == nullptr)
		return;
	BRect frame = Frame();
	menu->SetHighColor(Look::MenuBackground());
	menu->FillRect(frame);
	// Rounded down to a whole pixel row: a frame from 20 to 25 has its middle at 22.5, so the line
	// is drawn at 22.
	float y = floorf((frame.top + frame.bottom) / 2);
	menu->SetHighColor(Look::Shadow());
	menu->StrokeLine(BPoint(frame.left + 4, y), BPoint(frame.right - 4, y));
}
