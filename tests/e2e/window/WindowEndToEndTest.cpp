// The program's image window on a private X server under openbox, driven
// with real key and mouse events: Ctrl+Enter enters full screen, where the
// screen shows only the centred image and its caption, and leaves it for
// the decorated window where it was; File > Save As > PNG writes a file that
// another program reads back at the image's size.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "PrivateFolders.h"
#include "TranslationDefs.h"
#include "TranslationUtils.h"
#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 15000;

// The test image's quadrants (0xRRGGBB): left top, right top, left bottom,
// right bottom.
constexpr uint32_t kQuadrants[4] = {0xd02020, 0x20d020, 0x2020d0, 0xe0e040};

template <typename Condition> bool WaitFor(Condition condition)
{
	return XTest::WaitFor(condition, kWaitMilliseconds);
}

// The output of a command, or "" when it fails.
std::string Output(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
		output += buffer;
	return pclose(pipe) == 0 ? output : "";
}

// Where the "Save As…" submenu lists PNG, and how many items it has: the
// program's translators load from beside its executable, as this test's do.
int PngItem(int* count)
{
	BMenu menu("Save As");
	BTranslationUtils::AddTranslationItems(&menu, B_TRANSLATOR_BITMAP);
	*count = int(menu.CountItems());
	for (int32 i = 0; i < menu.CountItems(); i++) {
		int32 type = 0;
		BMessage* message = menu.ItemAt(i)->Message();
		if (message != nullptr && message->FindInt32("be:type", &type) == B_OK &&
		    uint32(type) == B_PNG_FORMAT)
			return int(i);
	}
	return -1;
}

bool MoveAndClick(int x, int y, bool click)
{
	std::vector<std::string> command = {"xdotool", "mousemove", std::to_string(x),
	                                    std::to_string(y)};
	if (click) {
		command.push_back("click");
		command.push_back("1");
	}
	return XTest::Run(command) == 0;
}

// The program showing a 100 x 80 quadrant PNG in its window at (50, 50).
class WindowEndToEndTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(XTest::Installed({"Xvfb", "openbox", "xdotool", "convert", "identify"}));
		fImage = fFolders.Home("quadrants.png");
		char color[4][16];
		for (int i = 0; i < 4; i++)
			snprintf(color[i], sizeof(color[i]), "xc:#%06x", unsigned(kQuadrants[i]));
		ASSERT_EQ(XTest::Run({"convert", "-size", "50x40", color[0], color[1], "+append", "(",
		                      "-size", "50x40", color[2], color[3], "+append", ")", "-append",
		                      "PNG24:" + fImage}),
		          0);
		ASSERT_TRUE(fServer.Start());
		ASSERT_TRUE(fServer.StartWindowManager());
		fScreen = std::make_unique<XTest::Screen>();
		ASSERT_TRUE(fScreen->Connected());
		fViewer = XTest::Spawn({VISTEL_PATH, fImage});
		ASSERT_GT(fViewer, 0);
		ASSERT_TRUE(WaitFor([&] { return (fWindow = fScreen->Find(fImage, true)) != 0; }));
		ASSERT_TRUE(WaitFor([&] {
			fPlaced = fScreen->Geometry(fWindow);
			return fPlaced.x == 50 && fPlaced.y == 50 && fPlaced.width == 251;
		})) << "content at "
		    << fPlaced.x << "," << fPlaced.y << " " << fPlaced.width;
	}

	void TearDown() override { XTest::Stop(fViewer); }

	// Where the screen shows colour, searched along row y.
	int FirstInRow(int y, uint32_t colour)
	{
		for (int x = 0; x < 1024; x++) {
			if (fScreen->Pixel(x, y) == colour)
				return x;
		}
		return -1;
	}

	TestSupport::PrivateFolders fFolders;
	XTest::Xvfb fServer;
	std::unique_ptr<XTest::Screen> fScreen;
	std::string fImage;
	pid_t fViewer = -1;
	xcb_window_t fWindow = 0;
	XTest::Placed fPlaced;
};

} // namespace

TEST_F(WindowEndToEndTest, CtrlEnterShowsOnlyTheCentredImageAndItsCaptionAndReturns)
{
	// The window shows the image's left-top corner at its left edge, below
	// the menu bar.
	auto firstImageRow = [&] {
		for (int y = fPlaced.y; y < fPlaced.y + 60; y++) {
			if (fScreen->Pixel(fPlaced.x + 5, y) == kQuadrants[0])
				return y;
		}
		return -1;
	};
	int imageTop = -1;
	ASSERT_TRUE(WaitFor([&] { return (imageTop = firstImageRow()) >= 0; }));
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+Return"}), 0);
	XTest::Placed full;
	ASSERT_TRUE(WaitFor([&] {
		full = fScreen->Geometry(fWindow);
		return full.x == 0 && full.y == 0 && full.width == 1024 && full.height == 768;
	})) << "the window covers the screen: "
	    << full.x << "," << full.y << " " << full.width << " x " << full.height;

	// The image in the middle: 100 x 80 centred is 462..561 across and
	// 344..423 down, give or take the placement's half pixel.
	// The screen settles on the whole picture once the window has drawn
	// it at its full size.
	int left = -1, top = -1;
	uint32_t background = 0;
	std::string stray;
	auto picture = [&] {
		left = FirstInRow(364, kQuadrants[0]);
		top = -1;
		for (int y = 0; y < 768 && top < 0 && left >= 0; y++) {
			if (fScreen->Pixel(left + 10, y) == kQuadrants[0])
				top = y;
		}
		if (std::abs(left - 462) > 1 || std::abs(top - 344) > 1)
			return false;
		if (fScreen->Pixel(left + 75, top + 20) != kQuadrants[1] ||
		    fScreen->Pixel(left + 25, top + 60) != kQuadrants[2] ||
		    fScreen->Pixel(left + 75, top + 60) != kQuadrants[3])
			return false;
		// Nothing else but the background, up to the screen's edges: no menu
		// bar, scroll bars, status bar or decorations.
		background = fScreen->Pixel(200, 200);
		stray.clear();
		for (auto [x, y] : {std::pair{0, 0},
		                    {1023, 0},
		                    {0, 767},
		                    {1023, 767},
		                    {512, 2},
		                    {2, 384},
		                    {1021, 384},
		                    {100, 700},
		                    {900, 100}}) {
			if (fScreen->Pixel(x, y) != background)
				stray += " " + std::to_string(x) + "," + std::to_string(y);
		}
		return stray.empty();
	};
	EXPECT_TRUE(WaitFor(picture)) << "image at " << left << "," << top << "; not background at"
	                              << stray;
	// The caption at the bottom, marked by default.
	int captionPixels = 0;
	for (int y = 700; y < 768; y++) {
		for (int x = 312; x < 712; x += 2)
			captionPixels += fScreen->Pixel(x, y) != background ? 1 : 0;
	}
	EXPECT_GT(captionPixels, 0) << "the caption shows at the bottom";
	std::string shot = VISTEL_BINARY_DIR "/window-e2e-full-screen.png"; // for a person to look at
	XTest::Run({"import", "-window", "root", shot});

	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+Return"}), 0);
	XTest::Placed back;
	EXPECT_TRUE(WaitFor([&] {
		back = fScreen->Geometry(fWindow);
		return back.x == fPlaced.x && back.y == fPlaced.y && back.width == fPlaced.width &&
		       back.height == fPlaced.height;
	})) << "back at "
	    << back.x << "," << back.y << " " << back.width << " x " << back.height;
	EXPECT_TRUE(WaitFor([&] { return firstImageRow() == imageTop; }))
	        << "the view shows what it showed: " << firstImageRow() << " for " << imageTop;
	// Decorated again: the window manager's frame lies around the content.
	EXPECT_TRUE(WaitFor([&] { return fScreen->Pixel(50, 45) != fScreen->Pixel(200, 200); }))
	        << "a title bar above the content";
}

TEST_F(WindowEndToEndTest, SaveAsPngWithTheMouseWritesAFileOthersRead)
{
	int count = 0;
	int png = PngItem(&count);
	ASSERT_GE(png, 0) << "a translator writes PNG";

	// "File" opens its menu under the menu bar.
	ASSERT_TRUE(MoveAndClick(fPlaced.x + 18, fPlaced.y + 9, true));
	std::vector<XTest::Placed> menus;
	ASSERT_TRUE(WaitFor([&] { return (menus = fScreen->Popups()).size() == 1; }));
	XTest::Placed file = menus[0];
	// Its separators are lines in the shadow colour from 4 pixels in;
	// "Save As…" is the row right after the first one ("Open" comes first),
	// and "Close" the one after it.
	std::vector<int> lines;
	auto findLines = [&] {
		uint32_t background = fScreen->Pixel(file.x + 2, file.y + 2);
		lines.clear();
		for (int y = file.y + 1; y < file.y + file.height - 1 && lines.size() < 2; y++) {
			if (fScreen->Pixel(file.x + 6, y) != background)
				lines.push_back(y);
		}
		return lines.size() == 2;
	};
	ASSERT_TRUE(WaitFor(findLines)) << "two separators, once the menu is drawn";
	int rowHeight = (lines[1] - lines[0] - 7) / 2;
	ASSERT_TRUE(MoveAndClick(file.x + 30, lines[0] + 4 + rowHeight / 2, false));
	ASSERT_TRUE(WaitFor([&] { return (menus = fScreen->Popups()).size() == 2; }))
	        << "hovering \"Save As…\" opens its submenu";
	XTest::Placed formats = menus[0].x > menus[1].x ? menus[0] : menus[1];
	float itemHeight = float(formats.height - 2) / float(count);
	ASSERT_TRUE(MoveAndClick(formats.x + 30, formats.y + 1 + int(itemHeight * (png + 0.5f)), true));

	// The save panel: a name, then Save.
	std::string saved = fFolders.Home("saved.png");
	ASSERT_TRUE(WaitFor([&] { return fScreen->Popups().empty(); }));
	xcb_window_t panel = 0;
	ASSERT_TRUE(WaitFor([&] { return (panel = fScreen->Find("Save", true)) != 0; }))
	        << "the save panel";
	EXPECT_TRUE(WaitFor([&] {
		return Output("xdotool getwindowfocus") == std::to_string(panel) + "\n";
	})) << "the panel has the keyboard";
	ASSERT_EQ(XTest::Run({"xdotool", "type", "saved.png"}), 0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "Return"}), 0);
	ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); })) << "no file written";
	std::string identified;
	EXPECT_TRUE(WaitFor([&] {
		identified = Output("identify -format '%m %w %h' '" + saved + "'");
		return identified == "PNG 100 80";
	})) << identified;
}
