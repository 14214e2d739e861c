// The controls demo on a real X server with a window manager: a menu of its
// menu bar opens on a click and its item takes effect, and a pop-up menu
// appears at the pointer as a surface above the window.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 10000;

template <typename Condition>
bool WaitFor(Condition condition, int milliseconds = kWaitMilliseconds)
{
	return XTest::WaitFor(condition, milliseconds);
}

using XTest::Placed;

// Moves the pointer and clicks. xdotool may report a failure while a menu
// holds the pointer grab although the click arrives, so the effects are
// what the test checks.
void Move(int x, int y, const char* button)
{
	XTest::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
	XTest::Run({"xdotool", "click", button});
}

TEST(ControlsEndToEndTest, MenuItemTakesEffectAndPopUpAppearsAtThePointer)
{
	XTest::Session session(true, {"xdotool"});
	ASSERT_TRUE(session.Started());
	XTest::Screen screen;
	ASSERT_TRUE(screen.Connected());

	pid_t demo = XTest::Spawn({VISTEL_CONTROLS_DEMO_PATH, "150", "120", "649", "469"});
	ASSERT_GT(demo, 0);
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = screen.Find("Vistel controls")) != 0; }));
	Placed content;
	ASSERT_TRUE(WaitFor([&] {
		content = screen.Geometry(window);
		return content.x == 150 && content.y == 120;
	}));

	// Wait for the first drawing: the canvas' top-left square is blue.
	ASSERT_TRUE(WaitFor([&] { return screen.Pixel(content.x + 20, content.y + 40) == 0x5a7db4; }))
	        << std::hex << screen.Pixel(content.x + 20, content.y + 40);

	// A click on "File" opens its menu as a pop-up surface under the title.
	// While the window manager is still taking the window in, a click may
	// be lost, so it is tried again.
	std::vector<Placed> popups;
	bool opened = false;
	for (int attempt = 0; attempt < 5 && !opened; attempt++) {
		Move(content.x + 18, content.y + 9, "1");
		opened = WaitFor([&] { return (popups = screen.Popups()).size() == 1; }, 1000);
	}
	ASSERT_TRUE(opened);
	EXPECT_NEAR(popups[0].x, content.x, 4);
	EXPECT_GT(popups[0].y, content.y + 10);

	// Its second item, "Say Hello", renames the window.
	Move(popups[0].x + 40, popups[0].y + 2 + 18 + 9, "1");
	EXPECT_TRUE(WaitFor([&] { return screen.Name(window) == "Hello"; })) << screen.Name(window);
	EXPECT_TRUE(WaitFor([&] { return screen.Popups().empty(); })) << "the menu closed";

	// A right click on the canvas opens the pop-up menu at the pointer.
	int x = content.x + 200, y = content.y + 150;
	Move(x, y, "3");
	ASSERT_TRUE(WaitFor([&] { return (popups = screen.Popups()).size() == 1; }));
	EXPECT_EQ(popups[0].x, x);
	EXPECT_EQ(popups[0].y, y);
	// A click outside closes it without choosing anything.
	Move(content.x + 450, content.y + 300, "1");
	EXPECT_TRUE(WaitFor([&] { return screen.Popups().empty(); }));
	EXPECT_EQ(screen.Name(window), "Hello");

	// Ctrl+Q, the Quit item's shortcut, ends the program.
	XTest::Run({"xdotool", "key", "ctrl+q"});
	int status = -1;
	bool ended = WaitFor([&] { return waitpid(demo, &status, WNOHANG) == demo; });
	if (!ended)
		XTest::Stop(demo);
	ASSERT_TRUE(ended);
	EXPECT_TRUE(WIFEXITED(status));
}

} // namespace
