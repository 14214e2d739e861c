// Input and window events as the backend delivers them, and the sink a
// window registers to receive them.
#pragma once

#include "Types.h"

namespace Display {

enum class EventType : uint32
{
	kMouseDown,
	kMouseUp,
	kMouseMoved,
	kMouseExited, // the pointer left the window (no button grab in force)
	kMouseWheel,
	kKeyDown,
	kKeyUp,
	kModifiersChanged,
	kActivated, // the window became the active (focused) window
	kDeactivated,
	kMoved,          // frame holds the new frame
	kResized,        // frame holds the new frame
	kCloseRequested, // the close box, or the window manager asked to close
	kExpose,         // rect needs presenting again (framebuffer coordinates)
	kDragEnded,      // a drag this window started is over; dropAccepted tells how
};

// One event for one window. Positions are whole pixels: where in the window's
// content coordinates (0, 0 is the content's top-left pixel), screenWhere in
// screen coordinates.
struct Event
{
	EventType type = EventType::kMouseMoved;
	WindowId window = kNoWindow;
	bigtime_t when = 0; // microseconds on the system_time() clock

	// Pointer events (and the pointer state at key events).
	IntPoint where;
	IntPoint screenWhere;
	uint32 buttons = 0; // B_PRIMARY_MOUSE_BUTTON... held after this event
	int32 clicks = 0;   // 1, 2, 3... for kMouseDown
	float wheelDeltaX = 0;
	float wheelDeltaY = 0; // +1 a notch downwards

	// All input events.
	uint32 modifiers = 0; // B_SHIFT_KEY...

	// Key events: the bytes a B_KEY_DOWN carries (UTF-8 of the key's
	// character without Control applied, or one of B_LEFT_ARROW...,
	// B_FUNCTION_KEY for F1..F12), NUL-terminated.
	char bytes[8] = {};
	int32 byteCount = 0;
	int32 key = 0; // key code: B_F1_KEY... for function keys, else the keyboard key code
	// The character the key gives with no modifier key held (Num Lock
	// aside), as a Unicode code point or a B_LEFT_ARROW... byte; 0 when it
	// gives none. Shortcuts compare it with the bytes to tell whether Shift
	// was needed to type them.
	uint32 rawChar = 0;
	bool repeat = false; // a key held down

	// kMoved, kResized: the new content frame; kExpose: the damaged rectangle.
	IntRect frame;
	IntRect rect;

	// kDragEnded: a target took the drop (and has asked for its data).
	bool dropAccepted = false;
};

// Receives the events of one window. The kit implements it (turning events
// into messages for the window's looper). It is called on the backend's event
// thread (x11) or on the thread that injects input (headless), never with a
// backend lock held, so it may call back into the backend; it must not wait
// for the window's own thread, because that thread may be waiting for the
// backend. After DestroyWindow returns the sink is never called again.
class EventSink
{
public:
	virtual ~EventSink() = default;
	virtual void DispatchEvent(const Event& event) = 0;
};

} // namespace Display
