// The installed-style program on a private X server under openbox: started
// with a JPEG it shows the image where its window asked to be, titled with
// the file's full path; a second start hands its file to the first and
// exits; Ctrl+Q ends the program.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../display/XServer.h"

namespace {

constexpr int kWaitMilliseconds = 15000;

// A client of the test's server that looks at the viewer from outside.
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
		auto reply = xcb_get_property_reply(fConnection,
				xcb_get_property(fConnection, 0, window, XCB_ATOM_WM_NAME,
						XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
				nullptr);
		std::string name;
		if (reply != nullptr)
			name.assign(static_cast<const char*>(xcb_get_property_value(reply)),
					size_t(xcb_get_property_value_length(reply)));
		free(reply);
		return name;
	}

	bool Viewable(xcb_window_t window)
	{
		auto reply = xcb_get_window_attributes_reply(fConnection,
				xcb_get_window_attributes(fConnection, window), nullptr);
		bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
		free(reply);
		return viewable;
	}

	// The shown client window named name, two levels below the root at most.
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
			if (Name(children[i]) == name && Viewable(children[i]))
				found = children[i];
			else if (depth < 2)
				found = Find(name, children[i], depth + 1);
		}
		free(tree);
		return found;
	}

	void Geometry(xcb_window_t window, int* x, int* y, int* width, int* height)
	{
		auto place = xcb_translate_coordinates_reply(fConnection,
				xcb_translate_coordinates(fConnection, window, fRoot, 0, 0), nullptr);
		auto geometry = xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window),
				nullptr);
		*x = place != nullptr ? place->dst_x : -1;
		*y = place != nullptr ? place->dst_y : -1;
		*width = geometry != nullptr ? geometry->width : 0;
		*height = geometry != nullptr ? geometry->height : 0;
		free(place);
		free(geometry);
	}

	uint32_t Pixel(int x, int y)
	{
		auto image = xcb_get_image_reply(fConnection,
				xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, fRoot, int16_t(x), int16_t(y),
						1, 1, ~0u),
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

template<typename Condition>
bool WaitFor(Condition condition)
{
	for (int waited = 0; waited < kWaitMilliseconds; waited += 20) {
		if (condition())
			return true;
		poll(nullptr, 0, 20);
	}
	return condition();
}

// Within the JPEG's tolerance of 8 a channel.
bool Near(uint32_t actual, uint32_t expected)
{
	for (int shift = 0; shift < 24; shift += 8) {
		int a = int((actual >> shift) & 0xff);
		int e = int((expected >> shift) & 0xff);
		if (std::abs(a - e) > 8)
			return false;
	}
	return true;
}

// A private runtime, configuration and data folder, so that single launch,
// settings and recent documents are this test's own.
class PrivateFolders
{
public:
	PrivateFolders()
	{
		char pattern[] = "/tmp/vistel-e2e-XXXXXX";
		fRoot = mkdtemp(pattern);
		for (const char* name : {"run", "config", "data"})
			std::filesystem::create_directories(fRoot / name);
		std::filesystem::permissions(fRoot / "run", std::filesystem::perms::owner_all);
		setenv("XDG_RUNTIME_DIR", (fRoot / "run").c_str(), 1);
		setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
		setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
		setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
	}
	~PrivateFolders()
	{
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

private:
	std::filesystem::path fRoot;
};

int WaitForExit(pid_t& pid)
{
	int status = -1;
	bool ended = WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; });
	if (!ended) {
		XTest::Stop(pid);
		return -1;
	}
	pid = -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ViewerEndToEndTest, ShowsAJpegTakesASecondLaunchAndQuitsWithCtrlQ)
{
	if (!XTest::Xvfb::Available() || !XTest::OnPath("xdotool") || !XTest::OnPath("openbox"))
		GTEST_SKIP() << "Xvfb, openbox or xdotool is missing";
	PrivateFolders folders;
	XTest::Xvfb server;
	ASSERT_TRUE(server.Start());
	ASSERT_TRUE(server.StartWindowManager());
	Screen screen;
	ASSERT_TRUE(screen.Connected());

	// 48 x 32, quadrants red, green, blue and white.
	std::string first = VISTEL_TESTDATA_DIR "/exif-orientation/generated/orient-none.jpg";
	std::string second = VISTEL_TESTDATA_DIR "/exif-orientation/generated/orient-1.jpg";
	pid_t viewer = XTest::Spawn({VISTEL_PATH, first});
	ASSERT_GT(viewer, 0);
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = screen.Find(first)) != 0; }))
			<< "a window titled with the file's full path";

	// The window asked for (50, 50), 250 wide and 100 high (its smallest).
	int x = 0, y = 0, width = 0, height = 0;
	ASSERT_TRUE(WaitFor([&] {
		screen.Geometry(window, &x, &y, &width, &height);
		return x == 50 && y == 50;
	})) << "content at " << x << "," << y;
	EXPECT_EQ(width, 251);
	EXPECT_EQ(height, 101);
	// The image starts at the left edge, right below the menu bar.
	int imageTop = -1;
	ASSERT_TRUE(WaitFor([&] {
		for (int row = y; row < y + 40 && imageTop < 0; row++) {
			if (Near(screen.Pixel(x, row), 0xff0000))
				imageTop = row;
		}
		return imageTop >= 0;
	})) << "no red below the menu bar";
	EXPECT_GT(imageTop, y + 10) << "the menu bar comes first";
	struct Probe
	{
		int dx, dy;
		uint32_t color;
	};
	for (const Probe& probe : {Probe{12, 8, 0xff0000}, Probe{36, 8, 0x00ff00},
				 Probe{12, 24, 0x0000ff}, Probe{36, 24, 0xffffff}}) {
		EXPECT_TRUE(WaitFor([&] { return Near(screen.Pixel(x + probe.dx, imageTop + probe.dy),
										   probe.color); }))
				<< std::hex << screen.Pixel(x + probe.dx, imageTop + probe.dy) << " at " << std::dec
				<< probe.dx << "," << probe.dy;
	}
	EXPECT_EQ(screen.Pixel(x + 48, imageTop + 8), 0x000000u) << "the frame right of the image";

	// A second start hands its file to the running viewer and exits.
	pid_t again = XTest::Spawn({VISTEL_PATH, second});
	ASSERT_GT(again, 0);
	EXPECT_EQ(WaitForExit(again), 0);
	EXPECT_TRUE(WaitFor([&] { return screen.Find(second) != 0; }))
			<< "the second file opens in the first viewer";
	EXPECT_EQ(waitpid(viewer, nullptr, WNOHANG), 0) << "the first viewer still runs";

	// Ctrl+Q in the active window ends the program.
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+q"}), 0);
	EXPECT_EQ(WaitForExit(viewer), 0);
}
