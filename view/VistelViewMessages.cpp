// The view's message, key, mouse and pulse hooks as far as showing an image
// needs them.
// FIXME: keys, mouse selection and image dragging, the pop-up menu, the
// slide show and the selection animation are completed with the next round.
#include "VistelView.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "VistelConstants.h"

namespace {

constexpr float kKeyScrollStep = 10.0f;

} // namespace

void VistelView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case MSG_INVALIDATE:
		// A scaler has finished: the next draw shows its result.
		Invalidate();
		break;
	case B_MOUSE_WHEEL_CHANGED:
		MouseWheelChanged(message);
		break;
	default:
		BView::MessageReceived(message);
		break;
	}
}

void VistelView::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void VistelView::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void VistelView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void VistelView::KeyDown(const char* bytes, int32 numBytes)
{
	// Only single-byte keys act; nothing is passed on.
	// FIXME: Backspace, Enter and Space step through the folder's files
	// once browsing lands.
	if (numBytes != 1)
		return;
	switch (bytes[0]) {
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

void VistelView::Pulse() {}

// FIXME: the pop-up menu is being written.
void VistelView::ShowPopUpMenu(BPoint) {}
