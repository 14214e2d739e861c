// BPopUpMenu: opening a menu at a screen point, synchronously or not.
#include "PopUpMenu.h"

#include "MenuItem.h"
#include "Message.h"
#include "OS.h"
#include "Window.h"
#include "private/DisplayLink.h"
#include "private/MenuKeyForwarder.h"
#include "private/MenuPrivate.h"
#include "private/MenuTracker.h"

BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked, menu_layout layout)
    : BMenu(name, layout)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
	if (!radioMode)
		SetRadioMode(false);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return Go(where, deliversMessage, openAnyway, BRect(), async);
}

BMenuItem* BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, BRect, bool async)
{
	// The menu stays open after a quick click whatever openAnyway says, so
	// that a press released before the window thread got here still shows it.
	(void)openAnyway;
	if (BMenu::Private(this).IsTracking() || Window() != nullptr)
		return nullptr;
	Menus::PopUpOptions options;
	options.deliversMessage = deliversMessage;
	options.async = async;
	options.autoDestruct = async && fAutoDestruct;
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	if (caller != nullptr)
		options.caller = BMessenger(caller);
	bool pressed = false;
	if (Display::Backend* backend = Interface::DisplayBackend())
		pressed = backend->Pointer().buttons != 0;
	std::shared_ptr<Menus::Tracker> tracker =
	        Menus::Tracker::StartPopUp(this, where, options, pressed);
	if (async) {
		// The menu's window never has the focus: the caller's passes keys on.
		if (caller != nullptr)
			Menus::KeyForwarder::Install(caller, tracker);
		return nullptr;
	}
	BMenuItem* chosen = tracker->WaitForResult(caller);
	BMenu::Private(this).SetSession(nullptr);
	if (chosen != nullptr && deliversMessage)
		chosen->Invoke();
	return chosen;
}
