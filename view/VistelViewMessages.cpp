// The view's message and key hooks and its pop-up menu.
#include "VistelView.h"

#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <PopUpMenu.h>
#include <Window.h>

#include "VistelConstants.h"
#include "VistelViewMenuBuilder.h"

namespace {

constexpr float kKeyScrollStep = 10.0f;
// The menu opens up and left of the pointer by this much.
constexpr float kPopUpOffset = 10.0f;

} // namespace

void VistelView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_COPY_TARGET:
		HandleDrop(message);
		break;
	case B_MOUSE_WHEEL_CHANGED:
		MouseWheelChanged(message);
		break;
	case MSG_INVALIDATE:
		// A scaler has finished: the next draw shows its result.
		Invalidate();
		break;
	default:
		BView::MessageReceived(message);
		break;
	}
}

void VistelView::KeyDown(const char* bytes, int32 numBytes)
{
	// Only single-byte keys act; nothing is passed on.
	if (numBytes != 1)
		return;
	switch (bytes[0]) {
	case B_BACKSPACE:
		PrevFile();
		break;
	case B_ENTER:
	case B_SPACE:
		NextFile();
		break;
	case B_ESCAPE:
		if (fSlideShow && Window() != nullptr)
			BMessenger(Window()).SendMessage(MSG_SLIDE_SHOW);
		break;
	case B_LEFT_ARROW:
		ScrollByKey(-kKeyScrollStep, 0);
		break;
	case B_RIGHT_ARROW:
		ScrollByKey(kKeyScrollStep, 0);
		break;
	case B_UP_ARROW:
		ScrollByKey(0, -kKeyScrollStep);
		break;
	case B_DOWN_ARROW:
		ScrollByKey(0, kKeyScrollStep);
		break;
	default:
		break;
	}
}

void VistelView::ScrollByKey(float dx, float dy)
{
	ScrollRestricted(dx, dy);
	// Also at an edge, where nothing moved.
	Invalidate();
}

void VistelView::ShowPopUpMenu(BPoint screenWhere)
{
	BPopUpMenu* menu = new BPopUpMenu("PopUpMenu", true, true, B_ITEMS_IN_COLUMN);
	menu->SetAsyncAutoDestruct(true);
	menu->SetRadioMode(false);
	if (auto* builder = dynamic_cast<VistelViewMenuBuilder*>(Window()))
		builder->BuildViewMenu(menu);
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem("Cancel", nullptr));
	menu->Go(screenWhere - BPoint(kPopUpOffset, kPopUpOffset), true, false, true);
}
