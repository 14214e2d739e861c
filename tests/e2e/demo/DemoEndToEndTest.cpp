// The demo program on a real X server with a window manager: its window
// appears at the frame it asks for, shows what its views draw, a click
// reaches the view under it, and the close box ends the program.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <string>

#include "../display/XServer.h"

namespace {

constexpr int kWaitMilliseconds = 10000;

// A client of the test's server that looks at the demo from outside.
class Screen
{
public:
	Screen() : fConnection(xcb_connect(nullptr, nullptr))
	{
		fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
	}
	~Screen() { xcb_disconnect(fConnection); }

	bool Connected() const { return !xcb_connection_has_error(fConnection); }

	xcb_atom_t Atom(const char* name)
	{
		auto reply = xcb_intern_atom_reply(
		        fConnection, xcb_intern_atom(fConnection, 0, uint16_t(strlen(name)), name),
		        nullptr);
		xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	}

	std::string Name(xcb_window_t window)
	{
		auto reply =
		        xcb_get_property_reply(fConnection,
		                               xcb_get_property(fConnection, 0, window, XCB_ATOM_WM_NAME,
		                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
		                               nullptr);
		std::string name;
		if (reply != nullptr)
			name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
			            size_t(xcb_get_property_value_length(reply)));
		free(reply);
		return name;
	}

	// The client window named `name`, searched two levels below the root
	// (the window manager's frame holds it).
	xcb_window_t Find(const std::string& name, xcb_window_t parent = 0, int depth = 0)
	{
		if (parent == 0)
			parent = fRoot;
		auto tree = xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, parent), nullptr);
		if (tree == nullptr)
			return 0;
		xcb_window_t found = 0;
		xcb_window_t* children = xcb_query_tree_children(tree);
		for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; i++) {
			if (Name(children[i]) == name)
				found = children[i];
			else if (depth < 2)
				found = Find(name, children[i], depth + 1);
		}
		free(tree);
		return found;
	}

	// The window's content: left-top on the root and size.
	void Geometry(xcb_window_t window, int* x, int* y, int* width, int* height)
	{
		auto place = xcb_translate_coordinates_reply(
		        fConnection, xcb_translate_coordinates(fConnection, window, fRoot, 0, 0), nullptr);
		auto geometry =
		        xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window), nullptr);
		*x = place != nullptr ? place->dst_x : -1;
		*y = place != nullptr ? place->dst_y : -1;
		*width = geometry != nullptr ? geometry->width : 0;
		*height = geometry != nullptr ? geometry->height : 0;
		free(place);
		free(geometry);
	}

	// The screen's pixel at (x, y) as 0xRRGGBB.
	uint32_t Pixel(int x, int y)
	{
		auto image = xcb_get_image_reply(fConnection,
		                                 xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP,
		                                               fRoot, int16_t(x), int16_t(y), 1, 1, ~0u),
		                                 nullptr);
		uint32_t value = 0xdeadbeef;
		if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
			const uint8_t* data = xcb_get_image_data(image);
			value = (uint32_t(data[2]) << 16) | (uint32_t(data[1]) << 8) | data[0];
		}
		free(image);
		return value;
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
		xcb_send_event(fConnection, 0, fRoot,
		               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		               reinterpret_cast<const char*>(&event));
		xcb_flush(fConnection);
	}

private:
	xcb_connection_t* fConnection;
	xcb_window_t fRoot = 0;
};

// Waits (without spinning) for a condition that another process makes true.
template <typename Condition> bool WaitFor(Condition condition)
{
	for (int waited = 0; waited < kWaitMilliseconds; waited += 20) {
		if (condition())
			return true;
		poll(nullptr, 0, 20);
	}
	return condition();
}

TEST(DemoEndToEndTest, WindowAppearsDrawsTakesAClickAndClosesWithTheCloseBox)
{
	if (!XTest::Xvfb::Available() || !XTest::OnPath("xdotool"))
		GTEST_SKIP() << "Xvfb or xdotool is missing";
	XTest::Xvfb server;
	ASSERT_TRUE(server.Start());
	ASSERT_TRUE(server.StartWindowManager());
	Screen screen;
	ASSERT_TRUE(screen.Connected());

	pid_t demo = XTest::Spawn({VISTEL_DEMO_PATH, "150", "120", "789", "599"});
	ASSERT_GT(demo, 0);
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = screen.Find("Vistel demo")) != 0; }));

	// The content lies where the frame asked, at its pixel size.
	int x = 0, y = 0, width = 0, height = 0;
	ASSERT_TRUE(WaitFor([&] {
		screen.Geometry(window, &x, &y, &width, &height);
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
