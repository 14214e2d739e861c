// BMenuItem and BSeparatorItem: the entries of a menu, with their label,
// message, shortcut, mark and optional submenu.
#pragma once

#include <string>

#include "Archivable.h"
#include "Invoker.h"
#include "Rect.h"

class BMenu;
class BMessage;
class BView;

namespace Menus {
class Tracker;
}

// One entry of a BMenu. The label is UTF-8. The shortcut is a character (or
// a key byte such as B_LEFT_ARROW) taken with the Command key plus the extra
// modifiers given; the window of the menu bar turns that key into Invoke. An
// item with a submenu opens it; it may carry a message of its own as well,
// sent when the item itself is chosen.
//
// Lives on the thread of the window that shows its menu. Owns its label,
// message and submenu; borrows its menu.
class BMenuItem : public BArchivable, public BInvoker
{
public:
	// Takes ownership of message.
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// Takes ownership of submenu and message; the label is the submenu's name.
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetEnabled(bool enabled);
	// False when the item or any menu above it is disabled.
	bool IsEnabled() const;
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	// The character of the label that chooses the item from the keyboard
	// while its menu is open (0: the first letter of the label).
	virtual void SetTrigger(char trigger);
	char Trigger() const { return fTrigger; }
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Submenu() const { return fSubmenu; }
	BMenu* Menu() const { return fMenu; }
	// Where the item lies in its menu's coordinates (set by the menu's layout).
	BRect Frame() const { return fFrame; }
	bool IsSelected() const { return fSelected; }

	// Sends the message, with "index" (the item's place in its menu) added,
	// to the target, or, without one, to the window of the menu tree's root.
	// In a radio-mode menu the item becomes the marked one first.
	status_t Invoke(BMessage* message = nullptr) override;

	// The width and height the item's content needs, without the margins.
	virtual void GetContentSize(float* width, float* height);
	// Draws the item at Frame() into its menu.
	virtual void Draw();
	virtual void DrawContent();
	virtual void Highlight(bool highlighted);

	// The shortcut as the desktop writes it: "Ctrl+O", "Shift+Ctrl+←".
	std::string ShortcutLabel() const;

protected:
	BPoint ContentLocation() const;

private:
	friend class BMenu;
	friend class Menus::Tracker;

	void SetMenu(BMenu* menu) { fMenu = menu; }
	void SetFrame(BRect frame) { fFrame = frame; }
	void Select(bool selected) { fSelected = selected; }

	std::string fLabel;
	BMenu* fSubmenu = nullptr;
	BMenu* fMenu = nullptr;
	BRect fFrame;
	char fShortcut = 0;
	uint32 fModifiers = 0;
	char fTrigger = 0;
	bool fEnabled = true;
	bool fMarked = false;
	bool fSelected = false;
};

// A thin line between groups of items; never selected or invoked.
class BSeparatorItem : public BMenuItem
{
public:
	BSeparatorItem();
	~BSeparatorItem() override;

	void SetEnabled(bool enabled) override;
	void GetContentSize(float* width, float* height) override;
	void Draw() override;
};

// Formats a shortcut the way the desktop shows it (Ctrl is the Command key).
std::string menu_shortcut_label(char shortcut, uint32 modifiers);
