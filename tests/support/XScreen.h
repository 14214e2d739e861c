// A client of the test's X server that looks at the programs' windows from
// outside: finds a window by its title, where it lies, and what it shows.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string>
#include <vector>

namespace XTest {

// A window and its content's left-top on the root and size.
struct Placed
{
	xcb_window_t window = 0;
	int x = 0, y = 0, width = 0, height = 0;
};

// A connection to the server named by DISPLAY. Lives on the test's thread;
// owns its connection. Tests derive from it for their own questions.
class Screen
{
public:
	Screen();
	Screen(const Screen&) = delete;
	Screen& operator=(const Screen&) = delete;
	~Screen();

	bool Connected() const;

	std::string Name(xcb_window_t window);
	bool Viewable(xcb_window_t window);

	// The client window titled `name`, searched two levels below the root
	// (the window manager's frame holds it); with viewableOnly, only a
	// shown one. 0 when there is none.
	xcb_window_t Find(const std::string& name, bool viewableOnly = false);

	Placed Geometry(xcb_window_t window);

	// The shown override-redirect windows at the top level, in stacking
	// order: the open menus and pop-ups. The window manager's helper windows
	// (parked off screen, one pixel large) are left out.
	std::vector<Placed> Popups();

	// The screen's pixel at (x, y) as 0xRRGGBB.
	uint32_t Pixel(int x, int y);

protected:
	xcb_connection_t* Connection() const { return fConnection; }
	xcb_window_t Root() const { return fRoot; }

private:
	xcb_window_t FindBelow(const std::string& name, bool viewableOnly, xcb_window_t parent,
	                       int depth);

	xcb_connection_t* fConnection;
	xcb_window_t fRoot = 0;
};

} // namespace XTest
