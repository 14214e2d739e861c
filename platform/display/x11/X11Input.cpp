// The X11 backend's pointer, focus and window events, turned into
// Display::Event values for the windows' sinks (event thread).
#include "X11Backend.h"

#include "X11Window.h"

#include <InterfaceDefs.h>

#include <cstdlib>

namespace Display {

namespace {

// X buttons 1, 2, 3 are left, middle, right.
uint32 ButtonsFromState(uint16 state)
{
	uint32 buttons = 0;
	if (state & XCB_BUTTON_MASK_1)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if (state & XCB_BUTTON_MASK_3)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if (state & XCB_BUTTON_MASK_2)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

uint32 ButtonBit(uint8 detail)
{
	switch (detail) {
	case 1:
		return B_PRIMARY_MOUSE_BUTTON;
	case 3:
		return B_SECONDARY_MOUSE_BUTTON;
	case 2:
		return B_TERTIARY_MOUSE_BUTTON;
	default:
		return 0;
	}
}

} // namespace

// Asks the server, so the answer is right also while the pointer is over
// other programs' windows (menus track it there); falls back to what the
// events told.
PointerState X11Backend::Pointer()
{
	auto reply = xcb_query_pointer_reply(fConnection, xcb_query_pointer(fConnection, fScreen->root),
	                                     nullptr);
	std::lock_guard<std::mutex> locker(fLock);
	if (reply != nullptr) {
		fPointer.where = {reply->root_x, reply->root_y};
		fPointer.buttons = ButtonsFromState(reply->mask);
		fPointer.modifiers = Modifiers(reply->mask);
		free(reply);
	}
	return fPointer;
}

status_t X11Backend::SetPointerGrab(WindowId id, bool grab)
{
	xcb_grab_pointer_cookie_t cookie;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		if (!grab) {
			if (fPointerGrab == id) {
				xcb_ungrab_pointer(fConnection, fLastTime);
				xcb_flush(fConnection);
				fPointerGrab = kNoWindow;
			}
			return B_OK;
		}
		if (!window->mapped)
			return B_NOT_ALLOWED;
		// owner_events off: every pointer event is reported to this window.
		cookie = xcb_grab_pointer(fConnection, 0, window->xid,
		                          XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
		                                  XCB_EVENT_MASK_POINTER_MOTION,
		                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
		                          XCB_CURRENT_TIME);
	}
	auto reply = xcb_grab_pointer_reply(fConnection, cookie, nullptr);
	bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
	free(reply);
	if (!granted)
		return B_BUSY;
	std::lock_guard<std::mutex> locker(fLock);
	fPointerGrab = id;
	return B_OK;
}

void X11Backend::HandleButton(const xcb_button_press_event_t* event, bool press)
{
	// Letting go ends a drag; the source window still hears of the release.
	if (!press && event->detail < 4)
		DragRelease(event->time);
	Event result;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fLastTime = event->time;
		X11Window* window = FindNative(event->event);
		if (window == nullptr)
			return;
		IntRect geometry = NativeGeometry(*window);
		result.window = window->id;
		result.when = MonotonicNow();
		result.where = {event->event_x + geometry.left - window->frame.left,
		                event->event_y + geometry.top - window->frame.top};
		result.screenWhere = {event->root_x, event->root_y};
		result.modifiers = Modifiers(event->state);
		uint32 held = ButtonsFromState(event->state);
		if (event->detail >= 4 && event->detail <= 7) {
			if (!press)
				return; // a wheel notch is a press and a release; count it once
			result.type = EventType::kMouseWheel;
			result.wheelDeltaY = event->detail == 4 ? -1 : event->detail == 5 ? 1 : 0;
			result.wheelDeltaX = event->detail == 6 ? -1 : event->detail == 7 ? 1 : 0;
			result.buttons = held;
		} else {
			uint32 bit = ButtonBit(event->detail);
			if (bit == 0)
				return;
			result.buttons = press ? held | bit : held & ~bit;
			result.type = press ? EventType::kMouseDown : EventType::kMouseUp;
			if (press)
				result.clicks =
				        fClicks.Press(bit, result.screenWhere, bigtime_t(event->time) * 1000);
		}
		fPointer.where = result.screenWhere;
		fPointer.buttons = result.buttons;
		fPointer.modifiers = result.modifiers;
	}
	Deliver(result);
}

void X11Backend::HandleMotion(const xcb_motion_notify_event_t* event)
{
	// A drag in progress takes the pointer's moves.
	if (DragMotion({event->root_x, event->root_y}, event->time))
		return;
	Event result;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fLastTime = event->time;
		fPointer.where = {event->root_x, event->root_y};
		fPointer.buttons = ButtonsFromState(event->state);
		fPointer.modifiers = Modifiers(event->state);
		X11Window* window = FindNative(event->event);
		if (window == nullptr)
			return;
		IntRect geometry = NativeGeometry(*window);
		result.type = EventType::kMouseMoved;
		result.window = window->id;
		result.when = MonotonicNow();
		result.where = {event->event_x + geometry.left - window->frame.left,
		                event->event_y + geometry.top - window->frame.top};
		result.screenWhere = fPointer.where;
		result.buttons = fPointer.buttons;
		result.modifiers = fPointer.modifiers;
	}
	Deliver(result);
}

void X11Backend::HandleCrossing(const xcb_leave_notify_event_t* event)
{
	// While a button holds the implicit grab the window keeps the pointer.
	if (event->mode != XCB_NOTIFY_MODE_NORMAL || ButtonsFromState(event->state) != 0)
		return;
	Event result;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = FindNative(event->event);
		if (window == nullptr)
			return;
		IntRect geometry = NativeGeometry(*window);
		result.type = EventType::kMouseExited;
		result.window = window->id;
		result.when = MonotonicNow();
		result.where = {event->event_x + geometry.left - window->frame.left,
		                event->event_y + geometry.top - window->frame.top};
		result.screenWhere = {event->root_x, event->root_y};
		result.modifiers = Modifiers(event->state);
		fPointer.where = result.screenWhere;
	}
	Deliver(result);
}

void X11Backend::HandleFocus(const xcb_focus_in_event_t* event, bool in)
{
	if (event->mode == XCB_NOTIFY_MODE_GRAB || event->mode == XCB_NOTIFY_MODE_UNGRAB ||
	    event->detail == XCB_NOTIFY_DETAIL_POINTER)
		return;
	Event result;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = FindNative(event->event);
		if (window == nullptr)
			return;
		// The server reports the keys held right after the focus-in.
		fStaleKeys.reset();
		fAwaitKeymap = in;
		if (in == (fActive == window->id))
			return;
		fActive = in ? window->id : kNoWindow;
		// Keys released while another window had the focus never reached
		// us: forget what we thought was held.
		fKeysDown.clear();
		fSideModifiers = 0;
		result.type = in ? EventType::kActivated : EventType::kDeactivated;
		result.window = window->id;
		result.when = MonotonicNow();
	}
	Deliver(result);
}

void X11Backend::HandleKeymap(const xcb_keymap_notify_event_t* event)
{
	// Key maps also follow a pointer entering: only the focus-in's counts.
	if (!fAwaitKeymap)
		return;
	fAwaitKeymap = false;
	// The event leaves out the first byte of the map, key codes 0 to 7.
	for (size_t keycode = 8; keycode < fStaleKeys.size(); keycode++) {
		if (event->keys[keycode / 8 - 1] & (1u << (keycode % 8)))
			fStaleKeys.set(keycode);
	}
}

void X11Backend::HandleExpose(const xcb_expose_event_t* event)
{
	Event result;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fDrag.imageWindow != 0 && event->window == fDrag.imageWindow) {
			if (event->count == 0)
				DrawDragImage();
			return;
		}
		X11Window* window = FindNative(event->window);
		if (window == nullptr)
			return;
		// A whole-window present the server read after making this expose
		// (as when the window manager maps a window the program already
		// drew) has put these pixels back: presenting them again would cost
		// the server a whole window's copy.
		IntRect exposed = IntRect::FromSize(event->x, event->y, event->width, event->height);
		uint32 made = reinterpret_cast<const xcb_generic_event_t*>(event)->full_sequence;
		if (window->wholePutArea.Encloses(exposed) && int32(window->wholePutAfter - made) >= 0)
			return;
		IntRect geometry = NativeGeometry(*window);
		result.type = EventType::kExpose;
		result.window = window->id;
		result.when = MonotonicNow();
		result.rect = exposed.Offset(geometry.left - window->frame.left,
		                             geometry.top - window->frame.top);
	}
	Deliver(result);
}

void X11Backend::HandleMap(const xcb_map_notify_event_t* event)
{
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = FindNative(event->window);
	if (window != nullptr)
		window->mapNotified = true;
	if (window == nullptr || !window->wantsFocus)
		return;
	window->wantsFocus = false;
	xcb_set_input_focus(fConnection, XCB_INPUT_FOCUS_PARENT, window->xid, XCB_CURRENT_TIME);
	xcb_flush(fConnection);
}

// A configure notify tells where the window manager put the window; it
// becomes kMoved / kResized when that differs from the frame we know.
void X11Backend::HandleConfigure(const xcb_configure_notify_event_t* event)
{
	IntPoint origin = {event->x, event->y};
	bool synthetic = (event->response_type & 0x80) != 0;
	if (!synthetic) {
		// Relative to a window manager's frame: ask where that is on the root.
		auto reply = xcb_translate_coordinates_reply(
		        fConnection,
		        xcb_translate_coordinates(fConnection, event->window, fScreen->root, 0, 0),
		        nullptr);
		if (reply == nullptr)
			return;
		origin = {reply->dst_x, reply->dst_y};
		free(reply);
	}
	Event moved, resized;
	bool sendMoved = false, sendResized = false;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = FindNative(event->window);
		if (window == nullptr || window->fullScreen)
			return; // a full-screen window keeps the frame the program gave it
		IntRect frame = IntRect::FromSize(origin.x, origin.y, event->width, event->height);
		sendMoved = frame.LeftTop() != window->frame.LeftTop();
		sendResized = frame.PixelWidth() != window->frame.PixelWidth() ||
		              frame.PixelHeight() != window->frame.PixelHeight();
		window->frame = frame;
		moved.window = resized.window = window->id;
		moved.frame = resized.frame = frame;
		moved.when = resized.when = MonotonicNow();
		moved.type = EventType::kMoved;
		resized.type = EventType::kResized;
	}
	if (sendMoved)
		Deliver(moved);
	if (sendResized)
		Deliver(resized);
}

void X11Backend::HandleClientMessage(const xcb_client_message_event_t* event)
{
	if (event->type != fAtoms.wmProtocols || event->format != 32 ||
	    event->data.data32[0] != fAtoms.wmDeleteWindow)
		return;
	Event result;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = FindNative(event->window);
		if (window == nullptr)
			return;
		result.type = EventType::kCloseRequested;
		result.window = window->id;
		result.when = MonotonicNow();
	}
	Deliver(result);
}

} // namespace Display
