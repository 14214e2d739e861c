// The interface kit's one connection to the display, opened when a window,
// a screen or modifiers() first needs it.
#pragma once

#include "display/Backend.h"

namespace Interface {

// The display backend, opened on first use with Display::OpenOrExit (so a
// program without a display stops there with one line on standard error).
// Any thread. The connection lives until CloseDisplay.
Display::Backend* DisplayBackend();

// The backend if it has been opened, else nullptr (never opens it).
Display::Backend* OpenedDisplayBackend();

// Closes the connection; every window must be gone. For test harnesses,
// which open a fresh headless screen per test.
void CloseDisplay();

// The name windows give the display as their class (WM_CLASS).
void SetDisplayAppName(const char* name);

} // namespace Interface
