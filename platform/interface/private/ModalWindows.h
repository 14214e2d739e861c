// The shown modal windows of the process and whom they block, so that a
// window under a modal dialog ignores clicks and keys and raises the dialog.
#pragma once

#include <vector>

#include "AppDefs.h"
#include "display/Types.h"

class BWindow;

namespace Interface {

// Called by a modal window when it is shown (again, when its subset
// changes) and when it is hidden or quits; any thread holding that window's
// lock. appModal blocks every other window; else only those in subset.
void RegisterModal(BWindow* modal, Display::WindowId id, bool appModal,
                   const std::vector<BWindow*>& subset);
void UnregisterModal(BWindow* modal);

// The display id of a shown modal window that blocks input to window, or
// kNoWindow. Any thread.
Display::WindowId BlockingModal(const BWindow* window);

// The input a modal dialog keeps from the windows it blocks (presses,
// releases, keys and the wheel; movements still pass).
bool IsBlockedInput(uint32 what);

} // namespace Interface
