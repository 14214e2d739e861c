// BScrollBar and BScrollView: range, value and steps, the bar and its
// target scrolling each other, arrows, page clicks, thumb drags and wheel.
#include <gtest/gtest.h>

#include "HeadlessApp.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "View.h"
#include "Window.h"

namespace {

// Drives a scroll bar and its target view both through direct calls and through injected mouse
// input, and checks that each side follows the other. The fixture puts one target and two linked
// bars in a shown window; input goes in through the headless app, and results are read back under
// the window lock. The later tests build their own windows and views to check scroll view layout
// and what remains of the link when a bar or target is deleted.
class ScrollBarTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new BWindow(BRect(100, 100, 399, 299), "scroll", B_TITLED_WINDOW, 0);
		fTarget = new BView(BRect(0, 0, 285, 185), "image_view", B_FOLLOW_ALL, B_WILL_DRAW);
		fWindow->AddChild(fTarget);
		// Passing the target links the bar at once, before either view is in a window. BRect edges
		// are inclusive, so 286 to 299 is 14 pixels.
		fVertical = new BScrollBar(BRect(286, 0, 299, 185), "vscroll", fTarget, 0, 150, B_VERTICAL);
		fHorizontal =
		        new BScrollBar(BRect(0, 186, 285, 199), "hscroll", fTarget, 0, 150, B_HORIZONTAL);
		fWindow->AddChild(fVertical);
		fWindow->AddChild(fHorizontal);
		// Only the vertical range grows to 1000; the horizontal bar keeps its 0 to 150.
		fVertical->SetRange(0, 1000);
		fVertical->SetProportion(0.25f);
		fVertical->SetSteps(10, 100);
		fHorizontal->SetSteps(10, 100);
		fWindow->Show();
		fApp.WaitForIdle();
	}

	void TearDown() override
	{
		// Quit() needs the lock held and destroys the window with its child views, so no Unlock()
		// follows.
		fWindow->Lock();
		fWindow->Quit();
		fApp.WaitForIdle();
	}

	float Value(BScrollBar* bar)
	{
		// Once shown, the window runs in its own thread, so even a read takes the lock.
		fWindow->Lock();
		float value = bar->Value();
		fWindow->Unlock();
		return value;
	}

	float TargetTop()
	{
		fWindow->Lock();
		float top = fTarget->Bounds().top;
		fWindow->Unlock();
		return top;
	}

	// As a fixture member, the app exists before SetUp() creates the window and outlasts
	// TearDown().
	TestSupport::HeadlessApp fApp;
	BWindow* fWindow = nullptr;
	BView* fTarget = nullptr;
	BScrollBar* fVertical = nullptr;
	BScrollBar* fHorizontal = nullptr;
};

} // namespace

TEST_F(ScrollBarTest, ValueScrollsTheTargetAndTheTargetMovesTheValue)
{
	// The lock is held for the whole test, so each change has to reach the other side within the
	// call itself.
	fWindow->Lock();
	EXPECT_EQ(fTarget->ScrollBar(B_VERTICAL), fVertical);
	EXPECT_EQ(fTarget->ScrollBar(B_HORIZONTAL), fHorizontal);
	// No resizing mode was passed in; the bar derives it from its orientation.
	EXPECT_EQ(fVertical->ResizingMode(), uint32(B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT));
	EXPECT_EQ(fHorizontal->ResizingMode(), uint32(B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM));
	fVertical->SetValue(250);
	EXPECT_EQ(fTarget->Bounds().top, 250);
	fVertical->SetValue(5000);
	EXPECT_EQ(fVertical->Value(), 1000) << "clamped to the range";
	fTarget->ScrollTo(BPoint(40, 300));
	EXPECT_EQ(fVertical->Value(), 300);
	EXPECT_EQ(fHorizontal->Value(), 40);
	// Relative to the last position: 300 - 20 = 280.
	fTarget->ScrollBy(0, -20);
	EXPECT_EQ(fVertical->Value(), 280);
	float min = -1, max = -1;
	fVertical->GetRange(&min, &max);
	EXPECT_EQ(min, 0);
	EXPECT_EQ(max, 1000);
	fVertical->SetRange(0, 100);
	EXPECT_EQ(fVertical->Value(), 100) << "a smaller range pulls the value in";
	// The clamp from 280 to 100 must scroll the target too, not just change the bar.
	EXPECT_EQ(fTarget->Bounds().top, 100);
	fWindow->Unlock();
}

TEST_F(ScrollBarTest, ArrowsPageClicksThumbAndWheelStep)
{
	// The vertical bar is 14 pixels wide: arrows are 14 x 14 at its ends.
	BPoint down(292, 185 - 6);
	BPoint up(292, 6);
	fApp.Click(fWindow, down);
	EXPECT_EQ(Value(fVertical), 10);
	EXPECT_EQ(TargetTop(), 10);
	// One step down and one back up: 10 + 10 - 10 = 10.
	fApp.Click(fWindow, down);
	fApp.Click(fWindow, up);
	EXPECT_EQ(Value(fVertical), 10);

	// A click in the track below the thumb pages down.
	fApp.Click(fWindow, BPoint(292, 160));
	EXPECT_EQ(Value(fVertical), 110);
	// The arrows leave y = 14 to 171 as track. At 110 the thumb has moved down enough that y = 16
	// lies above it, so this pages up: 110 - 100 = 10.
	fApp.Click(fWindow, BPoint(292, 16));
	EXPECT_EQ(Value(fVertical), 10);

	// Dragging the thumb to the track's end reaches the maximum.
	fWindow->Lock();
	// Back at 0 the thumb touches the top of the track, so the press at y = 20 grabs it.
	fVertical->SetValue(0);
	fWindow->Unlock();
	fApp.MoveMouse(fWindow, BPoint(292, 20));
	fApp.Press();
	fApp.MoveMouse(fWindow, BPoint(292, 400));
	fApp.Release();
	EXPECT_EQ(Value(fVertical), 1000);
	// At the maximum the thumb is at the bottom, so y = 150 grabs it. Dragging far past the top
	// stops at 0, which the wheel check below starts from.
	fApp.MoveMouse(fWindow, BPoint(292, 150));
	fApp.Press();
	fApp.MoveMouse(fWindow, BPoint(292, -300));
	fApp.Release();
	EXPECT_EQ(Value(fVertical), 0);

	// The wheel over the bar steps three small steps a notch.
	fApp.MoveMouse(fWindow, BPoint(292, 90));
	fApp.Backend().Wheel(0, 2);
	fApp.WaitForIdle();
	// 2 notches x 3 steps x 10 = 60.
	EXPECT_EQ(Value(fVertical), 60);
	EXPECT_EQ(TargetTop(), 60);
}

TEST(ScrollViewTest, WrapsTheTargetInsideItsBorderAndBars)
{
	TestSupport::HeadlessApp app;
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "scroll", B_TITLED_WINDOW, 0);
	BRect frame(0, 21, 285, 185);
	BView* target = new BView(frame, "image_view", B_FOLLOW_ALL, B_WILL_DRAW);
	// A negative inset grows the rectangle, here to (-1, 20, 286, 186).
	frame.InsetBy(-1, -1);
	BScrollView* plain = new BScrollView("image_scroller", target, B_FOLLOW_ALL, 0, false, false,
	                                     B_PLAIN_BORDER);
	window->AddChild(plain);
	EXPECT_EQ(plain->Frame(), frame) << "grown by one on every side";
	// The target keeps its size but now sits in the scroll view's coordinates, one pixel in for
	// the border.
	EXPECT_EQ(target->Frame(), BRect(1, 1, 286, 165));
	EXPECT_EQ(target->Parent(), plain);
	EXPECT_EQ(plain->ScrollBar(B_VERTICAL), nullptr);

	BView* other = new BView(BRect(10, 10, 109, 59), "other", B_FOLLOW_ALL, B_WILL_DRAW);
	BScrollView* both = new BScrollView("both", other, B_FOLLOW_ALL, 0, true, true, B_FANCY_BORDER);
	// Stops the test here if a bar is absent, since the lines below dereference both.
	ASSERT_NE(both->ScrollBar(B_VERTICAL), nullptr);
	ASSERT_NE(both->ScrollBar(B_HORIZONTAL), nullptr);
	EXPECT_EQ(both->ScrollBar(B_VERTICAL)->Frame().Width(), B_V_SCROLL_BAR_WIDTH - 1);
	EXPECT_EQ(both->ScrollBar(B_HORIZONTAL)->Frame().Height(), B_H_SCROLL_BAR_HEIGHT - 1);
	EXPECT_EQ(both->ScrollBar(B_VERTICAL)->Target(), other);
	EXPECT_EQ(other->ScrollBar(B_HORIZONTAL), both->ScrollBar(B_HORIZONTAL));
	// 99 is the target's width, and 4 is two border pixels on each side.
	EXPECT_EQ(both->Frame().Width(), 99 + 4 + B_V_SCROLL_BAR_WIDTH);
	// This one never joined the window, so it is deleted by hand, and its child views go with it.
	delete both;
	window->Quit();
}

// Either end of the bar-target link may go first, attached or not, and a
// bar detached from its window still keeps and loses its target correctly.
TEST(ScrollBarLinkTest, DeletingEitherEndFirstLeavesNoDanglingPointer)
{
	TestSupport::HeadlessApp app;
	{
		BView* target = new BView(BRect(0, 0, 99, 99), "target", B_FOLLOW_ALL, B_WILL_DRAW);
		BScrollBar* bar = new BScrollBar(BRect(0, 0, 13, 99), "bar", target, 0, 100, B_VERTICAL);
		delete target;
		EXPECT_EQ(bar->Target(), nullptr);
		bar->SetValue(50); // would scroll a deleted view
		delete bar;
	}
	{
		BView* target = new BView(BRect(0, 0, 99, 99), "target", B_FOLLOW_ALL, B_WILL_DRAW);
		BScrollBar* bar = new BScrollBar(BRect(0, 0, 13, 99), "bar", target, 0, 100, B_VERTICAL);
		delete bar;
		EXPECT_EQ(target->ScrollBar(B_VERTICAL), nullptr);
		target->ScrollTo(BPoint(0, 10)); // would sync a deleted bar
		delete target;
	}
	BWindow* window = new BWindow(BRect(100, 100, 299, 299), "link", B_TITLED_WINDOW, 0);
	BView* target = new BView(BRect(0, 0, 99, 99), "target", B_FOLLOW_ALL, B_WILL_DRAW);
	BScrollBar* bar = new BScrollBar(BRect(0, 100, 99, 113), "bar", target, 0, 100, B_HORIZONTAL);
	window->AddChild(target);
	window->AddChild(bar);
	window->Show();
	app.WaitForIdle();
	window->Lock();
	// Removing a view hands it back to the caller, so both views are deleted below rather than by
	// Quit().
	bar->RemoveSelf();
	EXPECT_EQ(target->ScrollBar(B_HORIZONTAL), bar) << "a detached bar stays linked";
	target->RemoveSelf();
	delete target;
	EXPECT_EQ(bar->Target(), nullptr);
	delete bar;
	window->Quit();
	app.WaitForIdle();
}
