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
	// The menu windows draw the items until they let their menus go; the
	// chosen item's mark (and its radio group's) changes only after that.
	if (Menus::Tracker* session = BMenu::Private(this).Session())
		session->CancelAndWait();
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
	BMenu::MessageReceived(message);
}
