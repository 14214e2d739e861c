// The X11 backend's keyboard: the xkbcommon keymap of the core keyboard,
// key events turned into the bytes, key codes and modifiers of the API.
#include "X11Backend.h"

#include "X11Window.h"

#include <InterfaceDefs.h>

// xcb's XKB header names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>

namespace Display {

namespace {

// The keyboard's key codes by Linux evdev code (X key code - 8), as the API
// numbers the keys of a PC keyboard.
constexpr uint8 kKeyCodes[128] = {
        // 0-15: -, Esc, 1..0, -, =, Backspace, Tab
        0, 0x01, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x26,
        // 16-31: Q..P, [, ], Enter, LCtrl, A, S
        0x27, 0x28, 0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e, 0x2f, 0x30, 0x31, 0x32, 0x47, 0x5c, 0x3c,
        0x3d,
        // 32-47: D..L, ;, ', `, LShift, \, Z, X, C, V
        0x3e, 0x3f, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x11, 0x4b, 0x33, 0x4c, 0x4d, 0x4e,
        0x4f,
        // 48-63: B, N, M, ",", ., /, RShift, KP*, LAlt, Space, CapsLock, F1..F5
        0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x24, 0x5d, 0x5e, 0x3b, 0x02, 0x03, 0x04, 0x05,
        0x06,
        // 64-79: F6..F10, NumLock, ScrollLock, KP7, KP8, KP9, KP-, KP4, KP5, KP6, KP+, KP1
        0x07, 0x08, 0x09, 0x0a, 0x0b, 0x22, 0x0f, 0x37, 0x38, 0x39, 0x25, 0x48, 0x49, 0x4a, 0x3a,
        0x58,
        // 80-95: KP2, KP3, KP0, KP., -, -, <>, F11, F12, -...
        0x59, 0x5a, 0x64, 0x65, 0, 0, 0x69, 0x0c, 0x0d, 0, 0, 0, 0, 0, 0, 0,
        // 96-111: KPEnter, RCtrl, KP/, SysRq, RAlt, -, Home, Up, PgUp, Left, Right, End, Down,
        // PgDn, Insert, Delete
        0x5b, 0x60, 0x23, 0x0e, 0x5f, 0, 0x20, 0x57, 0x21, 0x61, 0x63, 0x35, 0x62, 0x36, 0x1f, 0x34,
        // 112-127: ..., Pause (119), LMeta (125), RMeta, Menu
        0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0x66, 0x67, 0x68};

struct SpecialKey
{
	xkb_keysym_t keysym;
	uint8 byte;
};

// Keys whose bytes are not their character.
constexpr SpecialKey kSpecialKeys[] = {{XKB_KEY_Left, B_LEFT_ARROW},
                                       {XKB_KEY_KP_Left, B_LEFT_ARROW},
                                       {XKB_KEY_Right, B_RIGHT_ARROW},
                                       {XKB_KEY_KP_Right, B_RIGHT_ARROW},
                                       {XKB_KEY_Up, B_UP_ARROW},
                                       {XKB_KEY_KP_Up, B_UP_ARROW},
                                       {XKB_KEY_Down, B_DOWN_ARROW},
                                       {XKB_KEY_KP_Down, B_DOWN_ARROW},
                                       {XKB_KEY_Return, B_ENTER},
                                       {XKB_KEY_KP_Enter, B_ENTER},
                                       {XKB_KEY_BackSpace, B_BACKSPACE},
                                       {XKB_KEY_Tab, B_TAB},
                                       {XKB_KEY_ISO_Left_Tab, B_TAB},
                                       {XKB_KEY_Escape, B_ESCAPE},
                                       {XKB_KEY_Delete, B_DELETE},
                                       {XKB_KEY_KP_Delete, B_DELETE},
                                       {XKB_KEY_Home, B_HOME},
                                       {XKB_KEY_KP_Home, B_HOME},
                                       {XKB_KEY_End, B_END},
                                       {XKB_KEY_KP_End, B_END},
                                       {XKB_KEY_Page_Up, B_PAGE_UP},
                                       {XKB_KEY_KP_Page_Up, B_PAGE_UP},
                                       {XKB_KEY_Page_Down, B_PAGE_DOWN},
                                       {XKB_KEY_KP_Page_Down, B_PAGE_DOWN},
                                       {XKB_KEY_Insert, B_INSERT},
                                       {XKB_KEY_KP_Insert, B_INSERT},
                                       {XKB_KEY_Print, B_FUNCTION_KEY},
                                       {XKB_KEY_Scroll_Lock, B_FUNCTION_KEY},
                                       {XKB_KEY_Pause, B_FUNCTION_KEY}};

struct ModifierKey
{
	xkb_keysym_t keysym;
	uint32 bits;
};

// Which side of a modifier is held; Control is the Command key here too.
constexpr ModifierKey kModifierKeys[] = {
        {XKB_KEY_Shift_L, B_LEFT_SHIFT_KEY},
        {XKB_KEY_Shift_R, B_RIGHT_SHIFT_KEY},
        {XKB_KEY_Control_L, B_LEFT_CONTROL_KEY | B_LEFT_COMMAND_KEY},
        {XKB_KEY_Control_R, B_RIGHT_CONTROL_KEY | B_RIGHT_COMMAND_KEY},
        {XKB_KEY_Alt_L, B_LEFT_OPTION_KEY},
        {XKB_KEY_Alt_R, B_RIGHT_OPTION_KEY},
        {XKB_KEY_Meta_L, B_LEFT_OPTION_KEY},
        {XKB_KEY_Meta_R, B_RIGHT_OPTION_KEY},
        {XKB_KEY_ISO_Level3_Shift, 0},
        {XKB_KEY_Caps_Lock, 0},
        {XKB_KEY_Num_Lock, 0},
        {XKB_KEY_Super_L, 0},
        {XKB_KEY_Super_R, 0}};

const ModifierKey* FindModifierKey(xkb_keysym_t keysym)
{
	for (const ModifierKey& key : kModifierKeys) {
		if (key.keysym == keysym)
			return &key;
	}
	return nullptr;
}

} // namespace

void X11Backend::PrefetchKeyboard()
{
	xcb_prefetch_extension_data(fConnection, &xcb_xkb_id);
}

bool X11Backend::HasKeyboardExtension()
{
	// Asked with the other extensions: no round trip of its own.
	const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(fConnection, &xcb_xkb_id);
	return xkb != nullptr && xkb->present;
}

void X11Backend::LoadKeyboard()
{
	std::string error;
	if (!InitKeyboard(&error))
		fprintf(stderr, "%s: %s; keys are ignored\n", fAppName.c_str(), error.c_str());
}

bool X11Backend::InitKeyboard(std::string* error)
{
	uint16 major, minor;
	if (!xkb_x11_setup_xkb_extension(
	            fConnection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
	            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &fXkbEventBase, nullptr)) {
		*error = "the X server has no XKB keyboard extension";
		return false;
	}
	fXkbContext = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
	fKeyboardDevice = xkb_x11_get_core_keyboard_device_id(fConnection);
	if (fXkbContext == nullptr || fKeyboardDevice < 0) {
		*error = "cannot read the keyboard of the X server";
		return false;
	}
	ReloadKeymap();
	if (fKeymap == nullptr) {
		*error = "cannot read the keymap of the X server";
		return false;
	}
	uint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
	uint16 mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
	                  XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_VIRTUAL_MODS;
	xcb_xkb_select_events(fConnection, fKeyboardDevice, events, 0, events, mapParts, mapParts,
	                      nullptr);
	// Held keys then repeat as presses alone, which marks them as repeats.
	xcb_xkb_per_client_flags(fConnection, fKeyboardDevice,
	                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
	                         XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0);
	return true;
}

void X11Backend::FreeKeyboard()
{
	xkb_state_unref(fTextState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fXkbContext);
	fTextState = nullptr;
	fKeymap = nullptr;
	fXkbContext = nullptr;
}

void X11Backend::ReloadKeymap()
{
	xkb_keymap* keymap = xkb_x11_keymap_new_from_device(fXkbContext, fConnection, fKeyboardDevice,
	                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (keymap == nullptr)
		return; // keep the old one
	xkb_state* state = xkb_state_new(keymap);
	if (state == nullptr) {
		xkb_keymap_unref(keymap);
		return;
	}
	xkb_state_unref(fTextState);
	xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fTextState = state;
}

void X11Backend::HandleXkb(xcb_generic_event_t* event)
{
	// Every XKB event starts with the same header: its kind is the second byte.
	uint8 kind = reinterpret_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event)->xkbType;
	if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
		ReloadKeymap();
}

// The API's modifiers from the core state of an event.
uint32 X11Backend::Modifiers(uint16 state) const
{
	uint32 modifiers = 0;
	uint32 sides = fSideModifiers;
	if (state & XCB_MOD_MASK_SHIFT) {
		modifiers |= B_SHIFT_KEY | ((sides & (B_LEFT_SHIFT_KEY | B_RIGHT_SHIFT_KEY)) != 0
		                                    ? sides & (B_LEFT_SHIFT_KEY | B_RIGHT_SHIFT_KEY)
		                                    : uint32(B_LEFT_SHIFT_KEY));
	}
	if (state & XCB_MOD_MASK_CONTROL) {
		uint32 mask =
		        B_LEFT_CONTROL_KEY | B_RIGHT_CONTROL_KEY | B_LEFT_COMMAND_KEY | B_RIGHT_COMMAND_KEY;
		modifiers |= B_COMMAND_KEY | B_CONTROL_KEY |
		             ((sides & mask) != 0 ? sides & mask
		                                  : uint32(B_LEFT_CONTROL_KEY | B_LEFT_COMMAND_KEY));
	}
	if (state & XCB_MOD_MASK_1) {
		uint32 mask = B_LEFT_OPTION_KEY | B_RIGHT_OPTION_KEY;
		modifiers |=
		        B_OPTION_KEY | ((sides & mask) != 0 ? sides & mask : uint32(B_LEFT_OPTION_KEY));
	}
	if (state & XCB_MOD_MASK_LOCK)
		modifiers |= B_CAPS_LOCK;
	if (state & XCB_MOD_MASK_2)
		modifiers |= B_NUM_LOCK;
	return modifiers;
}

// The core state bits a key event would have after a modifier key changed.
static uint16 StateAfter(uint16 state, xkb_keysym_t keysym, bool press)
{
	uint16 bit = 0;
	switch (keysym) {
	case XKB_KEY_Shift_L:
	case XKB_KEY_Shift_R:
		bit = XCB_MOD_MASK_SHIFT;
		break;
	case XKB_KEY_Control_L:
	case XKB_KEY_Control_R:
		bit = XCB_MOD_MASK_CONTROL;
		break;
	case XKB_KEY_Alt_L:
	case XKB_KEY_Alt_R:
	case XKB_KEY_Meta_L:
	case XKB_KEY_Meta_R:
		bit = XCB_MOD_MASK_1;
		break;
	case XKB_KEY_Caps_Lock:
		return press ? state ^ XCB_MOD_MASK_LOCK : state;
	case XKB_KEY_Num_Lock:
		return press ? state ^ XCB_MOD_MASK_2 : state;
	default:
		return state;
	}
	return press ? state | bit : state & ~bit;
}

// The special key's byte for keysym, or 0.
static uint8 SpecialByte(xkb_keysym_t keysym)
{
	if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
		return B_FUNCTION_KEY;
	for (const SpecialKey& special : kSpecialKeys) {
		if (special.keysym == keysym)
			return special.byte;
	}
	return 0;
}

// What the key gives with no modifier held, so that shortcuts can tell a
// Shift that was needed to type a character from one that was added.
uint32 X11Backend::RawCharacter(uint8 keycode, uint16 state)
{
	xkb_state_update_mask(fTextState, 0, 0, state & XCB_MOD_MASK_2, 0, 0, (state >> 13) & 3);
	xkb_keysym_t keysym = xkb_state_key_get_one_sym(fTextState, keycode);
	if (uint8 special = SpecialByte(keysym))
		return special;
	return xkb_state_key_get_utf32(fTextState, keycode);
}

// Fills bytes and key of a key event; false when the key gives no bytes.
bool X11Backend::TranslateKey(uint8 keycode, uint16 state, Event* event)
{
	event->rawChar = RawCharacter(keycode, state);
	uint32 evdev = keycode >= 8 ? keycode - 8u : 0u;
	event->key = evdev < 128 ? kKeyCodes[evdev] : 0;
	// Text comes from the key as if Control were up, so Control+Q gives "q".
	uint32 group = (state >> 13) & 3;
	uint32 depressed = state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_1 | XCB_MOD_MASK_3 |
	                            XCB_MOD_MASK_4 | XCB_MOD_MASK_5);
	uint32 locked = state & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
	xkb_state_update_mask(fTextState, depressed, 0, locked, 0, 0, group);
	xkb_keysym_t keysym = xkb_state_key_get_one_sym(fTextState, keycode);
	if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) {
		event->bytes[0] = B_FUNCTION_KEY;
		event->byteCount = 1;
		event->key = B_F1_KEY + int32(keysym - XKB_KEY_F1);
		return true;
	}
	for (const SpecialKey& special : kSpecialKeys) {
		if (special.keysym == keysym) {
			event->bytes[0] = char(special.byte);
			event->byteCount = 1;
			return true;
		}
	}
	int length = xkb_state_key_get_utf8(fTextState, keycode, event->bytes, sizeof(event->bytes));
	if (length <= 0 || size_t(length) >= sizeof(event->bytes)) {
		event->bytes[0] = '\0';
		event->byteCount = 0;
		return false;
	}
	event->byteCount = length;
	return true;
}

void X11Backend::TrackModifierKey(uint32 keysym, bool press)
{
	const ModifierKey* key = FindModifierKey(keysym);
	if (key == nullptr)
		return;
	if (press)
		fSideModifiers |= key->bits;
	else
		fSideModifiers &= ~key->bits;
}

void X11Backend::HandleKey(const xcb_key_press_event_t* event, bool press)
{
	if (fTextState == nullptr)
		return; // no keymap could be read
	Event result;
	result.type = press ? EventType::kKeyDown : EventType::kKeyUp;
	result.when = MonotonicNow();
	// The level-1 symbol tells modifier keys apart from the others.
	xkb_state_update_mask(fTextState, 0, 0, 0, 0, 0, (event->state >> 13) & 3);
	xkb_keysym_t plain = xkb_state_key_get_one_sym(fTextState, event->detail);
	bool modifierKey = FindModifierKey(plain) != nullptr;
	// A key held since before the focus came: its repeats and its release
	// are not ours. Modifiers still count, through the state of later keys.
	if (!modifierKey && fStaleKeys.test(event->detail)) {
		if (!press)
			fStaleKeys.reset(event->detail);
		return;
	}
	uint16 state = event->state;
	if (modifierKey) {
		state = StateAfter(state, plain, press);
		result.type = EventType::kModifiersChanged;
	} else if (!TranslateKey(event->detail, state, &result)) {
		return;
	}
	if (press && result.type == EventType::kKeyDown && result.bytes[0] == B_ESCAPE &&
	    result.byteCount == 1)
		CancelDragFromKey();
	result.repeat = press && fKeysDown[event->detail];
	fKeysDown[event->detail] = press;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fLastTime = event->time;
		if (modifierKey)
			TrackModifierKey(plain, press);
		fPointer.modifiers = Modifiers(state);
		result.modifiers = fPointer.modifiers;
		result.screenWhere = {event->root_x, event->root_y};
		X11Window* window = FindNative(event->event);
		if (window == nullptr)
			return;
		IntRect geometry = NativeGeometry(*window);
		result.window = window->id;
		result.where = {event->event_x + geometry.left - window->frame.left,
		                event->event_y + geometry.top - window->frame.top};
		result.buttons = fPointer.buttons;
	}
	Deliver(result);
}

} // namespace Display
