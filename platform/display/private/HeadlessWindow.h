// The state the headless backend keeps for one window.
#pragma once

#include "../HeadlessBackend.h"

namespace Display {

// One window: what the kit draws into, and what the screen shows of it.
struct HeadlessBackend::Window
{
	WindowId id = kNoWindow;
	IntRect frame;
	std::string title;
	uint32 flags = 0;
	WindowId parent = kNoWindow;
	SizeLimits limits;
	bool shown = false;
	std::vector<uint32> framebuffer;
	int32 bufferWidth = 0;
	int32 bufferHeight = 0;
	std::vector<uint32> presented; // frame-sized copy of what was presented
	int32 presentedWidth = 0;
	int32 presentedHeight = 0;
	int32 presentCount = 0;
};

} // namespace Display
