// BMenuBar: drawing the bar, starting menu sessions from clicks, passing
// the pointer and keys to the session, and ending it.
#include "MenuBar.h"

#include "AppDefs.h"
#include "MenuItem.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/MenuPrivate.h"
#include "private/MenuTracker.h"

#include <algorithm>
#include <cctype>

using namespace Controls;

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
                   bool resizeToFit)
    : BMenu(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS, layout, resizeToFit)
{
	LayoutItems();
}

BMenuBar::~BMenuBar()
{
	if (Menus::Tracker* session = BMenu::Private(this).Session())
		session->CancelAndWait();
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	if (Window()->KeyMenuBar() == nullptr)
		Window()->SetKeyMenuBar(this);
	SyncShortcuts();
}

void BMenuBar::CollectShortcuts(BMenu* menu, std::vector<ShortcutKey>* keys)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		uint32 modifiers = 0;
		char shortcut = item->Shortcut(&modifiers);
		if (shortcut != 0) {
			uint32 key = uint32(tolower(static_cast<unsigned char>(shortcut)));
			keys->push_back({key, modifiers & (B_SHIFT_KEY | B_OPTION_KEY)});
		}
		if (item->Submenu() != nullptr)
			CollectShortcuts(item->Submenu(), keys);
	}
}

// The window's shortcut table is where Command+key is looked up first, so
// the bar keeps its items' shortcuts there, pointing at itself; the bar then
// finds the item when the key comes, which also works while the bar is
// scrolled out of sight.
void BMenuBar::SyncShortcuts()
{
	BWindow* window = Window();
	if (window == nullptr)
		return;
	std::vector<ShortcutKey> keys;
	CollectShortcuts(this, &keys);
	for (const ShortcutKey& old : fRegistered) {
		if (std::find(keys.begin(), keys.end(), old) == keys.end())
			window->RemoveShortcut(old.key, old.modifiers);
	}
	for (const ShortcutKey& key : keys) {
		BMessage* message = new BMessage(Menus::kMsgShortcut);
		message->AddInt32("key", int32(key.key));
		message->AddInt32("modifiers", int32(key.modifiers | B_COMMAND_KEY));
		window->AddShortcut(key.key, key.modifiers, message, this);
	}
	fRegistered = keys;
}

void BMenuBar::DetachedFromWindow()
{
	// The open menus must let go of the submenus before these can go.
	if (Menus::Tracker* session = BMenu::Private(this).Session())
		session->CancelAndWait();
	BMenu::Private(this).SetSession(nullptr);
	BMenu::Private(this).SetTracker(nullptr);
	if (Window()->KeyMenuBar() == this)
		Window()->SetKeyMenuBar(nullptr);
	for (const ShortcutKey& old : fRegistered)
		Window()->RemoveShortcut(old.key, old.modifiers);
	fRegistered.clear();
	BMenu::DetachedFromWindow();
}

void BMenuBar::FrameResized(float newWidth, float newHeight)
{
	BMenu::FrameResized(newWidth, newHeight);
	Invalidate();
}

void BMenuBar::Draw(BRect updateRect)
{
	BMenu::Draw(updateRect);
}

void BMenuBar::StartTracking(int32 index, bool pressed)
{
	if (index < 0 || BMenu::Private(this).IsTracking())
		return;
	Window()->MenusBeginning();
	// Keys reach the open menus through the bar while it has the focus.
	fSavedFocus = Window()->CurrentFocus();
	MakeFocus(true);
	Menus::Tracker::StartBar(this, index, pressed);
}

void BMenuBar::StartMenuBar(int32 menuIndex, bool, bool, BRect*)
{
	StartTracking(menuIndex, false);
}

void BMenuBar::MouseDown(BPoint where)
{
	BMenuItem* item = ItemAtPoint(where);
	Menus::Tracker* session = BMenu::Private(this).Session();
	if (session != nullptr) {
		ForwardMouse(B_MOUSE_DOWN, where);
		return;
	}
	if (item == nullptr || !item->IsEnabled())
		return;
	SetMouseEventMask(B_POINTER_EVENTS);
	StartTracking(IndexOf(item), true);
}

void BMenuBar::ForwardMouse(uint32 what, BPoint where)
{
	Menus::Tracker* session = BMenu::Private(this).Session();
	if (session == nullptr)
		return;
	int32 buttons = 0;
	if (Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
	session->HandleMouse(what, ConvertToScreen(where), uint32(buttons));
}

void BMenuBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	ForwardMouse(B_MOUSE_MOVED, where);
}

void BMenuBar::MouseUp(BPoint where)
{
	ForwardMouse(B_MOUSE_UP, where);
}

void BMenuBar::KeyDown(const char* bytes, int32 numBytes)
{
	Menus::Tracker* session = BMenu::Private(this).Session();
	uint32 modifiers = 0;
	if (Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("modifiers", reinterpret_cast<int32*>(&modifiers));
	if (session != nullptr && session->HandleKey(bytes, modifiers))
		return;
	BMenu::KeyDown(bytes, numBytes);
}

void BMenuBar::TrackingEnded(BMessage* message)
{
	BMenuItem* chosen = nullptr;
	message->FindPointer("item", reinterpret_cast<void**>(&chosen));
	BMenu::Private(this).SelectIndex(-1);
	BMenu::Private(this).SetTracker(nullptr);
	std::shared_ptr<Menus::Tracker> keep;
	BMenu::Private(this).SetSession(nullptr);
	if (IsFocus()) {
		if (fSavedFocus != nullptr && fSavedFocus->Window() == Window())
			fSavedFocus->MakeFocus(true);
		else
			MakeFocus(false);
	}
	fSavedFocus = nullptr;
	Window()->MenusEnded();
	// The item is invoked only if it still belongs to this bar's tree.
	if (chosen != nullptr && BMenu::Private::Contains(this, chosen))
		chosen->Invoke();
}

void BMenuBar::MessageReceived(BMessage* message)
{
	if (message->what == Menus::kMsgTrackingDone) {
		TrackingEnded(message);
		return;
	}
	if (message->what == Menus::kMsgShortcut) {
		int32 key = 0, modifiers = 0;
		message->FindInt32("key", &key);
		message->FindInt32("modifiers", &modifiers);
		Menus::DispatchShortcut(this, uint32(key), uint32(modifiers));
		return;
	}
	BMenu::MessageReceived(message);
}
