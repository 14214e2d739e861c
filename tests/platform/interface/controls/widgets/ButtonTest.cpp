// Buttons, radio buttons, boxes and focus navigation, driven through the
// headless screen.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "Box.h"
#include "Button.h"
#include "HeadlessApp.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "RadioButton.h"
#include "RecordingWindow.h"
#include "TextControl.h"
#include "Window.h"

namespace {

// Records the commands that controls send it.
class FormWindow : public TestSupport::RecordingWindow
{
public:
	explicit FormWindow(BRect frame) : TestSupport::RecordingWindow(frame, "form") {}
};

// SetUp builds a window with one box but does not show it, so each test adds its controls first
// and then calls Show. Once the window is showing its own thread also works on the views, which is
// why later changes to the controls, and reads of their value or focus, happen between Lock and
// Unlock.
class ControlsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new FormWindow(BRect(100, 100, 399, 299));
		// The box fills the window from its origin, so a position in the box is the same position
		// in the window. The pixel checks rely on this when they pass child coordinates for the
		// window.
		fBox = new BBox(fWindow->Bounds(), "top_panel", B_FOLLOW_ALL,
		                B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_PLAIN_BORDER);
		fWindow->AddChild(fBox);
	}

	void TearDown() override
	{
		fWindow->Lock();
		// Quit must be called with the window locked. It destroys the window along with its views,
		// so no Unlock follows.
		fWindow->Quit();
		fApp.WaitForIdle();
	}

	// The label also serves as the view's name. The frame only fixes the top left corner, at (5,
	// y), because ResizeToPreferred replaces the 100 by 20 starting size.
	BRadioButton* AddRadio(const char* label, uint32 what, float y)
	{
		BRadioButton* radio =
		        new BRadioButton(BRect(5, y, 105, y + 20), label, label, new BMessage(what));
		fBox->AddChild(radio);
		radio->ResizeToPreferred();
		return radio;
	}

	void Show()
	{
		fWindow->Show();
		fApp.WaitForIdle();
	}

	// Works only for direct children of fBox, whose frames are in the box's coordinates; the box
	// then converts the point to the window's. A frame of (100, 150, 180, 175) gives (140, 162.5).
	BPoint Centre(BView* view)
	{
		BRect frame = view->Frame();
		return fBox->ConvertToParent(
		        BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
	}

	TestSupport::HeadlessApp fApp;
	FormWindow* fWindow = nullptr;
	BBox* fBox = nullptr;
};

} // namespace

TEST_F(ControlsTest, RadioButtonsWithOneParentExcludeEachOther)
{
	BRadioButton* a = AddRadio("Fit Image to Page", 'mPOX', 5);
	BRadioButton* b = AddRadio("DPI: ", 'mPOZ', 35);
	BRadioButton* c = AddRadio("Zoom", 'mPOY', 65);
	BBox* other = new BBox(BRect(150, 5, 290, 100), "other");
	fBox->AddChild(other);
	// This one sits in a nested box, so it has a different parent from the three radios above
	// although it is in the same window.
	BRadioButton* elsewhere = new BRadioButton(BRect(5, 5, 100, 25), "x", "Elsewhere", nullptr);
	other->AddChild(elsewhere);

	EXPECT_GT(a->Bounds().Width(), b->Bounds().Width()) << "preferred width follows the label";
	EXPECT_GE(a->Bounds().Height(), 12);
	// Turned on before the others, so that it would be switched off by them if the group reached
	// beyond one parent.
	elsewhere->SetValue(B_CONTROL_ON);
	a->SetValue(B_CONTROL_ON);
	b->SetValue(B_CONTROL_ON);
	EXPECT_EQ(a->Value(), B_CONTROL_OFF);
	EXPECT_EQ(b->Value(), B_CONTROL_ON);
	EXPECT_EQ(elsewhere->Value(), B_CONTROL_ON) << "another parent is another group";

	Show();
	fApp.Click(fWindow, Centre(c));
	// The exact list shows that only the clicked radio sends its message: b is switched off by the
	// same click and stays silent.
	EXPECT_EQ(fWindow->Whats(), std::vector<uint32>{'mPOY'});
	fWindow->Lock();
	EXPECT_EQ(c->Value(), B_CONTROL_ON);
	EXPECT_EQ(b->Value(), B_CONTROL_OFF);
	fWindow->Unlock();
}

// Layout code that only knows BView gets each class's own preferred size.
TEST_F(ControlsTest, PreferredSizeDispatchesThroughBView)
{
	BMenu* menu = new BMenu("Zoom");
	menu->AddItem(new BMenuItem("Fit to window", nullptr));
	// The 1 by 1 frames are far too small, so a size that passes the checks below must come from
	// the control's content and not from its frame.
	BView* views[] = {
	        new BButton(BRect(0, 0, 1, 1), "button", "Job Setup", nullptr),
	        new BTextControl(BRect(0, 0, 1, 1), "field", "Label:", "72", nullptr),
	        menu,
	};
	for (BView* view : views) {
		fBox->AddChild(view);
		float width = 0, height = 0;
		view->GetPreferredSize(&width, &height);
		EXPECT_GT(width, 10) << view->Name();
		EXPECT_GT(height, 5) << view->Name();
		view->ResizeToPreferred();
		// Bounds().Width() is right minus left, the same measure GetPreferredSize reports, so the
		// two can be compared exactly.
		EXPECT_EQ(view->Bounds().Width(), width) << view->Name();
		EXPECT_EQ(view->Bounds().Height(), height) << view->Name();
	}
}

TEST_F(ControlsTest, ButtonInvokesOnReleaseInsideOnly)
{
	BButton* button =
	        new BButton(BRect(0, 0, 10, 10), "job setup", "Job Setup", new BMessage('mPO`'));
	fBox->AddChild(button);
	button->ResizeToPreferred();
	button->MoveTo(40, 40);
	EXPECT_GE(button->Bounds().Width(), 75);
	Show();

	BPoint centre = Centre(button);
	fApp.MoveMouse(fWindow, centre);
	fApp.Press();
	// The mouse button is still down here. The value shows the pressed look and goes on before any
	// message is sent.
	fWindow->Lock();
	EXPECT_EQ(button->Value(), B_CONTROL_ON) << "pressed while held";
	fWindow->Unlock();
	// Still inside the window, whose bounds end at (299, 199), but away from the button at (40,
	// 40). The pointer moves there before the release, which cancels the press.
	fApp.MoveMouse(fWindow, BPoint(250, 180));
	fApp.Release();
	EXPECT_TRUE(fWindow->Whats().empty()) << "released outside: nothing";

	fApp.Click(fWindow, centre);
	EXPECT_EQ(fWindow->Whats(), std::vector<uint32>{'mPO`'});

	fWindow->Lock();
	button->SetEnabled(false);
	fWindow->Unlock();
	fApp.Click(fWindow, centre);
	// The list was not cleared, so the one entry is that of the earlier click.
	EXPECT_EQ(fWindow->Whats().size(), 1u) << "a disabled button does nothing";
}

TEST_F(ControlsTest, DefaultButtonAnswersEnter)
{
	BTextControl* field =
	        new BTextControl(BRect(10, 10, 150, 30), "dpi_text", "", "72", new BMessage('mPO]'));
	fBox->AddChild(field);
	BButton* cancel =
	        new BButton(BRect(10, 150, 90, 175), "cancel", "Cancel", new BMessage('cncl'));
	BButton* ok = new BButton(BRect(100, 150, 180, 175), "ok", "OK", new BMessage('okay'));
	fBox->AddChild(cancel);
	fBox->AddChild(ok);
	// Done after AddChild, since the default button is recorded by the window that the button
	// belongs to.
	ok->MakeDefault(true);
	EXPECT_EQ(fWindow->DefaultButton(), ok);
	EXPECT_TRUE(ok->IsDefault());
	EXPECT_FALSE(cancel->IsDefault());
	Show();
	fWindow->Lock();
	// The focus is on cancel while ok remains the default, so a single 'cncl' proves that the
	// focused button comes first and that ok is not pressed as well.
	cancel->MakeFocus(true);
	fWindow->Unlock();
	fApp.TypeKey("\n");
	EXPECT_EQ(fWindow->Whats(), std::vector<uint32>{'cncl'}) << "a focused button takes Enter";
	fWindow->Clear();
	fWindow->Lock();
	field->MakeFocus(true);
	fWindow->Unlock();
	fApp.TypeKey("\n");
	// The order matters: the field's own message arrives before the default button's.
	EXPECT_EQ(fWindow->Whats(), (std::vector<uint32>{'mPO]', 'okay'}))
	        << "Enter in a field sends its message and presses the default button";
}

// The window itself routes Enter that nothing focused takes: with no focus,
// with a focused view that ignores keys, and never to a disabled button.
TEST_F(ControlsTest, EnterThatNoFocusedViewTakesPressesTheDefaultButton)
{
	// A bare BView has no key handling of its own, so Enter passes through it to the window.
	BView* plain = new BView(BRect(10, 40, 60, 80), "plain", B_FOLLOW_NONE, B_WILL_DRAW);
	BButton* ok = new BButton(BRect(100, 150, 180, 175), "ok", "OK", new BMessage('okay'));
	fBox->AddChild(plain);
	fBox->AddChild(ok);
	ok->MakeDefault(true);
	Show();
	fApp.TypeKey("\n");
	EXPECT_EQ(fWindow->Whats(), std::vector<uint32>{'okay'}) << "no focus";
	fWindow->Clear();
	fWindow->Lock();
	plain->MakeFocus(true);
	fWindow->Unlock();
	fApp.TypeKey("\n");
	EXPECT_EQ(fWindow->Whats(), std::vector<uint32>{'okay'}) << "a view that ignores Enter";
	fWindow->Clear();
	fWindow->Lock();
	// The plain view still has the focus for the first Enter and loses it before the second, so
	// the one check at the end covers both routes to the disabled button.
	ok->SetEnabled(false);
	fWindow->Unlock();
	fApp.TypeKey("\n");
	fWindow->Lock();
	plain->MakeFocus(false);
	fWindow->Unlock();
	fApp.TypeKey("\n");
	EXPECT_TRUE(fWindow->Whats().empty()) << "a disabled default button";
}

TEST_F(ControlsTest, TabMovesTheFocusBetweenNavigableControls)
{
	BTextControl* first =
	        new BTextControl(BRect(5, 5, 150, 25), "first", "A:", "1", new BMessage('frst'));
	// Added between the two fields, so a Tab that failed to skip it would stop here. Passing
	// B_WILL_DRAW alone leaves out the navigable flag.
	BButton* plain = new BButton(BRect(5, 40, 80, 60), "skip", "Skip", nullptr,
	                             B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW); // not navigable
	BTextControl* second =
	        new BTextControl(BRect(5, 80, 150, 100), "second", "B:", "2", new BMessage('scnd'));
	fBox->AddChild(first);
	fBox->AddChild(plain);
	fBox->AddChild(second);
	Show();
	fWindow->Lock();
	first->MakeFocus(true);
	fWindow->Unlock();
	fApp.TypeKey("\t");
	fWindow->Lock();
	EXPECT_TRUE(second->IsFocus());
	fWindow->Unlock();
	fApp.TypeKey("\t");
	fWindow->Lock();
	EXPECT_TRUE(first->IsFocus()) << "wraps around";
	fWindow->Unlock();
	// The focus is on the first field again, so going back has to wrap to the last one.
	fApp.TypeKey("\t", B_SHIFT_KEY);
	fWindow->Lock();
	EXPECT_TRUE(second->IsFocus()) << "Shift+Tab goes back";
	fWindow->Unlock();
}

TEST_F(ControlsTest, BoxesDrawTheirBorders)
{
	BBox* plain = new BBox(BRect(20, 20, 60, 60), "plain", B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                       B_WILL_DRAW, B_PLAIN_BORDER);
	BBox* none = new BBox(BRect(80, 20, 120, 60), "none", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW,
	                      B_NO_BORDER);
	// A height of 1 covers two pixel rows, 100 and 101. The etched line draws them in different
	// colours, which the checks below compare at x = 150.
	BBox* separator = new BBox(BRect(3, 100, 297, 101), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                           B_WILL_DRAW, B_FANCY_BORDER);
	fBox->AddChild(plain);
	fBox->AddChild(none);
	fBox->AddChild(separator);
	Show();
	uint32 panel = TestSupport::Xrgb(ui_color(B_PANEL_BACKGROUND_COLOR));
	// x = 20 is the left edge of the plain box and y = 40 is halfway down, clear of the corners.
	// The borderless box is probed at its own left edge, x = 80, in the same way.
	EXPECT_NE(fApp.PixelAt(fWindow, 20, 40), panel) << "a plain border line";
	EXPECT_EQ(fApp.PixelAt(fWindow, 40, 40), panel) << "the inside is the panel";
	EXPECT_EQ(fApp.PixelAt(fWindow, 80, 40), panel) << "no border";
	EXPECT_NE(fApp.PixelAt(fWindow, 150, 100), panel) << "an etched separator";
	EXPECT_NE(fApp.PixelAt(fWindow, 150, 100), fApp.PixelAt(fWindow, 150, 101));
	// fBox starts at the window's origin, so its plain border covers the corner pixel.
	EXPECT_NE(fApp.PixelAt(fWindow, 0, 0), panel) << "the top panel's own border";
}
