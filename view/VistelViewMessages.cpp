// The view's message, key, mouse and pulse hooks as far as showing an image
// needs them.
// FIXME: keys, mouse selection and image dragging, the pop-up menu, the
// slide show and the selection animation are completed with the next round.
#include "VistelView.h"

#include <InterfaceDefs.h>
#include <Message.h>

#include "VistelConstants.h"

void
VistelView::MessageReceived(BMessage* message)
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

void
VistelView::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}

void
VistelView::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}

void
VistelView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}

void
VistelView::KeyDown(const char* bytes, int32 numBytes)
{
	BView::KeyDown(bytes, numBytes);
}

void
VistelView::Pulse()
{
}
