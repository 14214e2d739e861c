// Matching key presses with shortcuts.
#include "private/ShortcutKey.h"

#include "InterfaceDefs.h"
#include "Message.h"

namespace Interface {

namespace {

// Reduces a key message to a character with its modifiers and compares that with a menu-style
// shortcut. FromMessage fills the key and Matches tests it; both fold ASCII capitals and ignore
// modifiers other than Shift, Option and Command.
constexpr uint32 kSignificant = B_SHIFT_KEY | B_OPTION_KEY | B_COMMAND_KEY;

uint32 Folded(uint32 character)
{
	return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}

} // namespace

bool ShortcutKey::FromMessage(const BMessage* message, ShortcutKey* key)
{
	int32 modifiers = 0;
	int32 raw = 0;
	const char* bytes = nullptr;
	message->FindInt32("modifiers", &modifiers);
	// Requires Command and exactly one byte, so multibyte characters are no shortcuts. On failure
	// the key is left untouched.
	if ((modifiers & B_COMMAND_KEY) == 0 || message->FindString("bytes", &bytes) != B_OK ||
	    bytes[0] == '\0' || bytes[1] != '\0')
		return false;
	key->character = Folded(static_cast<unsigned char>(bytes[0]));
	key->modifiers = static_cast<uint32>(modifiers) & kSignificant;
	// A key event made up without the unshifted character keeps Shift significant.
	bool knowsRaw = message->FindInt32("raw_char", &raw) == B_OK && raw != 0;
	// True when Shift was needed to type the character: "+" typed over "=" sets it, while "A" over
	// "a" folds to the same letter and does not.
	key->shiftTyped = (modifiers & B_SHIFT_KEY) != 0 && knowsRaw &&
	                  Folded(static_cast<uint32>(raw)) != key->character;
	return true;
}

bool ShortcutKey::Matches(uint32 shortcut, uint32 extras) const
{
	if (shortcut == 0 || Folded(shortcut) != character)
		return false;
	uint32 wanted = (extras & (B_SHIFT_KEY | B_OPTION_KEY)) | B_COMMAND_KEY;
	if (modifiers == wanted)
		return true;
	// A shortcut on "+" declared without Shift still matches, although typing it held Shift down.
	return shiftTyped && (modifiers & ~uint32(B_SHIFT_KEY)) == wanted;
}

} // namespace Interface
