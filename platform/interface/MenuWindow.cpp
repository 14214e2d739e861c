// The pop-up window of an open menu: it shows the menu and passes the
// pointer on to the tracker in screen coordinates.
#include "private/MenuWindow.h"

#include "AppDefs.h"
#include "Menu.h"
#include "Message.h"
#include "private/DisplayLink.h"
#include "private/MenuPrivate.h"
#include "private/MenuScroller.h"
#include "private/MenuTracker.h"
#include "private/WindowPrivate.h"

namespace Menus {

// Hosts one open menu, directly or inside a scroller, for as long as the tracker wants it shown.
// Mouse, wheel and pulse messages are caught in DispatchMessage() and handed to the tracker, which
// answers with scroll and close messages that MessageReceived() carries out on this window's
// thread. On closing, the menu is detached before the tracker is told, so the menu outlives its
// window and can be opened again.
MenuWindow::MenuWindow(BRect frame, std::shared_ptr<Tracker> tracker, BMenu* menu, BWindow* parent,
                       float maxScroll)
    : BWindow(frame, "menu", B_NO_BORDER_WINDOW_LOOK, B_FLOATING_ALL_WINDOW_FEEL,
              B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_AVOID_FOCUS |
                      B_WILL_ACCEPT_FIRST_CLICK),
      fTracker(std::move(tracker)), fMenu(menu)
{
	BWindow::Private(this).SetPopup(parent);
	// A menu that fits needs neither arrows nor pulses and becomes a direct child.
	if (maxScroll <= 0) {
		menu->MoveTo(0, 0);
		AddChild(menu);
		return;
	}
	fScroller = new MenuScroller(Bounds(), menu);
	fScroller->SetOffset(0, maxScroll);
	AddChild(fScroller);
	// The pulses drive Tracker::Pulse(), which keeps scrolling while the pointer rests on an
	// arrow.
	SetPulseRate(kScrollPulseRate);
}

MenuWindow::~MenuWindow() = default;

status_t MenuWindow::GrabPointer(bool grab)
{
	Display::Backend* backend = Interface::OpenedDisplayBackend();
	// Without an open display backend the grab fails with B_NO_INIT, and none is opened for it.
	if (backend == nullptr)
		return B_NO_INIT;
	return backend->SetPointerGrab(BWindow::Private(this).DisplayId(), grab);
}

void MenuWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	switch (message->what) {
	case B_PULSE:
		fTracker->Pulse(this);
		break;
	case B_MOUSE_WHEEL_CHANGED: {
		float delta = 0;
		BPoint screenWhere;
		message->FindFloat("be:wheel_delta_y", &delta);
		message->FindPoint("screen_where", &screenWhere);
		fTracker->HandleWheel(screenWhere, delta);
		// Wheel and mouse messages stop here, so the views inside do not see them; a pulse goes on
		// to BWindow as well.
		return;
	}
	case B_MOUSE_DOWN:
	case B_MOUSE_UP:
	case B_MOUSE_MOVED: {
		BPoint screenWhere;
		// The window's own coordinates are only a fallback, converted because the tracker compares
		// with screen frames.
		if (message->FindPoint("screen_where", &screenWhere) != B_OK) {
			BPoint where;
			message->FindPoint("where", &where);
			screenWhere = ConvertToScreen(where);
		}
		int32 buttons = 0;
		message->FindInt32("buttons", &buttons);
		fTracker->HandleMouse(message->what, screenWhere, uint32(buttons));
		return;
	}
	}
	BWindow::DispatchMessage(message, handler);
}

void MenuWindow::MessageReceived(BMessage* message)
{
	if (message->what == kMsgScrollMenu) {
		float offset = 0, maxOffset = 0;
		message->FindFloat("offset", &offset);
		message->FindFloat("max", &maxOffset);
		// Null when the menu fits and was added without a scroller.
		if (fScroller != nullptr)
			fScroller->SetOffset(offset, maxOffset);
		return;
	}
	if (message->what != kMsgCloseMenu) {
		BWindow::MessageReceived(message);
		return;
	}
	GrabPointer(false);
	BMenu* menu = fMenu;
	if (menu != nullptr) {
		// Must precede MenuWindowClosed(), which may put this same menu into a new window at once
		// and set its tracker again. It also keeps the menu from being destroyed along with this
		// window's views.
		menu->RemoveSelf();
		BMenu::Private(menu).SelectIndex(-1);
		BMenu::Private(menu).SetTracker(nullptr);
		fMenu = nullptr;
	}
	std::shared_ptr<Tracker> tracker = fTracker;
	tracker->MenuWindowClosed(this, menu);
	// Comes last, since quitting destroys this window.
	Quit();
}

} // namespace Menus
