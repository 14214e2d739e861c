// The interface kit's one connection to the display, opened when a window,
// a screen or modifiers() first needs it.
#pragma once

#include "display/Backend.h"

#include <memory>
#include <string>
#include <vector>

namespace Interface {

// The display backend, opened on first use with Display::OpenOrExit (so a
// program without a display stops there with one line on standard error).
// Any thread. The connection lives until CloseDisplay.
Display::Backend* DisplayBackend();

// The same, shared: windows hold it so that the display outlives them.
std::shared_ptr<Display::Backend> SharedDisplayBackend();

// The backend if it has been opened, else nullptr (never opens it).
Display::Backend* OpenedDisplayBackend();

// Lets go of the connection: the next DisplayBackend opens a new one; the
// old one closes when the last window made on it is gone. For test
// harnesses, which open a fresh headless screen per test.
void CloseDisplay();

// Gives a window about to show the launch that waits for a window (the
// desktop's startup notification), if there is one.
void ClaimStartup(Display::Backend& backend, Display::WindowId window);
// Every window's icon as the display takes it (Display::Options::icon),
// from the program's resources; empty when it declares none.
std::vector<uint32> WindowIconData();

// Ends a launch that showed no window (the app kit's startup completer).
void CompleteStartupWithoutWindow(const std::string& id);

// The name windows give the display as their class (WM_CLASS).
void SetDisplayAppName(const char* name);

} // namespace Interface
