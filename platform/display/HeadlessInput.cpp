// Input that tests inject into the headless backend, routed as a window
// system would: pointer events to the window under the pointer (or the one
// holding the button grab), keys to the active window.
#include "HeadlessBackend.h"

#include "private/HeadlessKeyboard.h"
#include "private/HeadlessWindow.h"

#include <cstring>

namespace Display {

namespace {

// Any negative time means now; 0 counts as a real timestamp and is kept, so a test can run its own
// clock from zero.
bigtime_t Stamp(bigtime_t when)
{
	return when >= 0 ? when : MonotonicNow();
}

// Copies at most sizeof(event.bytes) - 1 bytes, which leaves room for the terminator; byteCount
// excludes that terminator.
void SetBytes(Event& event, const char* bytes)
{
	size_t length = bytes != nullptr ? strnlen(bytes, sizeof(event.bytes) - 1) : 0;
	std::memcpy(event.bytes, bytes, length);
	event.bytes[length] = '\0';
	event.byteCount = int32(length);
}

} // namespace

PointerState HeadlessBackend::Pointer()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fPointer;
}

// An unknown id is refused even when releasing. Releasing from a window that doesn't hold the grab
// succeeds and changes nothing, so one window can't drop another's grab; a new grab simply
// replaces the old one.
status_t HeadlessBackend::SetPointerGrab(WindowId id, bool grab)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	if (grab && !window->shown)
		return B_NOT_ALLOWED;
	if (grab)
		fExplicitGrab = id;
	else if (fExplicitGrab == id)
		fExplicitGrab = kNoWindow;
	return B_OK;
}

// Who gets a pointer event: the grabbing window, else the window where the
// held button went down, else the one under the pointer.
WindowId HeadlessBackend::PointerTarget()
{
	if (fExplicitGrab != kNoWindow)
		return fExplicitGrab;
	return fGrab != kNoWindow ? fGrab : WindowAtLocked(fPointer.where);
}

WindowId HeadlessBackend::WindowAt(IntPoint screenWhere)
{
	std::lock_guard<std::mutex> locker(fLock);
	return WindowAtLocked(screenWhere);
}

WindowId HeadlessBackend::WindowAtLocked(IntPoint screenWhere)
{
	std::vector<WindowId> order = ShownInOrderLocked();
	// The order is bottom first, so walking it backwards finds the topmost window where several
	// overlap.
	for (auto it = order.rbegin(); it != order.rend(); ++it) {
		if (Find(*it)->frame.Contains(screenWhere))
			return *it;
	}
	return kNoWindow;
}

// An event for target carrying the current pointer state; fLock held.
Event HeadlessBackend::PointerEvent(EventType type, WindowId target, bigtime_t when)
{
	Event event;
	event.type = type;
	event.window = target;
	event.when = when;
	event.screenWhere = fPointer.where;
	event.buttons = fPointer.buttons;
	event.modifiers = fPointer.modifiers;
	if (Window* window = Find(target)) {
		// With the pointer at (110, 60) and a frame starting at (100, 50), where is (10, 10).
		// During a grab the pointer may lie outside the frame, so coordinates can be negative or
		// beyond its size.
		event.where = {fPointer.where.x - window->frame.left, fPointer.where.y - window->frame.top};
	}
	return event;
}

void HeadlessBackend::MoveMouse(IntPoint screenWhere, bigtime_t when)
{
	// Held across both the state change and Deliver, so events from different threads arrive in
	// the order their state changes were made. It is recursive, so a sink may inject more input
	// from inside a delivery.
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		when = Stamp(when);
		// The position must change before PointerTarget runs, since the hit test and the event
		// both read it from fPointer.
		fPointer.where = screenWhere;
		WindowId target = PointerTarget();
		bool grabbed = fGrab != kNoWindow || fExplicitGrab != kNoWindow;
		// While a grab lasts, no exit is sent and fHover stays as it was; the first ungrabbed move
		// then sends the overdue exit.
		if (!grabbed && fHover != kNoWindow && fHover != target)
			events.push_back(PointerEvent(EventType::kMouseExited, fHover, when));
		if (!grabbed)
			fHover = target;
		if (target != kNoWindow)
			events.push_back(PointerEvent(EventType::kMouseMoved, target, when));
	}
	Deliver(events);
}

void HeadlessBackend::PressMouse(uint32 buttons, bigtime_t when)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		when = Stamp(when);
		WindowId target = PointerTarget();
		// Only the first button down sets the grab and counts as a click. A second button pressed
		// meanwhile goes to the same window and reuses fLastClicks.
		if (fPointer.buttons == 0) {
			fGrab = target;
			fLastClicks = fClicks.Press(buttons, fPointer.where, when);
		}
		// A click into a window gives it the focus, as click-to-focus window managers do.
		if (Window* window = Find(target))
			ActivateLocked(window, &events);
		// Set after activation is queued and before the event is built: the window hears of its
		// activation first, and the kMouseDown already includes the new button.
		fPointer.buttons |= buttons;
		if (target != kNoWindow) {
			Event event = PointerEvent(EventType::kMouseDown, target, when);
			event.clicks = fLastClicks;
			events.push_back(event);
		}
	}
	Deliver(events);
}

void HeadlessBackend::ReleaseMouse(uint32 buttons, bigtime_t when)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		when = Stamp(when);
		WindowId target = PointerTarget();
		// The target is chosen before this and the event built after it, so kMouseUp shows only
		// what is still held: with 3 held, releasing 1 reports 2.
		fPointer.buttons &= ~buttons;
		if (target != kNoWindow)
			events.push_back(PointerEvent(EventType::kMouseUp, target, when));
		// An explicit grab outlives the buttons, so the pointer has not left its window: only the
		// button grab is cleared, with no exit or hover change.
		if (fPointer.buttons == 0 && fExplicitGrab != kNoWindow) {
			fGrab = kNoWindow;
		} else if (fPointer.buttons == 0 && fGrab != kNoWindow) {
			// The grab ends; the pointer may now be over another window.
			WindowId under = WindowAtLocked(fPointer.where);
			if (under != fGrab)
				events.push_back(PointerEvent(EventType::kMouseExited, fGrab, when));
			if (under != fGrab && under != kNoWindow)
				events.push_back(PointerEvent(EventType::kMouseMoved, under, when));
			fHover = under;
			fGrab = kNoWindow;
		}
	}
	// The drag check comes after delivery, and outside the fLock scope because Pointer() takes
	// that non-recursive mutex itself. With another button still down the drag goes on.
	Deliver(events);
	// Letting go over no target that took it: the drag ends refused.
	if (!DragInProgress() || Pointer().buttons != 0)
		return;
	EndDrag(false);
}

// Each step is delivered in full before the next, so a handler may move or hide windows between
// press and release. A times of 0 only moves the pointer.
void HeadlessBackend::Click(IntPoint screenWhere, uint32 buttons, int32 times)
{
	MoveMouse(screenWhere);
	for (int32 i = 0; i < times; i++) {
		PressMouse(buttons);
		ReleaseMouse(buttons);
	}
}

// Follows the same grab rules as the other pointer events, but leaves hover and focus alone; over
// bare desktop the event is dropped.
void HeadlessBackend::Wheel(float deltaX, float deltaY, bigtime_t when)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		WindowId target = PointerTarget();
		if (target != kNoWindow) {
			Event event = PointerEvent(EventType::kMouseWheel, target, Stamp(when));
			event.wheelDeltaX = deltaX;
			event.wheelDeltaY = deltaY;
			events.push_back(event);
		}
	}
	Deliver(events);
}

// Without an active window the key is dropped. Building on PointerEvent gives the key event the
// held modifiers and the pointer position too.
void HeadlessBackend::KeyDown(const char* bytes, int32 key, bool repeat, bigtime_t when)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fActive != kNoWindow) {
			Event event = PointerEvent(EventType::kKeyDown, fActive, Stamp(when));
			SetBytes(event, bytes);
			event.key = key;
			event.rawChar = HeadlessRawCharacter(bytes, key, fPointer.modifiers);
			event.repeat = repeat;
			events.push_back(event);
		}
	}
	Deliver(events);
}

void HeadlessBackend::KeyUp(const char* bytes, int32 key, bigtime_t when)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fActive != kNoWindow) {
			Event event = PointerEvent(EventType::kKeyUp, fActive, Stamp(when));
			SetBytes(event, bytes);
			event.key = key;
			event.rawChar = HeadlessRawCharacter(bytes, key, fPointer.modifiers);
			events.push_back(event);
		}
	}
	Deliver(events);
}

// The active window is looked up anew for each half, so if handling the key down changes the
// focus, the key up goes to the newly active window.
void HeadlessBackend::TypeKey(const char* bytes, int32 key)
{
	KeyDown(bytes, key);
	KeyUp(bytes, key);
}

void HeadlessBackend::SetModifiers(uint32 modifiers)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		// Setting the same modifiers again sends nothing. A real change is stored even with no
		// active window, so later events carry it.
		if (fPointer.modifiers == modifiers)
			return;
		fPointer.modifiers = modifiers;
		if (fActive != kNoWindow)
			events.push_back(PointerEvent(EventType::kModifiersChanged, fActive, MonotonicNow()));
	}
	Deliver(events);
}

} // namespace Display
