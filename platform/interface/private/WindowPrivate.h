// Platform-internal access to a window for the rest of the interface kit
// (menus open pop-up windows) and for test harnesses.
#pragma once

#include "Window.h"
#include "display/Types.h"

// A thin accessor over one window; holds a borrowed pointer.
class BWindow::Private
{
public:
	explicit Private(BWindow* window) : fWindow(window) {}

	// The display's id of the window (kNoWindow off-screen).
	Display::WindowId DisplayId() const;
	// Makes the window a pop-up surface (no decorations, never focused,
	// above all others) owned by parent. Call before the first Show.
	void SetPopup(BWindow* parent);
	// Runs pending updates and presents now; window locked.
	void FlushNow();
	// FlushNow for a window whose thread waits inside a handler (an alert's
	// or a pop-up menu's Go): first handles the expose and update messages
	// queued meanwhile, and only those, so that what the display uncovers
	// is redrawn during the wait. On the window's thread.
	void FlushWhileWaiting();

private:
	BWindow* fWindow;
};
