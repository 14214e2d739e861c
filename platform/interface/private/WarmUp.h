// Start-up work that a desktop process will surely need soon, done on
// background threads while the main thread sets up the display and its
// windows: the font configuration, and what higher kits register.
#pragma once

namespace Interface {

typedef void (*WarmUpWork)();

// Adds work to run when warming up starts; called from static initialisers
// of higher kits (any thread, before main). Work must be safe to run at the
// same time as its first use elsewhere: a function-local static whose first
// user simply waits is.
void AddWarmUp(WarmUpWork work);

// Starts every warm-up, each on a thread of its own, once per process. The
// kit calls it when a real display has opened, never for the headless one,
// so tests stay on one thread. The threads are joined as the process exits.
void StartWarmUps();

} // namespace Interface
