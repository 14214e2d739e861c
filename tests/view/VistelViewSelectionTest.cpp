// The mouse on the image through real input: the rubber band with its
// clamping and area rule, fractional selections when zoomed, dragging and
// moving the floating selection, Control and Shift with the primary button,
// scrolling by dragging and by the wheel, tiny images whose placed size is a
// pixel or less, and the marching ants advancing on pulses.
#include "ViewTestSupport.h"

#include <cmath>

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuItem.h>

#include "VistelConstants.h"

using namespace ViewTest;
using TestSupport::Xrgb;

namespace {

constexpr rgb_color kGrey = {128, 128, 128, 255};
// Where a 100 x 50 image at zoom 1 starts in the view: margin and frame.
constexpr float kOrigin = 17;

class SelectionTest : public ViewFixture
{
protected:
	// A press, moves and a release at view points, as a user drags.
	void Drag(BPoint from, BPoint to, uint32 buttons = B_PRIMARY_MOUSE_BUTTON)
	{
		fApp.MoveMouse(fWindow, from);
		fApp.Press(buttons);
		fApp.MoveMouse(fWindow, BPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
		fApp.MoveMouse(fWindow, to);
		fApp.Release(buttons);
	}

	// A press inside the selection runs its drag loop on the window's
	// thread until the buttons are up, so the input goes to the display
	// without waiting for the window in between.
	void DragSelection(BPoint from, BPoint to, uint32 buttons = B_PRIMARY_MOUSE_BUTTON)
	{
		auto& backend = fApp.Backend();
		fApp.MoveMouse(fWindow, from);
		backend.PressMouse(buttons);
		backend.MoveMouse(Screen(to));
		backend.ReleaseMouse(buttons);
		Settle();
	}

	Display::IntPoint Screen(BPoint where)
	{
		BPoint screen = fApp.ToScreen(fWindow, where);
		return {int32(screen.x), int32(screen.y)};
	}

	BRect Selection()
	{
		Lock();
		BRect rect = fView->HasSelection() ? fView->SelectionRect() : BRect(0, 0, -1, -1);
		Unlock();
		return rect;
	}

	std::vector<bool> SelectionNotices()
	{
		Settle();
		std::vector<bool> values;
		for (const auto& notice : fWindow->Take()) {
			if (notice.what == MSG_SELECTION)
				values.push_back(notice.hasSelection);
		}
		return values;
	}

	void Select(BRect imageRect)
	{
		Drag(BPoint(imageRect.left + kOrigin, imageRect.top + kOrigin),
		     BPoint(imageRect.right + kOrigin, imageRect.bottom + kOrigin));
		ASSERT_EQ(Selection(), imageRect);
	}

	bool Floating()
	{
		Lock();
		const bool floating = fView->SelBitmap() != nullptr;
		Unlock();
		return floating;
	}
};

} // namespace

TEST_F(SelectionTest, ARubberBandOfAreaOneIsDiscardedAndALargerOneKept)
{
	Load(SolidBmp(100, 50, kGrey));
	Settle();
	fWindow->Take();
	Drag(BPoint(27, 27), BPoint(28, 28));
	EXPECT_EQ(Selection(), BRect(0, 0, -1, -1));
	EXPECT_EQ(SelectionNotices(), (std::vector<bool>{true, false}));

	Drag(BPoint(27, 27), BPoint(29, 28));
	EXPECT_EQ(Selection(), BRect(10, 10, 12, 11));
	EXPECT_EQ(SelectionNotices(), (std::vector<bool>{true}));

	// A plain click leaves no selection either.
	fApp.Click(fWindow, BPoint(60, 60));
	EXPECT_EQ(Selection(), BRect(0, 0, -1, -1));
}

TEST_F(SelectionTest, TheBandStartsAtTheNearestEdgeAndStaysInsideTheImage)
{
	Load(SolidBmp(100, 50, kGrey));
	Settle();
	// From the margin left of the image to far beyond its right-bottom,
	// released outside the view.
	Drag(BPoint(5, 30), BPoint(450, 380));
	EXPECT_EQ(Selection(), BRect(0, 13, 99, 49));
}

TEST_F(SelectionTest, AtZoomTwoSelectionsAreFractional)
{
	Load(SolidBmp(100, 50, kGrey));
	Lock();
	fView->SetZoom(2);
	Unlock();
	Settle();
	Drag(BPoint(kOrigin + 3, kOrigin + 5), BPoint(kOrigin + 40, kOrigin + 41));
	// The placed image is 199 by 99 view units for 99 by 49 image units.
	const float scaleX = 199.0f / 99.0f;
	const float scaleY = 99.0f / 49.0f;
	const BRect selection = Selection();
	EXPECT_NEAR(selection.left, 3 / scaleX, 1e-4);
	EXPECT_NEAR(selection.top, 5 / scaleY, 1e-4);
	EXPECT_NEAR(selection.right, 40 / scaleX, 1e-4);
	EXPECT_NEAR(selection.bottom, 41 / scaleY, 1e-4);
	EXPECT_NE(selection.left, std::floor(selection.left)) << "not rounded";
}

TEST_F(SelectionTest, DraggingTheSelectionMovesItAsAFloatingCopy)
{
	Load(SolidBmp(100, 50, kGrey));
	Settle();
	Select(BRect(10, 10, 30, 20));
	DragSelection(BPoint(kOrigin + 15, kOrigin + 15), BPoint(kOrigin + 20, kOrigin + 18));
	EXPECT_EQ(Selection(), BRect(15, 13, 35, 23));
	EXPECT_TRUE(Floating());

	// Let go outside the view: the selection floats where it was.
	DragSelection(BPoint(kOrigin + 20, kOrigin + 15), BPoint(450, 15));
	EXPECT_EQ(Selection(), BRect(15, 13, 35, 23));
	EXPECT_TRUE(Floating());

	// A move that would leave the image altogether is refused.
	Lock();
	fView->SetZoom(0.5f);
	Unlock();
	Settle();
	DragSelection(BPoint(kOrigin + 10, kOrigin + 8), BPoint(395, 8));
	EXPECT_EQ(Selection(), BRect(15, 13, 35, 23));
}

TEST_F(SelectionTest, ControlClickDragsInsideTheSelectionAndOpensTheMenuOutside)
{
	Load(SolidBmp(100, 50, kGrey));
	Settle();
	Select(BRect(10, 10, 30, 20));
	const int32 windowsBefore = fApp.Application()->CountWindows();
	fApp.Backend().SetModifiers(B_CONTROL_KEY);
	DragSelection(BPoint(kOrigin + 15, kOrigin + 15), BPoint(kOrigin + 16, kOrigin + 15));
	EXPECT_EQ(Selection(), BRect(11, 10, 31, 20));
	EXPECT_EQ(fApp.Application()->CountWindows(), windowsBefore);

	fApp.MoveMouse(fWindow, BPoint(kOrigin + 60, kOrigin + 40));
	fApp.Press();
	fApp.Backend().SetModifiers(0);
	EXPECT_EQ(fApp.Application()->CountWindows(), windowsBefore + 1) << "no pop-up menu";
	// The selection is still there; the menu closes without a choice.
	EXPECT_EQ(Selection(), BRect(11, 10, 31, 20));
	fApp.Release();
	fApp.TypeKey("\x1b");
}

TEST_F(SelectionTest, ShiftWithThePrimaryButtonScrollsUntilShiftIsLetGo)
{
	Load(SolidBmp(1000, 1000, kGrey));
	Settle();
	fApp.Backend().SetModifiers(B_SHIFT_KEY);
	fApp.MoveMouse(fWindow, BPoint(200, 200));
	fApp.Press();
	fApp.MoveMouse(fWindow, BPoint(170, 180));
	Lock();
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(30, 20));
	Unlock();
	fApp.Backend().SetModifiers(0);
	fApp.MoveMouse(fWindow, BPoint(160, 180));
	fApp.MoveMouse(fWindow, BPoint(150, 180));
	fApp.Release();
	Lock();
	// The move after Shift went up still scrolled, then scrolling ended.
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(40, 20));
	EXPECT_FALSE(fView->HasSelection());
	Unlock();
}

TEST_F(SelectionTest, TheMiddleButtonDragsTheImageWithinItsRange)
{
	Load(SolidBmp(1000, 1000, kGrey));
	Settle();
	Drag(BPoint(300, 250), BPoint(100, 200), B_TERTIARY_MOUSE_BUTTON);
	Lock();
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(200, 50));
	Unlock();
	// Dragging towards the origin stops at it.
	Drag(BPoint(10, 10), BPoint(390, 290), B_TERTIARY_MOUSE_BUTTON);
	Lock();
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(0, 0));
	Unlock();
}

TEST_F(SelectionTest, TheWheelScrollsFortyPixelsAStep)
{
	Load(SolidBmp(1000, 1000, kGrey));
	Settle();
	fApp.MoveMouse(fWindow, BPoint(200, 200));
	struct Case
	{
		float dx, dy;
		BPoint scrolled;
	};
	for (const Case& c : {Case{0, 1, {0, 40}}, Case{0, 3, {0, 160}}, Case{0, -2, {0, 80}},
	                      Case{2, 0, {80, 80}}, Case{-5, 0, {0, 80}}}) {
		fApp.Backend().Wheel(c.dx, c.dy);
		Settle();
		Lock();
		EXPECT_EQ(fView->Bounds().LeftTop(), c.scrolled) << c.dx << ", " << c.dy;
		Unlock();
	}
}

TEST_F(SelectionTest, TinyPlacedImagesMapToFiniteCoordinatesInsideThem)
{
	// Placed one pixel wide or less at zoom 0.25, or one pixel across.
	struct Case
	{
		int32 size;
		float zoom;
	};
	for (const Case& c : {Case{1, 0.25f}, Case{5, 0.25f}, Case{2, 0.25f}, Case{1, 1}}) {
		SCOPED_TRACE(std::to_string(c.size) + " at " + std::to_string(c.zoom));
		Load(SolidBmp(c.size, c.size, kGrey));
		Lock();
		fView->SetZoom(c.zoom);
		Unlock();
		Settle();
		Drag(BPoint(kOrigin, kOrigin), BPoint(kOrigin + 30, kOrigin + 30));
		Lock();
		const BRect bounds = fView->GetBitmap()->Bounds();
		const BRect selection = fView->SelectionRect();
		for (float v : {selection.left, selection.top, selection.right, selection.bottom})
			EXPECT_TRUE(std::isfinite(v));
		EXPECT_TRUE(bounds.Contains(selection.LeftTop()));
		EXPECT_TRUE(bounds.Contains(selection.RightBottom()));
		fView->SelectAll();
		Unlock();
		DragSelection(BPoint(kOrigin, kOrigin), BPoint(kOrigin + 2, kOrigin + 2));
		Lock();
		EXPECT_TRUE(std::isfinite(fView->SelectionRect().left));
		fView->SetZoom(1);
		Unlock();
	}
}

TEST_F(SelectionTest, SelectAllAndClearDropAFloatingCopy)
{
	Load(SolidBmp(100, 50, kGrey));
	Settle();
	Select(BRect(10, 10, 30, 20));
	DragSelection(BPoint(kOrigin + 15, kOrigin + 15), BPoint(kOrigin + 25, kOrigin + 15));
	ASSERT_TRUE(Floating());
	fWindow->Take();
	Lock();
	fView->SelectAll();
	EXPECT_EQ(fView->SelectionRect(), BRect(0, 0, 99, 49));
	EXPECT_EQ(fView->SelBitmap(), nullptr);
	fView->ClearSelection();
	EXPECT_FALSE(fView->HasSelection());
	fView->ClearSelection();
	Unlock();
	EXPECT_EQ(SelectionNotices(), (std::vector<bool>{true, false}));
}

TEST_F(SelectionTest, ANewBandMergesTheMovedPixelsIntoTheImage)
{
	// Left half red, right half blue; the red selection dragged onto the
	// blue half is written there when the next band starts.
	const std::string path = ScratchFolder() + "/merge.bmp";
	WriteBmp(path, 100, 50, [](int32 x, int32) {
		return x < 50 ? rgb_color{200, 0, 0, 255} : rgb_color{0, 0, 200, 255};
	});
	Load(path);
	Settle();
	Select(BRect(10, 10, 20, 20));
	DragSelection(BPoint(kOrigin + 15, kOrigin + 15), BPoint(kOrigin + 75, kOrigin + 15));
	ASSERT_EQ(Selection(), BRect(70, 10, 80, 20));
	Lock();
	const uint8* before = static_cast<const uint8*>(fView->GetBitmap()->Bits()) +
	                      15 * fView->GetBitmap()->BytesPerRow() + 75 * 4;
	EXPECT_EQ(before[2], 0) << "the image stays as it was while the copy floats";
	Unlock();
	Drag(BPoint(kOrigin + 5, kOrigin + 40), BPoint(kOrigin + 8, kOrigin + 45));
	Lock();
	BBitmap* image = fView->GetBitmap();
	const uint8* merged =
	        static_cast<const uint8*>(image->Bits()) + 15 * image->BytesPerRow() + 75 * 4;
	EXPECT_EQ(merged[2], 200);
	EXPECT_EQ(merged[0], 0);
	Unlock();
}

TEST_F(SelectionTest, TheAntsAdvanceOneStepAPulseInTheActiveWindowOnly)
{
	Load(SolidBmp(100, 50, kGrey));
	Lock();
	fView->SelectAll();
	Unlock();
	Settle();
	// The top edge runs along view row 17 from x 17 to 116; a set bit of
	// the pattern (bit 7 is x mod 8 = 0) is black, a clear one white.
	auto expectTop = [this](uint8 rowByte, const char* what) {
		SCOPED_TRACE(what);
		std::vector<uint32> row = fApp.WindowPixels(fWindow, BRect(24, 17, 39, 17));
		ASSERT_EQ(row.size(), 16u);
		for (int32 i = 0; i < 16; i++) {
			const int32 x = 24 + i;
			const bool set = (rowByte >> (7 - x % 8)) & 1;
			EXPECT_EQ(row[i], set ? 0x000000u : 0xffffffu) << "x " << x;
		}
	};
	expectTop(0x33, "at rest");
	fApp.Pulse(fWindow);
	expectTop(0x66, "one pulse");
	fApp.Pulse(fWindow);
	expectTop(0xcc, "two pulses");

	auto* other = new BWindow(BRect(600, 400, 700, 500), "other", B_TITLED_WINDOW, 0);
	other->Show();
	fApp.WaitForIdle();
	ASSERT_FALSE(fWindow->IsActive());
	fApp.Pulse(fWindow);
	expectTop(0xcc, "inactive");
	other->Lock();
	other->Quit();
	fApp.WaitForIdle();
}

TEST_F(SelectionTest, ARightClickOpensTheMenuUpAndLeftOfThePointerWithCancelLast)
{
	Load(SolidBmp(100, 50, kGrey));
	Settle();
	// The window's content starts at (50, 50): view point (250, 150) is
	// screen point (300, 200).
	fApp.Click(fWindow, BPoint(250, 150), B_SECONDARY_MOUSE_BUTTON);
	BWindow* menuWindow = nullptr;
	for (int32 i = 0; i < fApp.Application()->CountWindows(); i++) {
		BWindow* window = fApp.Application()->WindowAt(i);
		if (window != fWindow)
			menuWindow = window;
	}
	ASSERT_NE(menuWindow, nullptr) << "no pop-up menu";
	menuWindow->Lock();
	EXPECT_EQ(menuWindow->Frame().LeftTop(), BPoint(290, 190));
	BMenu* menu = dynamic_cast<BMenu*>(menuWindow->ChildAt(0));
	ASSERT_NE(menu, nullptr);
	// Without a window that builds the View items, only the end is there.
	ASSERT_EQ(menu->CountItems(), 2);
	EXPECT_NE(dynamic_cast<BSeparatorItem*>(menu->ItemAt(0)), nullptr);
	EXPECT_STREQ(menu->ItemAt(1)->Label(), "Cancel");
	EXPECT_EQ(menu->ItemAt(1)->Message(), nullptr);
	menuWindow->Unlock();
	EXPECT_FALSE(fView->HasSelection());
	// Choosing Cancel closes the menu and does nothing else.
	fApp.Click(fWindow, BPoint(250, 150) + BPoint(20, 10 + 14));
	Settle();
	EXPECT_EQ(fApp.Application()->CountWindows(), 1);
}
