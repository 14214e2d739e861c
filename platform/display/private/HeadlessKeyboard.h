// The keyboard the headless backend pretends to have: a US layout, so that
// tests can type keys whose character needs Shift as a user would.
#pragma once

#include <SupportDefs.h>

namespace Display {

// The character the key gives with no modifier held (Event::rawChar) when
// it gave `bytes` with `modifiers` held. A key code of the main block or the
// keypad decides; without one, a US-layout character typed with Shift stands
// for its unshifted partner on the same key ('+' for '=', 'A' for 'a').
uint32 HeadlessRawCharacter(const char* bytes, int32 key, uint32 modifiers);

} // namespace Display
