// The image view of the real program on a private X server under openbox,
// driven as a user does with xdotool: a left drag draws a rubber band, a
// middle drag scrolls a large image, a right click opens the pop-up menu
// whose "Zoom In" zooms, Space and Backspace step through the folder, and
// Rotate turns the picture.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PrivateFolders.h"
#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 15000;
constexpr uint32_t kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kWhite = 0xffffff;
constexpr uint32_t kPurple = 0x8040c0, kTeal = 0x20a0a0;

template <typename Condition> bool WaitFor(Condition condition)
{
	return XTest::WaitFor(condition, kWaitMilliseconds);
}

void PutLe(std::string& out, uint32_t value, int bytes)
{
	for (int i = 0; i < bytes; i++)
		out += char((value >> (8 * i)) & 0xff);
}

// A 24-bit BMP whose pixel (x, y) is color(x, y) (0xRRGGBB).
void WriteBmp(const std::string& path, int width, int height,
              const std::function<uint32_t(int, int)>& color)
{
	const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3u;
	std::string out = "BM";
	PutLe(out, 54 + rowBytes * height, 4);
	PutLe(out, 0, 4);
	PutLe(out, 54, 4);
	PutLe(out, 40, 4);
	PutLe(out, width, 4);
	PutLe(out, height, 4);
	PutLe(out, 1, 2);
	PutLe(out, 24, 2);
	for (uint32_t value : {0u, rowBytes * height, 2835u, 2835u, 0u, 0u})
		PutLe(out, value, 4);
	for (int y = height - 1; y >= 0; y--) {
		std::string row;
		for (int x = 0; x < width; x++) {
			uint32_t c = color(x, y);
			row += char(c & 0xff);
			row += char((c >> 8) & 0xff);
			row += char((c >> 16) & 0xff);
		}
		row.resize(rowBytes, '\0');
		out += row;
	}
	std::ofstream(path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

int Xdotool(const std::vector<std::string>& arguments)
{
	std::vector<std::string> command = {"xdotool"};
	command.insert(command.end(), arguments.begin(), arguments.end());
	return XTest::Run(command);
}

std::string Number(int value)
{
	return std::to_string(value);
}

} // namespace

TEST(ViewEndToEndTest, MouseKeysAndThePopUpMenuActOnTheImage)
{
	ASSERT_TRUE(XTest::Installed({"Xvfb", "openbox", "xdotool"}));
	TestSupport::PrivateFolders folders;
	// The browsed folder holds the pictures only.
	const std::filesystem::path pictures = folders.Root() / "pictures";
	std::filesystem::create_directories(pictures);
	auto picture = [&](const char* name) { return (pictures / name).string(); };
	// a.bmp: 1200 x 900 in quadrants red, green, blue, white, larger than
	// the screen; b.bmp: purple above teal; c.bmp: blue.
	const std::string a = picture("a.bmp");
	WriteBmp(a, 1200, 900, [](int x, int y) {
		const uint32_t quadrants[4] = {kRed, kGreen, kBlue, kWhite};
		return quadrants[(x >= 600 ? 1 : 0) + (y >= 450 ? 2 : 0)];
	});
	WriteBmp(picture("b.bmp"), 300, 200, [](int, int y) { return y < 100 ? kPurple : kTeal; });
	WriteBmp(picture("c.bmp"), 300, 200, [](int, int) { return kBlue; });

	XTest::Xvfb server;
	ASSERT_TRUE(server.Start());
	ASSERT_TRUE(server.StartWindowManager());
	XTest::Screen screen;
	ASSERT_TRUE(screen.Connected());
	pid_t viewer = XTest::Spawn({VISTEL_PATH, a});
	ASSERT_GT(viewer, 0);
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = screen.Find(a, true)) != 0; }));
	XTest::Placed content;
	ASSERT_TRUE(WaitFor([&] {
		content = screen.Geometry(window);
		return content.x == 50 && content.y == 50;
	}));
	// The image's first row, right below the menu bar.
	const int left = content.x;
	int top = -1;
	ASSERT_TRUE(WaitFor([&] {
		for (int row = content.y; row < content.y + 40 && top < 0; row++) {
			if (screen.Pixel(left + 5, row) == kRed)
				top = row;
		}
		return top >= 0;
	}));
	auto at = [&](int x, int y) { return screen.Pixel(left + x, top + y); };
	ASSERT_EQ(at(595, 100), kRed);
	ASSERT_EQ(at(605, 100), kGreen);

	// A left drag draws the rubber band: its top edge is dashed black and
	// white over the red.
	ASSERT_EQ(Xdotool({"mousemove", Number(left + 20), Number(top + 20), "mousedown", "1",
	                   "mousemove", Number(left + 60), Number(top + 50), "mousemove",
	                   Number(left + 120), Number(top + 80), "mouseup", "1"}),
	          0);
	EXPECT_TRUE(WaitFor([&] {
		bool black = false, white = false;
		for (int x = 30; x < 110; x++) {
			black |= at(x, 20) == 0x000000;
			white |= at(x, 20) == kWhite;
		}
		return black && white;
	})) << "no marching ants along the band's top";

	// A middle drag scrolls the image with the pointer: 100 left, 50 up.
	ASSERT_EQ(Xdotool({"mousemove", Number(left + 400), Number(top + 400), "mousedown", "2",
	                   "mousemove", Number(left + 350), Number(top + 375), "mousemove",
	                   Number(left + 300), Number(top + 350), "mouseup", "2"}),
	          0);
	EXPECT_TRUE(WaitFor([&] { return at(495, 100) == kRed && at(505, 100) == kGreen; }))
	        << "the quadrants' edge did not move to 500";
	EXPECT_EQ(at(100, 395), kRed);
	EXPECT_EQ(at(100, 405), kBlue);

	// A right click opens the pop-up menu up and left of the pointer, over
	// the red; its "Zoom In" row (the fifth, below a separator) zooms to
	// 1.25, which moves the edge to 650.
	const int px = left + 100, py = top + 200;
	ASSERT_EQ(Xdotool({"mousemove", Number(px), Number(py), "click", "3"}), 0);
	EXPECT_TRUE(WaitFor([&] { return screen.Pixel(px + 20, py + 5) != kRed; }))
	        << "no menu under the pointer";
	EXPECT_EQ(screen.Pixel(px - 12, py - 12), kRed) << "the menu starts 10 pixels up and left";
	ASSERT_EQ(Xdotool({"mousemove", Number(px + 30), Number(py + 61), "click", "1"}), 0);
	EXPECT_TRUE(WaitFor([&] { return at(645, 100) == kRed && at(655, 100) == kGreen; }))
	        << "no zoom: the edge is not at 650";
	EXPECT_TRUE(WaitFor([&] { return screen.Pixel(px + 20, py + 5) == kRed; }))
	        << "the menu stayed open";

	// Space shows the next file of the folder, Backspace the previous one.
	ASSERT_EQ(Xdotool({"key", "space"}), 0);
	EXPECT_TRUE(WaitFor([&] { return at(40, 20) == kPurple && at(40, 150) == kTeal; }))
	        << "b.bmp is not shown";
	ASSERT_EQ(Xdotool({"key", "space"}), 0);
	EXPECT_TRUE(WaitFor([&] { return at(40, 20) == kBlue && at(40, 150) == kBlue; }))
	        << "c.bmp is not shown";
	ASSERT_EQ(Xdotool({"key", "BackSpace"}), 0);
	EXPECT_TRUE(WaitFor([&] { return at(40, 20) == kPurple; })) << "b.bmp is not shown again";

	// Rotate +90 (Ctrl+]) turns purple-above-teal into teal left of purple.
	ASSERT_EQ(Xdotool({"key", "ctrl+bracketright"}), 0);
	EXPECT_TRUE(WaitFor([&] { return at(40, 20) == kTeal && at(200, 20) == kPurple; }))
	        << "the picture did not turn";

	ASSERT_EQ(Xdotool({"key", "ctrl+q"}), 0);
	int status = -1;
	EXPECT_TRUE(WaitFor([&] { return waitpid(viewer, &status, WNOHANG) == viewer; }));
}
