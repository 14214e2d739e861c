// The headless backend's pretend US keyboard: what a key gives unshifted.
#include "private/HeadlessKeyboard.h"

#include <InterfaceDefs.h>

#include <cstring>

namespace Display {

namespace {

// What one key gives without and with Shift. Letter keys have no entry; HeadlessRawCharacter works
// those out from the bytes.
struct KeyCharacters
{
	int32 key; // the key code, as the X11 backend numbers a PC keyboard
	char plain;
	char shifted;
};

// The main block must stay ahead of the keypad: the search by shifted character takes the first
// match, so '*' finds the 8 key and not the keypad's '*'.
constexpr KeyCharacters kKeys[] = {{0x11, '`', '~'},
                                   {0x12, '1', '!'},
                                   {0x13, '2', '@'},
                                   {0x14, '3', '#'},
                                   {0x15, '4', '$'},
                                   {0x16, '5', '%'},
                                   {0x17, '6', '^'},
                                   {0x18, '7', '&'},
                                   {0x19, '8', '*'},
                                   {0x1a, '9', '('},
                                   {0x1b, '0', ')'},
                                   {0x1c, '-', '_'},
                                   {0x1d, '=', '+'},
                                   {0x31, '[', '{'},
                                   {0x32, ']', '}'},
                                   {0x33, '\\', '|'},
                                   {0x45, ';', ':'},
                                   {0x46, '\'', '"'},
                                   {0x53, ',', '<'},
                                   {0x54, '.', '>'},
                                   {0x55, '/', '?'},
                                   {0x5e, ' ', ' '},
                                   // The keypad gives the same character with or without Shift.
                                   {0x23, '/', '/'},
                                   {0x24, '*', '*'},
                                   {0x25, '-', '-'},
                                   {0x3a, '+', '+'},
                                   {0x37, '7', '7'},
                                   {0x38, '8', '8'},
                                   {0x39, '9', '9'},
                                   {0x48, '4', '4'},
                                   {0x49, '5', '5'},
                                   {0x4a, '6', '6'},
                                   {0x58, '1', '1'},
                                   {0x59, '2', '2'},
                                   {0x5a, '3', '3'},
                                   {0x64, '0', '0'},
                                   {0x65, '.', '.'}};

// The first character of UTF-8 text as a code point (0 for none).
uint32 FirstCodePoint(const char* bytes)
{
	const auto* text = reinterpret_cast<const unsigned char*>(bytes);
	if (text[0] < 0x80)
		return text[0];
	// The lead byte tells the sequence length, and the mask keeps its payload bits: 0x1f for two
	// bytes, 0x0f for three, 0x07 for four. For C3 A9 that leaves 3, and (3 << 6) | 0x29 gives
	// 0xe9.
	int32 length = text[0] >= 0xf0 ? 4 : text[0] >= 0xe0 ? 3 : 2;
	uint32 point = text[0] & (0x3f >> (length - 1));
	for (int32 i = 1; i < length; i++) {
		// A broken sequence yields its lead byte as is. The terminating zero fails this test too,
		// so a truncated character never reads past the end of the string.
		if ((text[i] & 0xc0) != 0x80)
			return text[0];
		point = (point << 6) | (text[i] & 0x3f);
	}
	return point;
}

} // namespace

// A key that gives no bytes has no raw character, even if its code is in the table. Otherwise the
// key code wins over the bytes: 0x12 with "!" gives '1'. The default key 0 matches no entry and
// falls through to the bytes.
uint32 HeadlessRawCharacter(const char* bytes, int32 key, uint32 modifiers)
{
	if (bytes == nullptr || bytes[0] == '\0')
		return 0;
	for (const KeyCharacters& entry : kKeys) {
		if (entry.key == key)
			return uint8(entry.plain);
	}
	uint32 character = FirstCodePoint(bytes);
	// Without Shift the character is taken as already unshifted; beyond ASCII there is no US key
	// to map back to.
	if ((modifiers & B_SHIFT_KEY) == 0 || character >= 0x80)
		return character;
	if (character >= 'A' && character <= 'Z')
		return character - 'A' + 'a';
	for (const KeyCharacters& entry : kKeys) {
		// Undoes Shift by character, so "?" gives '/'. Keys above 0x55 are left out because they
		// give the same character either way, which the final return covers.
		if (entry.key >= 0x11 && entry.key <= 0x55 && uint8(entry.shifted) == character)
			return uint8(entry.plain);
	}
	return character;
}

} // namespace Display
