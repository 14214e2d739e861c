// The resize corner a document window shows between its scroll bars: the
// panel colour with a darker grip, only for the document look, following
// the window's size.
#include <gtest/gtest.h>

#include "Autolock.h"
#include "HeadlessApp.h"
#include "PixelMatchers.h"
#include "ScrollBar.h"
#include "Views.h"

using TestSupport::HeadlessApp;
using TestSupport::Xrgb;

namespace {

constexpr rgb_color kGreen = {0, 255, 0, 255};

uint32 Brightness(uint32 xrgb)
{
	return ((xrgb >> 16) & 0xff) + ((xrgb >> 8) & 0xff) + (xrgb & 0xff);
}

class WindowCornerTest : public ::testing::Test
{
protected:
	// Fills window with two scroll-bar-sized children that leave the corner free.
	void AddBars(BWindow* window)
	{
		BRect bounds = window->Bounds();
		float right = bounds.right - B_V_SCROLL_BAR_WIDTH;
		float bottom = bounds.bottom - B_H_SCROLL_BAR_HEIGHT;
		window->AddChild(new LogView(BRect(right + 1, 0, bounds.right, bottom), "vertical", &fLog,
		                             kGreen, B_WILL_DRAW, B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM));
		window->AddChild(new LogView(BRect(0, bottom + 1, right, bounds.bottom), "horizontal",
		                             &fLog, kGreen, B_WILL_DRAW,
		                             B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM));
	}

	// Checks the corner whose bottom-right pixel is (right, bottom): plain
	// panel pixels away from the grip, darker grip dots.
	void ExpectCorner(BWindow* window, int32 right, int32 bottom)
	{
		uint32 panel = Xrgb(ui_color(B_PANEL_BACKGROUND_COLOR));
		EXPECT_EQ(fApp.PixelAt(window, right - 13, bottom - 13), panel);
		EXPECT_EQ(fApp.PixelAt(window, right, bottom), panel);
		EXPECT_EQ(fApp.PixelAt(window, right - 13, bottom), panel);
		EXPECT_EQ(fApp.PixelAt(window, right, bottom - 13), panel);
		for (auto [dx, dy] : {std::pair{3, 3}, {7, 3}, {3, 7}, {11, 3}, {7, 7}, {3, 11}}) {
			EXPECT_LT(Brightness(fApp.PixelAt(window, right - dx, bottom - dy)), Brightness(panel))
			        << "grip dot " << dx << "," << dy;
		}
		// The scroll bars beside it are their own.
		EXPECT_EQ(fApp.PixelAt(window, right, bottom - 14), Xrgb(kGreen));
		EXPECT_EQ(fApp.PixelAt(window, right - 14, bottom), Xrgb(kGreen));
	}

	EventLog fLog;
	HeadlessApp fApp;
};

TEST_F(WindowCornerTest, DocumentWindowShowsTheResizeCornerAndItFollowsResizing)
{
	auto* window = new BWindow(BRect(20, 20, 219, 169), "document", B_DOCUMENT_WINDOW, 0);
	AddBars(window);
	window->Show();
	fApp.WaitForIdle();
	ExpectCorner(window, 199, 149);

	{
		BAutolock lock(window);
		window->ResizeTo(249, 179);
	}
	fApp.WaitForIdle();
	ExpectCorner(window, 249, 179);
}

TEST_F(WindowCornerTest, OtherLooksKeepTheTopViewWhiteUntilTheyBecomeDocuments)
{
	auto* window = new BWindow(BRect(20, 20, 219, 169), "titled", B_TITLED_WINDOW, 0);
	AddBars(window);
	window->Show();
	fApp.WaitForIdle();
	EXPECT_TRUE(TestSupport::WindowAreaIs(fApp, window, BRect(186, 136, 199, 149), 0xffffff));

	{
		BAutolock lock(window);
		window->SetLook(B_DOCUMENT_WINDOW_LOOK);
	}
	fApp.WaitForIdle();
	ExpectCorner(window, 199, 149);

	{
		BAutolock lock(window);
		window->SetLook(B_TITLED_WINDOW_LOOK);
	}
	fApp.WaitForIdle();
	EXPECT_TRUE(TestSupport::WindowAreaIs(fApp, window, BRect(186, 136, 199, 149), 0xffffff));
}

} // namespace
