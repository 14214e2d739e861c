// BScreen: the main screen's frame, asked of the display.
#include "Screen.h"

#include "DisplayLink.h"
#include "InterfaceDefs.h"

BScreen::BScreen(screen_id id) : fValid(id == B_MAIN_SCREEN_ID) {}

BScreen::BScreen(BWindow* /*window*/) : fValid(true) {}

BRect BScreen::Frame() const
{
	if (!fValid)
		return BRect();
	Display::IntRect frame = Interface::DisplayBackend()->ScreenFrame();
	return BRect(frame.left, frame.top, frame.right, frame.bottom);
}

rgb_color BScreen::DesktopColor() const
{
	return ui_color(B_DESKTOP_COLOR);
}
