// The viewer itself with other programs, driven as a person would with
// xdotool: a selection copied in Vistel is read by xclip as a PNG of its size
// and pixels; a PNG that xclip offers pastes as a floating selection; that
// selection dragged out reaches a drop target as PNG and as a file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ClipboardImages.h"
#include "DropTarget.h"
#include "PrivateFolders.h"
#include "ProbeProcess.h"
#include "TranslationDefs.h"
#include "XScreen.h"

using namespace ClipboardTest;

namespace {

constexpr int kWait = 20000;

// R = x, G = y, B = 0x80: every pixel tells where it came from.
uint32 GridPixel(int32 x, int32 y)
{
	return 0x80u | uint32(y & 0xff) << 8 | uint32(x & 0xff) << 16 | 0xff000000u;
}

// What xclip pastes: R = 0xe0, G = 4x, B = 4y.
uint32 PastePixel(int32 x, int32 y)
{
	return uint32(y * 4 & 0xff) | uint32(x * 4 & 0xff) << 8 | 0xe00000u | 0xff000000u;
}

std::unique_ptr<BBitmap> Filled(int32 width, int32 height, uint32 (*pixel)(int32, int32))
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	for (int32 y = 0; y < height; y++) {
		auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap->Bits()) +
		                                      int64(y) * bitmap->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			row[x] = pixel(x, y);
	}
	return bitmap;
}

uint32 At(const BBitmap& bitmap, int32 x, int32 y)
{
	auto* row = reinterpret_cast<const uint32*>(static_cast<const uint8*>(bitmap.Bits()) +
	                                            int64(y) * bitmap.BytesPerRow());
	return bitmap.ColorSpace() == B_RGB32 ? row[x] | 0xff000000u : row[x];
}

void Write(const std::string& path, const std::vector<uint8>& bytes)
{
	std::ofstream(path, std::ios::binary)
	        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<uint8> Read(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream bytes;
	bytes << file.rdbuf();
	std::string text = bytes.str();
	return std::vector<uint8>(text.begin(), text.end());
}

std::vector<uint8> XclipOutput(const char* target)
{
	Process xclip({"xclip", "-selection", "clipboard", "-t", target, "-o"}, true);
	std::string output = xclip.All();
	xclip.Wait();
	return std::vector<uint8>(output.begin(), output.end());
}

class ViewerClipboardTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!XTest::Xvfb::Available() || !XTest::OnPath("xdotool") || !XTest::OnPath("openbox") ||
		    !XTest::OnPath("xclip"))
			GTEST_SKIP() << "Xvfb, openbox, xdotool or xclip is missing";
		ASSERT_FALSE(fRoot.empty());
		std::filesystem::create_directories(fRoot / "drop");
		ASSERT_TRUE(fServer.Start());
		ASSERT_TRUE(fServer.StartWindowManager());
		fScreen = std::make_unique<XTest::Screen>();

		fImage = (fRoot / "grid.png").string();
		Write(fImage, Encode(*Filled(160, 120, GridPixel), B_PNG_FORMAT));
		fViewer = XTest::Spawn({VISTEL_PATH, fImage});
		ASSERT_GT(fViewer, 0);
		xcb_window_t window = 0;
		ASSERT_TRUE(
		        XTest::WaitFor([&] { return (window = fScreen->Find(fImage, true)) != 0; }, kWait));
		// The image lies at the content's left edge, below the menu bar.
		ASSERT_TRUE(XTest::WaitFor(
		        [&] {
			        XTest::Placed content = fScreen->Geometry(window);
			        fLeft = content.x;
			        for (int row = content.y; row < content.y + 60; row++) {
				        if (fScreen->Pixel(fLeft, row) == (GridPixel(0, 0) & 0xffffff)) {
					        fTop = row;
					        return true;
				        }
			        }
			        return false;
		        },
		        kWait))
		        << "no image on the screen";
	}

	void TearDown() override
	{
		if (fViewer > 0) {
			XTest::Run({"xdotool", "key", "ctrl+q"});
			int status = 0;
			if (!XTest::WaitFor([&] { return waitpid(fViewer, &status, WNOHANG) == fViewer; },
			                    kWait))
				XTest::Stop(fViewer);
		}
	}

	// Screen pixel of image pixel (x, y) at zoom 1.
	uint32 Shown(int32 x, int32 y) { return fScreen->Pixel(fLeft + x, fTop + y); }

	std::string Point(int32 x, int32 y, bool vertical)
	{
		return std::to_string(vertical ? fTop + y : fLeft + x);
	}

	int Mouse(const char* action, int32 x, int32 y)
	{
		return XTest::Run(
		        {"xdotool", "mousemove", Point(x, y, false), Point(x, y, true), action, "1"});
	}

	XTest::Xvfb fServer;
	std::unique_ptr<XTest::Screen> fScreen;
	TestSupport::PrivateFolders fFolders{"viewer-clip"};
	const std::filesystem::path& fRoot = fFolders.Root();
	std::string fImage;
	pid_t fViewer = -1;
	int fLeft = 0;
	int fTop = 0;
};

TEST_F(ViewerClipboardTest, ACopiedSelectionIsReadAsAPNGOfItsSizeAndPixels)
{
	// A rubber band from (20, 30) to (70, 60) in the image.
	ASSERT_EQ(Mouse("mousedown", 20, 30), 0);
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", Point(50, 45, false), Point(50, 45, true)}), 0);
	ASSERT_EQ(Mouse("mouseup", 70, 60), 0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+c"}), 0);

	std::unique_ptr<BBitmap> copied;
	ASSERT_TRUE(XTest::WaitFor(
	        [&] { return (copied = Decode(XclipOutput("image/png"))) != nullptr; }, kWait))
	        << "no PNG on the clipboard";
	int32 width = copied->Bounds().IntegerWidth() + 1;
	int32 height = copied->Bounds().IntegerHeight() + 1;
	EXPECT_NEAR(width, 51, 1);
	EXPECT_NEAR(height, 31, 1);
	// The image's own pixels, from where the band began.
	uint32 first = At(*copied, 0, 0);
	int32 left = (first >> 16) & 0xff;
	int32 top = (first >> 8) & 0xff;
	EXPECT_NEAR(left, 20, 1);
	EXPECT_NEAR(top, 30, 1);
	int64 wrong = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++)
			wrong += At(*copied, x, y) != GridPixel(left + x, top + y);
	}
	EXPECT_EQ(wrong, 0);
}

TEST_F(ViewerClipboardTest, APNGFromXclipPastesAsAFloatingSelectionThatDragsOut)
{
	std::string offer = (fRoot / "offer.png").string();
	Write(offer, Encode(*Filled(30, 20, PastePixel), B_PNG_FORMAT));
	Process xclip({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", offer},
	              true);
	ASSERT_TRUE(XTest::WaitFor([&] { return !XclipOutput("TARGETS").empty(); }, kWait));
	// Focus the viewer without selecting (a click on the image clears any selection).
	ASSERT_EQ(Mouse("click", 100, 100), 0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+v"}), 0);

	// It floats at the image's top-left corner, as it has no place of its own.
	EXPECT_TRUE(
	        XTest::WaitFor([&] { return Shown(10, 8) == (PastePixel(10, 8) & 0xffffff); }, kWait))
	        << std::hex << Shown(10, 8);
	EXPECT_EQ(Shown(20, 12), PastePixel(20, 12) & 0xffffff);
	EXPECT_EQ(Shown(100, 60), GridPixel(100, 60) & 0xffffff) << "the image outside it";

	// Dragged onto another program's window, it arrives as PNG and as a file.
	DropTarget target(600, 400);
	ASSERT_TRUE(target.Mapped());
	ASSERT_EQ(Mouse("mousedown", 15, 10), 0);
	// The view starts the drag on its own thread: the pointer goes on moving
	// over the target, as a hand does, until the target hears of the drag.
	bool entered = false;
	for (int step = 0; step < 50 && !entered; step++) {
		ASSERT_EQ(XTest::Run({"xdotool", "mousemove", std::to_string(640 + step % 2 * 10), "450"}),
		          0);
		entered = target.Entered(200);
	}
	ASSERT_TRUE(entered);
	ASSERT_TRUE(target.AnswerPosition());
	ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	auto drop = target.AcceptUntilDrop();
	ASSERT_NE(drop, nullptr);
	xcb_timestamp_t time = drop->data.data32[2];
	std::string data = target.Convert("image/png", time);
	std::unique_ptr<BBitmap> dropped = Decode(std::vector<uint8>(data.begin(), data.end()));
	ASSERT_NE(dropped, nullptr);
	ASSERT_EQ(dropped->Bounds(), BRect(0, 0, 29, 19));
	EXPECT_EQ(At(*dropped, 7, 9), PastePixel(7, 9));
	std::string folder = (fRoot / "drop").string();
	EXPECT_EQ(target.DirectSave("file://" + folder + "/dropped.png", time), "S");
	target.Finish();
	std::unique_ptr<BBitmap> saved = Decode(Read(folder + "/dropped.png"));
	ASSERT_NE(saved, nullptr);
	EXPECT_EQ(saved->Bounds(), BRect(0, 0, 29, 19));
	EXPECT_EQ(At(*saved, 29, 19), PastePixel(29, 19));
}

} // namespace
