// BScreen: the screen a window is on, its frame and pixel format.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"

class BWindow;

// The main screen (the platform has one). Frame() is in screen coordinates,
// (0, 0, width - 1, height - 1). A plain value, any thread; asks the display
// each time, so a changed screen size shows.
class BScreen
{
public:
	explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
	explicit BScreen(BWindow* window);
	~BScreen() = default;

	bool IsValid() const { return fValid; }
	status_t SetToNext() { return B_ERROR; }
	screen_id ID() const { return B_MAIN_SCREEN_ID; }
	BRect Frame() const;
	color_space ColorSpace() const { return B_RGB32; }
	rgb_color DesktopColor() const;
	status_t WaitForRetrace() const { return B_OK; }

private:
	bool fValid;
};
