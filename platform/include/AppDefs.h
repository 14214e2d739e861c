// The platform's standard message codes: application life cycle, input
// events, window notifications, editing commands and replies.
#pragma once

#include "SupportDefs.h"

enum : uint32
{
	// Application life cycle.
	// A second launch of a single-launch application without arguments: the
	// running instance gets this message (no fields) in MessageReceived,
	// where a viewer would, for example, show its Open panel.
	B_SILENT_RELAUNCH = 'AREL',
	B_QUIT_REQUESTED = '_QRQ',
	B_ABOUT_REQUESTED = '_ABR',
	B_READY_TO_RUN = '_RTR',
	B_ARGV_RECEIVED = '_ARG',
	B_REFS_RECEIVED = '_RRC',
	B_PULSE = '_PUL',
	B_CANCEL = '_CNC',
	B_SAVE_REQUESTED = 'SAVE',

	// Data exchange: drag-and-drop negotiation and the clipboard.
	B_SIMPLE_DATA = 'DATA',
	B_MIME_DATA = 'MIME',
	B_COPY_TARGET = 'DDCP',
	B_CLIPBOARD_CHANGED = 'CLCH',

	// Input events.
	B_MOUSE_DOWN = '_MDN',
	B_MOUSE_UP = '_MUP',
	B_MOUSE_MOVED = '_MMV',
	B_MOUSE_WHEEL_CHANGED = '_MWC',
	B_KEY_DOWN = '_KYD',
	B_KEY_UP = '_KYU',
	B_MODIFIERS_CHANGED = '_MCH',

	// Window and view notifications.
	B_WINDOW_ACTIVATED = '_ACT',
	B_WINDOW_RESIZED = '_WRS',
	B_WINDOW_MOVED = '_WMV',
	B_VIEW_RESIZED = '_VRS',
	B_VIEW_MOVED = '_VMV',
	B_ZOOM = '_WZM',
	B_MINIMIZE = '_WMZ',
	B_SCREEN_CHANGED = '_SCH',
	B_WORKSPACE_ACTIVATED = '_WAC',

	// Replies.
	B_NO_REPLY = '_NRP',
	B_MESSAGE_NOT_UNDERSTOOD = '_NUN',
	B_REPLY = '_RPY',

	// Editing commands.
	B_CUT = 'CCUT',
	B_COPY = 'COPY',
	B_PASTE = 'PSTE',
	B_SELECT_ALL = 'SALL',
	B_UNDO = 'UNDO',

	// Scripting and notices.
	B_SET_PROPERTY = 'PSET',
	B_GET_PROPERTY = 'PGET',
	B_NODE_MONITOR = 'NDMN',
	B_OBSERVER_NOTICE_CHANGE = 'NTCH',
};
