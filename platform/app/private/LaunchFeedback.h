// The desktop's startup notification for a launch: the id a launcher gave
// (DESKTOP_STARTUP_ID, or one a second launch handed over), held until the
// first window that shows takes it, and ended without a window when none
// shows.
#pragma once

#include <string>

namespace Launch {

// Any thread. The newest id replaces one nobody took.
void SetPendingStartupId(const std::string& id);
// The pending id, now no longer pending; empty when there is none.
std::string TakePendingStartupId();

// How the interface kit ends a launch that opened no window; set when the
// display is opened. Called on the thread that completes.
using StartupCompleter = void (*)(const std::string& id);
void SetStartupCompleter(StartupCompleter completer);

// Ends the pending launch, if any, through the completer (the id is
// dropped when there is none: nobody can show feedback without a display).
void CompletePendingStartup();

} // namespace Launch
