// The invisible focus view that passes a window's keys to its open pop-up menu.
#include "private/MenuKeyForwarder.h"

#include "Message.h"
#include "Window.h"
#include "private/MenuTracker.h"

namespace Menus {

// Takes the keyboard focus in a window while a pop-up menu is open and hands the keys to the
// menu's tracker. Install adds the view and gives the tracker a messenger to it; kMsgForwarderDone
// later makes it restore the old focus and delete itself. The old focus is held as a messenger
// because that view may be gone by then.
KeyForwarder::KeyForwarder(std::shared_ptr<Tracker> tracker, BView* previousFocus)
    : BView(BRect(-2, -2, -1, -1), "menu_keys", B_FOLLOW_NONE, 0), fTracker(std::move(tracker))
{
	if (previousFocus != nullptr && previousFocus->Looper() != nullptr)
		fPreviousFocus = BMessenger(previousFocus, previousFocus->Looper());
}

KeyForwarder::~KeyForwarder() = default;

void KeyForwarder::Install(BWindow* window, std::shared_ptr<Tracker> tracker)
{
	KeyForwarder* forwarder = new KeyForwarder(tracker, window->CurrentFocus());
	window->AddChild(forwarder);
	forwarder->MakeFocus(true);
	// A refusal means the tracker will not send the closing message, so it is posted here.
	if (!tracker->SetKeyForwarder(BMessenger(forwarder, window))) {
		// The menu closed already.
		window->PostMessage(kMsgForwarderDone, forwarder);
	}
}

void KeyForwarder::KeyDown(const char* bytes, int32 numBytes)
{
	int32 modifiers = 0;
	if (Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("modifiers", &modifiers);
	if (!fTracker->HandleKey(bytes, uint32(modifiers)))
		BView::KeyDown(bytes, numBytes);
}

void KeyForwarder::MessageReceived(BMessage* message)
{
	if (message->what != kMsgForwarderDone) {
		BView::MessageReceived(message);
		return;
	}
	// Read before RemoveSelf, after which the view no longer has a window.
	BWindow* window = Window();
	RemoveSelf();
	BLooper* looper = nullptr;
	BView* previous = dynamic_cast<BView*>(fPreviousFocus.Target(&looper));
	// Focus returns only to a view that still exists and is still in this same window.
	if (previous != nullptr && looper == window && previous->Window() == window)
		previous->MakeFocus(true);
	delete this;
}

} // namespace Menus
