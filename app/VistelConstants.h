// The command and notification codes that the program's parts exchange
// (menus to windows and the application, the view to its window, the
// application to every window, a scaler to its view).
#pragma once

#include <SupportDefs.h>

// Four-character codes, first character in the most significant byte.
// Fields each code carries, and who handles it, are noted beside it.
enum : uint32
{
	MSG_FILE_OPEN = 'mFOP',
	MSG_CLOSE = 'mCLS',
	MSG_PAGE_SETUP = 'mPSU',
	MSG_PREPARE_PRINT = 'mPPT',
	MSG_PRINT = 'mPRT', // int32 "status": B_OK prints
	MSG_CLEAR_SELECT = 'mCSL',
	MSG_SELECT_ALL = 'mSAL',
	MSG_PAGE_FIRST = 'mPGF',
	MSG_PAGE_LAST = 'mPGL',
	MSG_PAGE_NEXT = 'mPGN',
	MSG_PAGE_PREV = 'mPGP',
	MSG_GOTO_PAGE = 'mGTP', // int32 "page", counted from 1
	MSG_FILE_NEXT = 'mFLN',
	MSG_FILE_PREV = 'mFLP',
	MSG_DITHER_IMAGE = 'mDIM',
	MSG_ROTATE_90 = 'mR90',
	MSG_ROTATE_270 = 'mR27',
	MSG_MIRROR_VERTICAL = 'mMIV',
	MSG_MIRROR_HORIZONTAL = 'mMIH',
	MSG_INVERT = 'mINV',
	MSG_SLIDE_SHOW = 'mSSW',
	MSG_SLIDE_SHOW_DELAY = 'mSSD', // float "value": seconds
	MSG_ORIGINAL_SIZE = 'mOSZ',
	MSG_ZOOM_IN = 'mZIN',
	MSG_ZOOM_OUT = 'mZOU',
	MSG_SCALE_BILINEAR = 'mSBL',
	MSG_SHRINK_TO_WINDOW = 'mSTW',
	MSG_ZOOM_TO_WINDOW = 'mZTW',
	MSG_FULL_SCREEN = 'mFSC',
	MSG_SHOW_CAPTION = 'mSCP',
	// int32 "be:translator", int32 "be:type", entry_ref "directory",
	// string "name".
	MSG_SAVE_PANEL = 'mFSP',
	MSG_UPDATE_STATUS = 'mUPS', // string "status", optional
	MSG_SELECTION = 'mSEL',     // bool "has_selection"
	MSG_UPDATE_RECENT_DOCUMENTS = 'mURD',
	MSG_WINDOW_QUIT = 'mWQT',
	MSG_CLIPBOARD_CHANGED = 'mCLP', // bool "data_available"
	MSG_INVALIDATE = 'mIVD',
};
