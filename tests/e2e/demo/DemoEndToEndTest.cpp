// The demo program on a real X server with a window manager: its window
// appears at the frame it asks for, shows what its views draw, a click
// reaches the view under it, and the close box ends the program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 10000;

// The test's view of the demo from outside, with the close box.
class Screen : public XTest::Screen
{
public:
	xcb_atom_t Atom(const char* name)
	{
		auto reply = xcb_intern_atom_reply(
		        Connection(), xcb_intern_atom(Connection(), 0, uint16_t(strlen(name)), name),
		        nullptr);
		xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	}

	// What the close box does: ask the window manager to close the window.
	void Close(xcb_window_t window)
	{
		xcb_client_message_event_t event = {};
		event.response_type = XCB_CLIENT_MESSAGE;
		event.format = 32;
		event.window = window;
		event.type = Atom("_NET_CLOSE_WINDOW");
		event.data.data32[0] = XCB_CURRENT_TIME;
		event.data.data32[1] = 2; // from a pager or the user
		xcb_send_event(Connection(), 0, Root(),
		               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		               reinterpret_cast<const char*>(&event));
		xcb_flush(Connection());
	}
};

template <typename Condition> bool WaitFor(Condition condition)
{
	return XTest::WaitFor(condition, kWaitMilliseconds);
}

TEST(DemoEndToEndTest, WindowAppearsDrawsTakesAClickAndClosesWithTheCloseBox)
{
	XTest::Session session(true, {"xdotool"});
	ASSERT_TRUE(session.Started());
	Screen screen;
	ASSERT_TRUE(screen.Connected());

	pid_t demo = XTest::Spawn({VISTEL_DEMO_PATH, "150", "120", "789", "599"});
	ASSERT_GT(demo, 0);
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = screen.Find("Vistel demo")) != 0; }));

	// The content lies where the frame asked, at its pixel size.
	int x = 0, y = 0, width = 0, height = 0;
	ASSERT_TRUE(WaitFor([&] {
		XTest::Placed content = screen.Geometry(window);
		x = content.x, y = content.y, width = content.width, height = content.height;
		return x == 150 && y == 120;
	})) << "content at "
	    << x << "," << y;
	EXPECT_EQ(width, 640);
	EXPECT_EQ(height, 480);

	// The swatch (10, 10)-(209, 109) is red; the shapes view's square green.
	EXPECT_TRUE(WaitFor([&] { return screen.Pixel(150 + 60, 120 + 60) == 0xff0000; }))
	        << std::hex << screen.Pixel(150 + 60, 120 + 60);
	EXPECT_EQ(screen.Pixel(150 + 240, 120 + 30), 0x00a000u);
	EXPECT_EQ(screen.Pixel(150 + 215, 120 + 60), 0xffffffu); // between the views

	// A click on the swatch reaches it: it turns blue; its neighbour does not change.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "200", "170", "click", "1"}), 0);
	EXPECT_TRUE(WaitFor([&] { return screen.Pixel(150 + 60, 120 + 60) == 0x0000ff; }))
	        << std::hex << screen.Pixel(150 + 60, 120 + 60);
	EXPECT_EQ(screen.Pixel(150 + 240, 120 + 30), 0x00a000u);

	// The close box asks the window, which ends the program.
	screen.Close(window);
	int status = -1;
	bool ended = WaitFor([&] { return waitpid(demo, &status, WNOHANG) == demo; });
	if (!ended)
		XTest::Stop(demo);
	ASSERT_TRUE(ended);
	EXPECT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DemoEndToEndTest, WithoutADisplayTheDemoSaysSoAndFails)
{
	std::string command = std::string("env -u DISPLAY ") + VISTEL_DEMO_PATH + " 2>&1";
	FILE* output = popen(command.c_str(), "r");
	ASSERT_NE(output, nullptr);
	char line[256] = {};
	ASSERT_NE(fgets(line, sizeof(line), output), nullptr);
	int status = pclose(output);
	EXPECT_EQ(std::string(line).rfind("vistel: cannot open the display", 0), 0u) << line;
	EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
