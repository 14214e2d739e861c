// Keyboard focus navigation between the B_NAVIGABLE views of a window.
#pragma once

class BView;

namespace Controls {

// Moves the focus from `from` to the next (or, backward, the previous)
// shown B_NAVIGABLE view of its window, in the order of the view tree,
// wrapping around. True when the focus moved. Window locked.
bool MoveFocus(BView* from, bool backward);

} // namespace Controls
