// The viewer's menus and shortcuts as a user meets them on a real X server:
// Command keys whose character needs Shift (Ctrl+'+' typed as
// Shift+Ctrl+'='), the keypad and the arrow pairs, and the last page of a
// 100-page TIFF chosen from "Go To Page", which is taller than the screen.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <tiffio.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PrivateFolders.h"
#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 15000;
constexpr int kPages = 100;
constexpr int kPageWidth = 40;
constexpr int kPageHeight = 30;

template <typename Condition>
bool WaitFor(Condition condition, int milliseconds = kWaitMilliseconds)
{
	return XTest::WaitFor(condition, milliseconds);
}

// The solid colour of page n (from 1), 0xRRGGBB.
uint32_t PageColor(int page)
{
	return (uint32_t(2 * page) << 16) | (uint32_t(255 - 2 * page) << 8) | 60;
}

// Writes a TIFF of kPages solid pages, page n in PageColor(n).
bool WritePages(const std::string& path)
{
	TIFF* tiff = TIFFOpen(path.c_str(), "w");
	if (tiff == nullptr)
		return false;
	std::vector<uint8_t> row(kPageWidth * 3);
	for (int page = 1; page <= kPages; page++) {
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kPageWidth);
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kPageHeight);
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
		TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
		TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, kPageHeight);
		TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
		TIFFSetField(tiff, TIFFTAG_PAGENUMBER, page - 1, kPages);
		uint32_t color = PageColor(page);
		for (int x = 0; x < kPageWidth; x++) {
			row[x * 3] = uint8_t(color >> 16);
			row[x * 3 + 1] = uint8_t(color >> 8);
			row[x * 3 + 2] = uint8_t(color);
		}
		for (int y = 0; y < kPageHeight; y++) {
			if (TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) < 0) {
				TIFFClose(tiff);
				return false;
			}
		}
		if (!TIFFWriteDirectory(tiff)) {
			TIFFClose(tiff);
			return false;
		}
	}
	TIFFClose(tiff);
	return true;
}

// The test's view of the viewer from outside, with its open menus.
class Screen : public XTest::Screen
{
public:
	// The open menu that reaches the screen's bottom, if any.
	bool TallMenu(XTest::Placed* menu)
	{
		for (const XTest::Placed& placed : Popups()) {
			if (placed.y + placed.height >= 700) {
				*menu = placed;
				return true;
			}
		}
		return false;
	}
};

bool Dark(uint32_t pixel)
{
	return ((pixel >> 16) & 0xff) < 0x40 && ((pixel >> 8) & 0xff) < 0x40 && (pixel & 0xff) < 0x40;
}

void Key(const char* keys)
{
	ASSERT_EQ(XTest::Run({"xdotool", "key", keys}), 0) << keys;
}

// Moves the pointer and clicks. xdotool may report a failure while a menu
// holds the pointer grab although the click arrives, so the effects are
// what the test checks.
void ClickAt(int x, int y)
{
	XTest::Run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)});
	XTest::Run({"xdotool", "click", "1"});
}

class MenusEndToEndTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(XTest::Installed({"Xvfb", "openbox", "xdotool"}));
		fPath = (fFolders.Root() / "pages.tif").string();
		ASSERT_TRUE(WritePages(fPath));
		ASSERT_TRUE(fServer.Start());
		ASSERT_TRUE(fServer.StartWindowManager());
		fScreen = std::make_unique<Screen>();
		ASSERT_TRUE(fScreen->Connected());
		fViewer = XTest::Spawn({VISTEL_PATH, fPath});
		ASSERT_GT(fViewer, 0);
		ASSERT_TRUE(WaitFor([&] { return (fWindow = fScreen->Find(fPath, true)) != 0; }))
		        << "a window titled with the file's path";
		ASSERT_TRUE(WaitFor([&] {
			fContent = fScreen->Geometry(fWindow);
			return fContent.x == 50 && fContent.y == 50;
		}));
		// The image starts at the left edge, below the menu bar.
		ASSERT_TRUE(WaitFor([&] {
			for (int row = fContent.y; row < fContent.y + 40 && fImageTop < 0; row++) {
				if (fScreen->Pixel(fContent.x + 5, row) == PageColor(1))
					fImageTop = row;
			}
			return fImageTop >= 0;
		})) << "page 1 is not shown";
	}

	void TearDown() override
	{
		if (fViewer > 0)
			XTest::Stop(fViewer);
	}

	// The colour shown inside the image, and right of where it ends at 100 %.
	uint32_t Inside() { return fScreen->Pixel(fContent.x + 5, fImageTop + 10); }
	uint32_t Beyond() { return fScreen->Pixel(fContent.x + kPageWidth + 5, fImageTop + 10); }

	bool ShowsPage(int page)
	{
		return WaitFor([&] { return Inside() == PageColor(page); });
	}
	bool Zoomed(bool zoomed)
	{
		return WaitFor([&] { return (Beyond() == Inside()) == zoomed; });
	}

	// Opens Browse > Go To Page from the keyboard: a click on "File", then
	// Right twice to "Browse", down to "Go To Page" and Right into it.
	void OpenGoToPage(XTest::Placed* menu)
	{
		bool opened = false;
		for (int attempt = 0; attempt < 5 && !opened; attempt++) {
			ClickAt(fContent.x + 18, fContent.y + 9);
			opened = WaitFor([&] { return fScreen->Popups().size() == 1; }, 1000);
		}
		ASSERT_TRUE(opened) << "File did not open";
		Key("Right");
		Key("Right");
		for (int i = 0; i < 4; i++)
			Key("Down");
		Key("Right");
		ASSERT_TRUE(WaitFor([&] { return fScreen->TallMenu(menu); })) << "no tall menu";
	}

	TestSupport::PrivateFolders fFolders;
	XTest::Xvfb fServer;
	std::unique_ptr<Screen> fScreen;
	std::string fPath;
	pid_t fViewer = -1;
	xcb_window_t fWindow = 0;
	XTest::Placed fContent;
	int fImageTop = -1;
};

} // namespace

TEST_F(MenusEndToEndTest, CommandKeysNeedingShiftTheKeypadAndTheArrowPairs)
{
	ASSERT_NE(Beyond(), Inside()) << "page 1 shows at 100 %";
	Key("ctrl+shift+equal"); // Ctrl+'+' as typed on a US keyboard
	EXPECT_TRUE(Zoomed(true)) << "Zoom In";
	Key("ctrl+minus");
	EXPECT_TRUE(Zoomed(false)) << "Zoom Out";
	// '=' is not '+': Ctrl+'=' does nothing, or the keypad's Zoom Out
	// below would leave the image zoomed.
	Key("ctrl+equal");
	Key("ctrl+KP_Add");
	EXPECT_TRUE(Zoomed(true)) << "Zoom In from the keypad";
	Key("ctrl+KP_Subtract");
	EXPECT_TRUE(Zoomed(false)) << "Zoom Out from the keypad";

	Key("ctrl+Right");
	EXPECT_TRUE(ShowsPage(2)) << "Next Page";
	Key("ctrl+shift+Right");
	EXPECT_TRUE(ShowsPage(kPages)) << "Last Page";
	Key("ctrl+Left");
	EXPECT_TRUE(ShowsPage(kPages - 1)) << "Previous Page";
	Key("ctrl+shift+Left");
	EXPECT_TRUE(ShowsPage(1)) << "First Page";
}

TEST_F(MenusEndToEndTest, TheLastPageIsReachableThroughGoToPage)
{
	// With the mouse: the list fits the screen; resting on its bottom arrow
	// scrolls it to its end (the arrow dims), and page 100 is its last item.
	XTest::Placed menu;
	OpenGoToPage(&menu);
	EXPECT_LE(menu.y + menu.height, 768);
	int arrowX = menu.x + menu.width / 2;
	int arrowY = menu.y + menu.height - 8;
	ASSERT_TRUE(WaitFor([&] { return Dark(fScreen->Pixel(arrowX, arrowY)); }))
	        << "a bottom arrow " << std::hex << fScreen->Pixel(arrowX, arrowY);
	XTest::Run({"xdotool", "mousemove", std::to_string(arrowX), std::to_string(arrowY)});
	ASSERT_TRUE(WaitFor([&] { return !Dark(fScreen->Pixel(arrowX, arrowY)); }))
	        << "the list did not scroll to its end";
	ClickAt(menu.x + 20, menu.y + menu.height - 14 - 10);
	EXPECT_TRUE(ShowsPage(kPages)) << std::hex << Inside();
	EXPECT_TRUE(WaitFor([&] { return fScreen->Popups().empty(); })) << "the menus closed";

	// With the wheel over the list: it scrolls to its end too.
	Key("ctrl+shift+Left");
	ASSERT_TRUE(ShowsPage(1));
	OpenGoToPage(&menu);
	XTest::Run({"xdotool", "mousemove", std::to_string(menu.x + 20),
	            std::to_string(menu.y + menu.height / 2)});
	ASSERT_TRUE(WaitFor([&] {
		XTest::Run({"xdotool", "click", "5"});
		return !Dark(fScreen->Pixel(arrowX, arrowY));
	})) << "the wheel did not scroll the list to its end";
	ClickAt(menu.x + 20, menu.y + menu.height - 14 - 10);
	EXPECT_TRUE(ShowsPage(kPages)) << std::hex << Inside();

	// With the keys: Up from the first page wraps to the last one.
	Key("ctrl+shift+Left");
	ASSERT_TRUE(ShowsPage(1));
	OpenGoToPage(&menu);
	Key("Up");
	Key("Return");
	EXPECT_TRUE(ShowsPage(kPages)) << std::hex << Inside();
}
