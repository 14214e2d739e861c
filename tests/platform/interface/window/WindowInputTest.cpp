// Input routing on the headless display: the view under the pointer, transit
// codes, event masks, focus and keys, shortcuts, the wheel and GetMouse.
#include <gtest/gtest.h>

#include "Application.h"
#include "Autolock.h"
#include "HeadlessApp.h"
#include "Views.h"

using TestSupport::HeadlessApp;

namespace {

// Sends pointer, key and wheel input through a headless display and compares the log lines that
// the window and its views write. The fixture shows one window with two views side by side and a
// small one nested in the left; draining the log between steps limits each comparison to the
// latest input. Windows run in their own threads, so focus and event mask changes are made under
// the window's lock, and pointer or wheel input given straight to the backend is followed by a
// wait for idle before the log is read. Separate tests cover a GetMouse tracking loop and modal
// dialogs, with windows of their own.
constexpr rgb_color kGrey = {128, 128, 128, 255};

class WindowInputTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new AskingWindow(BRect(100, 100, 299, 199), &fLog, true);
		// B_NAVIGABLE makes the two outer views stops for Tab; the inner view lacks it and is
		// skipped.
		fLeft = new LogView(BRect(0, 0, 99, 99), "left", &fLog, kGrey, B_WILL_DRAW | B_NAVIGABLE);
		fRight = new LogView(BRect(100, 0, 199, 99), "right", &fLog, kGrey,
		                     B_WILL_DRAW | B_NAVIGABLE);
		fInner = new LogView(BRect(10, 10, 29, 29), "inner", &fLog, kGrey);
		fLeft->AddChild(fInner);
		fWindow->AddChild(fLeft);
		fWindow->AddChild(fRight);
		fWindow->Show();
		// Showing the window logs entries of its own. Waiting for them and then dropping them lets
		// every test start with an empty log.
		fApp.WaitForIdle();
		fLog.Take();
	}

	std::vector<std::string> Take() { return fLog.Take(); }

	// The log outlives the windows, which may still write to it while they go.
	EventLog fLog;
	HeadlessApp fApp;
	AskingWindow* fWindow = nullptr;
	LogView* fLeft = nullptr;
	LogView* fRight = nullptr;
	LogView* fInner = nullptr;
};

TEST_F(WindowInputTest, ClicksReachTheDeepestViewInItsCoordinates)
{
	// Inner starts at window (10, 10), so (15, 20) arrives as 5,10. The left view, its parent,
	// hears nothing.
	fApp.Click(fWindow, BPoint(15, 20));
	EXPECT_EQ(Take(), (std::vector<std::string>{"moved inner entered 5,10", "down inner 5,10",
	                                            "up inner 5,10"}));
	fApp.Click(fWindow, BPoint(150, 50));
	// The view being left gets the new position in its own coordinates: 150 - 10 = 140 and 50 - 10
	// = 40. The right view starts at x = 100 and sees 50,50.
	EXPECT_EQ(Take(),
	          (std::vector<std::string>{"moved inner exited 140,40", "moved right entered 50,50",
	                                    "down right 50,50", "up right 50,50"}));
	BAutolock lock(fWindow);
	EXPECT_EQ(fWindow->FindView(BPoint(15, 20)), fInner);
	EXPECT_EQ(fWindow->LastMouseMovedView(), fRight);
}

TEST_F(WindowInputTest, TransitCodesFollowThePointer)
{
	fApp.MoveMouse(fWindow, BPoint(50, 50));
	fApp.MoveMouse(fWindow, BPoint(60, 50));
	fApp.MoveMouse(fWindow, BPoint(120, 50));
	EXPECT_EQ(Take(),
	          (std::vector<std::string>{"moved left entered 50,50", "moved left inside 60,50",
	                                    "moved left exited 120,50", "moved right entered 20,50"}));
	// Leaving the window altogether.
	fApp.Backend().MoveMouse({700, 700});
	fApp.WaitForIdle();
	std::vector<std::string> log = Take();
	ASSERT_EQ(log.size(), 1u);
	// Compares the 19 characters up to the coordinates, which are left open here.
	EXPECT_EQ(log[0].substr(0, 19), "moved right exited ");
}

TEST_F(WindowInputTest, TheMouseEventMaskHoldsUntilTheRelease)
{
	// Makes the left view call SetMouseEventMask from its MouseDown; such a mask ends with the
	// release.
	fLeft->fTrackOnDown = true;
	fApp.MoveMouse(fWindow, BPoint(50, 50));
	fApp.Press();
	fApp.MoveMouse(fWindow, BPoint(150, 60));
	fApp.Release();
	// The release reaches two views: first the one under the pointer, then the left view through
	// its mask, at 150,60 in its own coordinates although that is outside its frame.
	EXPECT_EQ(Take(),
	          (std::vector<std::string>{"moved left entered 50,50", "down left 50,50",
	                                    "moved left exited 150,60", "moved right entered 50,60",
	                                    "up right 50,60", "up left 150,60"}));
	// After the release the mask is gone.
	fApp.MoveMouse(fWindow, BPoint(160, 60));
	EXPECT_EQ(Take(), std::vector<std::string>{"moved right inside 60,60"});

	// A lasting event mask gets every movement, outside as well.
	{
		BAutolock lock(fWindow);
		// Unlike the mask above, this one is not tied to a press and stays set.
		fInner->SetEventMask(B_POINTER_EVENTS);
	}
	fApp.MoveMouse(fWindow, BPoint(170, 60));
	// The pointer neither was nor is over inner, hence "outside"; 170 - 10 = 160 and 60 - 10 = 50.
	EXPECT_EQ(Take(),
	          (std::vector<std::string>{"moved right inside 70,60", "moved inner outside 160,50"}));
}

TEST_F(WindowInputTest, KeysGoToTheFocusViewAndTabMovesIt)
{
	// No view has the focus yet, so the key falls to the window.
	fApp.TypeKey("a");
	EXPECT_EQ(Take(), std::vector<std::string>{"window key a"});
	{
		BAutolock lock(fWindow);
		fLeft->MakeFocus(true);
		EXPECT_TRUE(fLeft->IsFocus());
		EXPECT_EQ(fWindow->CurrentFocus(), fLeft);
	}
	// Drops the entry that MakeFocus just logged.
	Take();
	fApp.TypeKey("b");
	EXPECT_EQ(Take(), std::vector<std::string>{"key left b"});
	fApp.TypeKey("\t");
	// The focused view sees the Tab first and its base class then moves the focus. Shift-Tab below
	// goes back the same way.
	EXPECT_EQ(Take(), (std::vector<std::string>{"key left \t", "unfocus left", "focus right"}));
	fApp.TypeKey("\t", B_SHIFT_KEY);
	EXPECT_EQ(Take(), (std::vector<std::string>{"key right \t", "unfocus right", "focus left"}));
	// A click does not take the focus by itself; a view may take it.
	fRight->fFocusOnDown = true;
	fApp.Click(fWindow, BPoint(150, 50));
	std::vector<std::string> log = Take();
	// Searches for the entries instead of comparing the whole list, as the click logs movement and
	// button entries too.
	EXPECT_NE(std::find(log.begin(), log.end(), "focus right"), log.end());
	EXPECT_NE(std::find(log.begin(), log.end(), "unfocus left"), log.end());
}

TEST_F(WindowInputTest, ShortcutsAndTheWheel)
{
	{
		BAutolock lock(fWindow);
		// The window takes over the message, so the test does not delete it. Command is implied in
		// a shortcut, which is why the modifiers are 0, and the lookup with 'K' shows that case is
		// ignored.
		fWindow->AddShortcut('k', 0, new BMessage('shct'), fWindow);
		EXPECT_TRUE(fWindow->HasShortcut('K', 0));
	}
	// Holding Control besides Command does not prevent the match.
	fApp.TypeKey("k", B_COMMAND_KEY | B_CONTROL_KEY);
	EXPECT_EQ(Take(), std::vector<std::string>{"shortcut"});
	// With Shift held the shortcut does not match; the key goes on.
	fApp.TypeKey("K", B_COMMAND_KEY | B_SHIFT_KEY);
	EXPECT_EQ(Take(), std::vector<std::string>{"window key K"});
	{
		BAutolock lock(fWindow);
		fWindow->RemoveShortcut('k', 0);
		EXPECT_FALSE(fWindow->HasShortcut('k', 0));
	}

	// The wheel goes to the focus view, else the view under the pointer.
	fApp.MoveMouse(fWindow, BPoint(150, 50));
	// Drops the movement entries, leaving only the wheel in the next comparison.
	Take();
	fApp.Backend().Wheel(0, 2);
	fApp.WaitForIdle();
	EXPECT_EQ(Take(), std::vector<std::string>{"wheel right 2"});
	{
		BAutolock lock(fWindow);
		// The pointer stays over the right view, so the next wheel entry shows that the focus
		// takes precedence.
		fLeft->MakeFocus(true);
	}
	Take();
	fApp.Backend().Wheel(0, -1);
	fApp.WaitForIdle();
	EXPECT_EQ(Take(), std::vector<std::string>{"wheel left -1"});

	// Command-W asks the window to quit.
	fApp.TypeKey("w", B_COMMAND_KEY);
	EXPECT_EQ(Take(), std::vector<std::string>{"asked: yes"});
	// The window agreed to quit and was the only one, so none remain; fWindow must not be used
	// from here on.
	EXPECT_EQ(be_app->CountWindows(), 0);
}

// Follows the pointer with GetMouse until the buttons are released.
class TrackingView : public BView
{
public:
	TrackingView(BRect frame, EventLog* log) : BView(frame, "tracking", B_FOLLOW_NONE, 0), fLog(log)
	{
	}

	// Holds the window's thread inside the hook until the buttons are up, so ordinary dispatch
	// stops meanwhile.
	void MouseDown(BPoint where) override
	{
		fLog->Add("down " + PointText(where));
		uint32 buttons = 1;
		while (buttons != 0) {
			BPoint point;
			// Passing true makes GetMouse take queued mouse messages in order, so quick movements
			// are seen one by one and not merged into the latest position. A step is logged when
			// the point changed or the buttons went up.
			GetMouse(&point, &buttons, true);
			if (point != where || buttons == 0)
				fLog->Add("track " + PointText(point) + " " + std::to_string(buttons));
			where = point;
			// Half a millisecond of sleep keeps the loop from spinning while nothing happens.
			snooze(500);
		}
	}
	void MouseMoved(BPoint where, uint32, const BMessage*) override
	{
		fLog->Add("moved " + PointText(where));
	}
	void MouseUp(BPoint where) override { fLog->Add("up " + PointText(where)); }

	EventLog* fLog;
};

TEST(GetMouseTest, ATrackingLoopSeesEveryStepAndTheRelease)
{
	EventLog log; // outlives the windows
	HeadlessApp app;
	auto* window = new BWindow(BRect(0, 0, 99, 99), "tracking", B_TITLED_WINDOW, 0);
	window->AddChild(new TrackingView(BRect(0, 0, 99, 99), &log));
	window->Show();
	app.MoveMouse(window, BPoint(10, 10));
	log.Take();
	// The window's thread is busy tracking, so the input goes in without
	// waiting for idle.
	app.Backend().PressMouse(1);
	app.Backend().MoveMouse({20, 15});
	app.Backend().MoveMouse({30, 25});
	app.Backend().ReleaseMouse(1);
	app.WaitForIdle();
	// The loop uses up the movements, so no "moved" lines appear. The release is logged at an
	// unchanged point because the buttons are 0, and MouseUp still follows once the loop ends.
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"down 10,10", "track 20,15 1", "track 30,25 1",
	                                                "track 30,25 0", "up 30,25"}));
	EXPECT_EQ(modifiers(), 0u);
}

} // namespace

namespace {

TEST(ModalWindowTest, AModalDialogKeepsClicksAndKeysFromItsOwner)
{
	EventLog log; // outlives the windows
	HeadlessApp app;
	auto* owner = new BWindow(BRect(0, 0, 199, 199), "owner", B_DOCUMENT_WINDOW, 0);
	auto* ownerView = new LogView(BRect(0, 0, 199, 199), "owner", &log, kGrey);
	owner->AddChild(ownerView);
	auto* other = new BWindow(BRect(300, 0, 399, 99), "other", B_DOCUMENT_WINDOW, 0);
	other->AddChild(new LogView(BRect(0, 0, 99, 99), "other", &log, kGrey));
	owner->Show();
	other->Show();
	{
		BAutolock lock(owner);
		// Gives the key a view that would log it. Without a focus it would go to the plain window,
		// which logs nothing, and the check below could not fail.
		ownerView->MakeFocus(true);
	}
	auto* dialog = new BWindow(BRect(50, 50, 149, 99), "dialog", B_TITLED_WINDOW_LOOK,
	                           B_MODAL_SUBSET_WINDOW_FEEL, 0);
	// The subset feel blocks only windows added to the subset, so the owner is added before the
	// dialog shows.
	dialog->AddToSubset(owner);
	dialog->Show();
	app.WaitForIdle();
	log.Take();

	// This point lies outside the dialog's frame, so the click is aimed at the owner itself.
	app.Click(owner, BPoint(10, 150));
	app.Backend().Activate(app.IdOf(owner));
	app.TypeKey("a");
	std::vector<std::string> entries = log.Take();
	// Counts only entries starting with "down" or "key"; rfind with position 0 is a prefix test.
	// Other entries, such as activation, are allowed.
	EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
	                        [](const std::string& entry) {
		                        return entry.rfind("down", 0) == 0 || entry.rfind("key", 0) == 0;
	                        }),
	          0);
	// A window outside the subset is not blocked.
	app.Click(other, BPoint(10, 10));
	entries = log.Take();
	EXPECT_NE(std::find(entries.begin(), entries.end(), "down other 10,10"), entries.end());

	// Once the dialog is gone the owner hears again.
	dialog->Lock();
	// Quit needs the window locked and destroys it, so the pointer is dead afterwards.
	dialog->Quit();
	app.WaitForIdle();
	app.Click(owner, BPoint(10, 150));
	entries = log.Take();
	EXPECT_NE(std::find(entries.begin(), entries.end(), "down owner 10,150"), entries.end());
}

TEST(ModalWindowTest, ClickingTheBlockedOwnerRaisesTheDialog)
{
	HeadlessApp app;
	auto* owner = new BWindow(BRect(0, 0, 199, 199), "owner", B_DOCUMENT_WINDOW, 0);
	// B_MODAL_WINDOW blocks the program's other windows without a subset, so nothing ties this
	// dialog to the owner explicitly.
	auto* dialog = new BWindow(BRect(50, 50, 149, 99), "dialog", B_MODAL_WINDOW, 0);
	owner->Show();
	dialog->Show();
	app.WaitForIdle();
	// Asks for the owner to be active first, so that the click is tested after an attempt to bring
	// the owner forward.
	app.Backend().Activate(app.IdOf(owner));
	app.WaitForIdle();
	app.Click(owner, BPoint(10, 150));
	EXPECT_EQ(app.Backend().ActiveWindow(), app.IdOf(dialog));
}

} // namespace
