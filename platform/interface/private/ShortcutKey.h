// A key press as keyboard shortcuts see it, and the one rule that matches it
// with a shortcut of a menu item or of a window's table.
#pragma once

#include "SupportDefs.h"

class BMessage;

namespace Interface {

// What a B_KEY_DOWN means for shortcuts: the character the key produced
// and the modifiers held. A Shift that was needed to type the character
// (Shift+'=' gives '+' on a US keyboard) belongs to the character, not to
// the shortcut; a Shift the character did not need (Shift+Left, Shift+S)
// counts as an extra modifier. A plain value, used on the window's thread.
struct ShortcutKey
{
	uint32 character = 0;    // as produced; ASCII letters in lower case
	uint32 modifiers = 0;    // Shift, Option and Command held
	bool shiftTyped = false; // Shift was needed to produce the character

	// From a B_KEY_DOWN's "bytes", "modifiers" and "raw_char" (what the key
	// gives unshifted). False when the key cannot be a shortcut: Command is
	// not held, or the key gives more than one byte.
	static bool FromMessage(const BMessage* message, ShortcutKey* key);

	// Whether this is the shortcut `shortcut` with the extra modifiers
	// `extras` (Shift, Option; Command is always required, the rest ignored).
	// Letters match in either case.
	bool Matches(uint32 shortcut, uint32 extras) const;
};

} // namespace Interface
