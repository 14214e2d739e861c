// The installed-style program on a private X server under openbox: started
// with a JPEG it shows the image where its window asked to be, titled with
// the file's full path; a second start hands its file to the first and
// exits; Ctrl+Q ends the program.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "PrivateFolders.h"
#include "TempFolder.h"
#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 15000;

using XTest::Screen;

template <typename Condition> bool WaitFor(Condition condition)
{
	return XTest::WaitFor(condition, kWaitMilliseconds);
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

int WaitForExit(pid_t& pid)
{
	return XTest::WaitForExit(pid, kWaitMilliseconds);
}

} // namespace

TEST(ViewerEndToEndTest, ShowsAJpegTakesASecondLaunchAndQuitsWithCtrlQ)
{
	TestSupport::PrivateFolders folders;
	XTest::Session session(true, {"xdotool"});
	ASSERT_TRUE(session.Started());
	Screen screen;
	ASSERT_TRUE(screen.Connected());

	// 48 x 32, quadrants red, green, blue and white.
	std::string first = VISTEL_TESTDATA_DIR "/exif-orientation/generated/orient-none.jpg";
	std::string second = VISTEL_TESTDATA_DIR "/exif-orientation/generated/orient-1.jpg";
	pid_t viewer = XTest::Spawn({VISTEL_PATH, first});
	ASSERT_GT(viewer, 0);
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = screen.Find(first, true)) != 0; }))
	        << "a window titled with the file's full path";

	// The window asked for (50, 50), 250 wide and 100 high (its smallest).
	int x = 0, y = 0, width = 0, height = 0;
	ASSERT_TRUE(WaitFor([&] {
		XTest::Placed content = screen.Geometry(window);
		x = content.x, y = content.y, width = content.width, height = content.height;
		return x == 50 && y == 50;
	})) << "content at "
	    << x << "," << y;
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
		EXPECT_TRUE(WaitFor([&] {
			return Near(screen.Pixel(x + probe.dx, imageTop + probe.dy), probe.color);
		})) << std::hex
		    << screen.Pixel(x + probe.dx, imageTop + probe.dy) << " at " << std::dec << probe.dx
		    << "," << probe.dy;
	}
	EXPECT_EQ(screen.Pixel(x + 48, imageTop + 8), 0x000000u) << "the frame right of the image";

	// A second start hands its file to the running viewer and exits.
	pid_t again = XTest::Spawn({VISTEL_PATH, second});
	ASSERT_GT(again, 0);
	EXPECT_EQ(WaitForExit(again), 0);
	EXPECT_TRUE(WaitFor([&] { return screen.Find(second, true) != 0; }))
	        << "the second file opens in the first viewer";
	EXPECT_EQ(waitpid(viewer, nullptr, WNOHANG), 0) << "the first viewer still runs";

	// Ctrl+Q in the active window ends the program.
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+q"}), 0);
	EXPECT_EQ(WaitForExit(viewer), 0);
}
