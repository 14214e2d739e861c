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

#include "../display/XServer.h"

namespace {

constexpr int kWaitMilliseconds = 10000;

// Waits (without spinning) for a condition that another process makes true.
template <typename Condition>
bool WaitFor(Condition condition, int milliseconds = kWaitMilliseconds)
{
	for (int waited = 0; waited < milliseconds; waited += 20) {
		if (condition())
			return true;
		poll(nullptr, 0, 20);
	}
	return condition();
}

struct Placed
{
	xcb_window_t window = 0;
	int x = 0, y = 0, width = 0, height = 0;
};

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

	// The client window named name, searched two levels below the root.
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

	Placed Geometry(xcb_window_t window)
	{
		Placed placed;
		placed.window = window;
		auto place = xcb_translate_coordinates_reply(
		        fConnection, xcb_translate_coordinates(fConnection, window, fRoot, 0, 0), nullptr);
		auto geometry =
		        xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window), nullptr);
		placed.x = place != nullptr ? place->dst_x : -1;
		placed.y = place != nullptr ? place->dst_y : -1;
		placed.width = geometry != nullptr ? geometry->width : 0;
		placed.height = geometry != nullptr ? geometry->height : 0;
		free(place);
		free(geometry);
		return placed;
	}

	// The mapped override-redirect windows at the top level: menus and pop-ups.
	std::vector<Placed> Popups()
	{
		std::vector<Placed> popups;
		auto tree = xcb_query_tree_reply(fConnection, xcb_query_tree(fConnection, fRoot), nullptr);
		if (tree == nullptr)
			return popups;
		xcb_window_t* children = xcb_query_tree_children(tree);
		for (int i = 0; i < xcb_query_tree_children_length(tree); i++) {
			auto attributes = xcb_get_window_attributes_reply(
			        fConnection, xcb_get_window_attributes(fConnection, children[i]), nullptr);
			if (attributes != nullptr && attributes->override_redirect &&
			    attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
				// Helper windows parked off screen are no menus.
				Placed placed = Geometry(children[i]);
				if (placed.x >= 0 && placed.y >= 0)
					popups.push_back(placed);
			}
			free(attributes);
		}
		free(tree);
		return popups;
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

private:
	xcb_connection_t* fConnection;
	xcb_window_t fRoot = 0;
};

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
	if (!XTest::Xvfb::Available() || !XTest::OnPath("xdotool"))
		GTEST_SKIP() << "Xvfb or xdotool is missing";
	XTest::Xvfb server;
	ASSERT_TRUE(server.Start());
	ASSERT_TRUE(server.StartWindowManager());
	Screen screen;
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
