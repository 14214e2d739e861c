// A screen-sized framebuffer, shared with the server and faulted in while the
// first window maps. A window manager that enlarges the new window (most
// maximise or fill the screen) would otherwise have the window wait for a new
// buffer of that size; on a virtual machine its page faults alone cost a few
// milliseconds of the first frame.
#pragma once

#include "../Types.h"

#include <xcb/shm.h>

#include <thread>

namespace Display {

struct X11SpareFramebuffer
{
	WindowId owner = kNoWindow; // the window it is kept for
	uint8* pixels = nullptr;    // a mapped memfd, zeroed
	size_t bytes = 0;
	xcb_shm_seg_t segment = 0;
	xcb_void_cookie_t attach = {};
	std::thread faulting;
};

} // namespace Display
