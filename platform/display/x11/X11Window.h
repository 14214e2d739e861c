// The state the X11 backend keeps for one window.
#pragma once

#include "X11Backend.h"

#include <xcb/shm.h>

namespace Display {

// One top-level (or override-redirect pop-up) X window and its framebuffer.
// Guarded by the backend's lock; the pixels themselves belong to the window's
// drawing thread between GetFramebuffer calls.
struct X11Window
{
	WindowId id = kNoWindow;
	xcb_window_t xid = 0;
	xcb_gcontext_t gc = 0;
	IntRect frame; // the program's content frame, screen coordinates
	std::string title;
	uint32 flags = 0;
	WindowId parent = kNoWindow;
	SizeLimits limits;
	bool mapped = false;
	bool mapNotified = false; // the server has said it is mapped
	bool wantsFocus = false;  // focus it when mapped (no window manager)
	bool fullScreen = false;  // shown covering the screen; the X window is the screen
	std::string startupId;    // a launch to end once the window maps

	// Framebuffer: shared memory when shmSegment != 0 (a mapped memfd when
	// shmFile, else a System V segment), else heap.
	uint8* pixels = nullptr;
	size_t pixelBytes = 0;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
	xcb_shm_seg_t shmSegment = 0;
	bool shmFile = false;

	// The last present that put all of the window: where (X window
	// coordinates; empty before the first), and the sequence number just
	// before its requests. An expose the server made before it read them
	// needs no present again.
	IntRect wholePutArea;
	uint32 wholePutAfter = 0;
};

} // namespace Display
