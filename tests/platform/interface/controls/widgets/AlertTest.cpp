// BAlert: layout, answers by click, Enter, Escape and shortcut, Go from a
// plain thread and from a window's thread, which keeps redrawing meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Alert.h"
#include "Button.h"
#include "HeadlessApp.h"
#include "Invoker.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

namespace {

// Waits (spinning on the screen's state, which is cheap) until cond holds.
template <typename Condition> bool WaitUntil(Condition cond)
{
	bigtime_t deadline = system_time() + 10000000;
	while (!cond()) {
		if (system_time() > deadline)
			return false;
		std::this_thread::yield();
	}
	return true;
}

// The id of the shown window titled title, or kNoWindow.
Display::WindowId ShownTitled(TestSupport::HeadlessApp& app, const char* title)
{
	for (Display::WindowId id : app.Backend().StackingOrder()) {
		if (app.Backend().Title(id) == title)
			return id;
	}
	return Display::kNoWindow;
}

struct Answer
{
	const char* what; // "click 1", "enter", "escape", "key"
	int32 expected;
};

} // namespace

TEST(AlertTest, GoBlocksAndReturnsTheAnswer)
{
	TestSupport::HeadlessApp app;
	for (const Answer& answer :
	     {Answer{"click 1", 1}, Answer{"enter", 2}, Answer{"escape", 0}, Answer{"key", 1}}) {
		// The alert is made on the thread that runs it, which holds its lock
		// until Go shows it.
		std::atomic<int32> result{-2};
		BRect middle;
		std::thread caller([&] {
			BAlert* alert =
			        new BAlert("Vistel", "Save the changes to the image before closing?", "Cancel",
			                   "Don't Save", "Save", B_WIDTH_AS_USUAL, B_WARNING_ALERT);
			alert->SetShortcut(1, 'd');
			EXPECT_EQ(alert->CountButtons(), 3);
			middle = alert->ButtonAt(1)->Frame();
			EXPECT_LT(middle.right, alert->ButtonAt(2)->Frame().left) << "left to right";
			EXPECT_TRUE(alert->ButtonAt(2)->IsDefault());
			result = alert->Go();
		});
		ASSERT_TRUE(WaitUntil([&] {
			Display::WindowId id = ShownTitled(app, "Vistel");
			return id != Display::kNoWindow && app.Backend().ActiveWindow() == id;
		}));
		app.WaitForIdle();
		EXPECT_EQ(result, -2) << "Go waits";
		std::string what = answer.what;
		if (what == "click 1") {
			Display::IntRect frame = app.Backend().Frame(ShownTitled(app, "Vistel"));
			BPoint centre((middle.left + middle.right) / 2, (middle.top + middle.bottom) / 2);
			app.Backend().Click({frame.left + int32(centre.x), frame.top + int32(centre.y)});
		} else if (what == "enter") {
			app.TypeKey("\n");
		} else if (what == "escape") {
			app.TypeKey("\x1b");
		} else {
			app.TypeKey("d");
		}
		caller.join();
		EXPECT_EQ(result, answer.expected) << answer.what;
		app.WaitForIdle();
		EXPECT_EQ(ShownTitled(app, "Vistel"), Display::kNoWindow) << "the alert has gone";
	}
}

namespace {

// A view whose colour the window changes before it asks.
class ColourView : public BView
{
public:
	ColourView(BRect frame) : BView(frame, "colour", B_FOLLOW_ALL, B_WILL_DRAW) {}
	void Draw(BRect) override
	{
		SetHighColor(fColour);
		FillRect(Bounds());
	}
	rgb_color fColour = {255, 255, 255, 255};
};

class AskingWindow : public BWindow
{
public:
	AskingWindow() : BWindow(BRect(50, 50, 249, 149), "asking", B_TITLED_WINDOW, 0)
	{
		fView = new ColourView(Bounds());
		AddChild(fView);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'answ') {
			int32 which = -1;
			message->FindInt32("which", &which);
			answer = which;
			return;
		}
		if (message->what != 'ask?') {
			BWindow::MessageReceived(message);
			return;
		}
		fView->fColour = make_color(200, 0, 0);
		fView->Invalidate();
		BAlert* alert = new BAlert("About Vistel", "Vistel\n\nBy its authors.", "OK");
		answer = alert->Go();
	}

	ColourView* fView;
	std::atomic<int32> answer{-2};
};

} // namespace

TEST(AlertTest, GoFromAWindowThreadKeepsThatWindowDrawing)
{
	TestSupport::HeadlessApp app;
	AskingWindow* window = new AskingWindow();
	window->Show();
	app.WaitForIdle();
	window->PostMessage('ask?');
	ASSERT_TRUE(WaitUntil([&] { return ShownTitled(app, "About Vistel") != Display::kNoWindow; }));
	// The caller is blocked in Go, yet what it invalidated is on the screen.
	EXPECT_EQ(app.Backend().PresentCount(app.IdOf(window)) > 0, true);
	EXPECT_EQ(app.PixelAt(window, 10, 10), 0x00c80000u);
	EXPECT_EQ(window->answer, -2);
	ASSERT_TRUE(WaitUntil(
	        [&] { return app.Backend().ActiveWindow() == ShownTitled(app, "About Vistel"); }));
	app.TypeKey("\n");
	app.WaitForIdle();
	EXPECT_EQ(window->answer, 0);
	window->Lock();
	window->Quit();
}

// What the display uncovers of the waiting window is presented again
// during the wait, not once Go returns.
TEST(AlertTest, GoFromAWindowThreadHandlesExposesMeanwhile)
{
	TestSupport::HeadlessApp app;
	AskingWindow* window = new AskingWindow();
	window->Show();
	app.WaitForIdle();
	window->PostMessage('ask?');
	ASSERT_TRUE(WaitUntil([&] { return ShownTitled(app, "About Vistel") != Display::kNoWindow; }));
	ASSERT_TRUE(WaitUntil([&] { return app.PixelAt(window, 10, 10) == 0x00c80000u; }));
	Display::WindowId id = app.IdOf(window);
	int32 presents = app.Backend().PresentCount(id);
	app.Backend().Expose(id, {0, 0, 49, 49});
	EXPECT_TRUE(WaitUntil([&] { return app.Backend().PresentCount(id) > presents; }));
	EXPECT_EQ(window->answer, -2) << "still waiting";
	ASSERT_TRUE(WaitUntil(
	        [&] { return app.Backend().ActiveWindow() == ShownTitled(app, "About Vistel"); }));
	app.TypeKey("\n");
	app.WaitForIdle();
	EXPECT_EQ(window->answer, 0);
	window->Lock();
	window->Quit();
}

TEST(AlertTest, AsynchronousGoSendsTheAnswerToTheInvoker)
{
	TestSupport::HeadlessApp app;
	AskingWindow* window = new AskingWindow();
	window->Show();
	BAlert* alert = new BAlert("Question", "Go on?", "No", "Yes", nullptr, B_WIDTH_FROM_WIDEST,
	                           B_IDEA_ALERT);
	EXPECT_EQ(alert->ButtonAt(0)->Frame().Width(), alert->ButtonAt(1)->Frame().Width());
	BMessage* reply = new BMessage('answ');
	alert->Go(new BInvoker(reply, window));
	ASSERT_TRUE(WaitUntil(
	        [&] { return app.Backend().ActiveWindow() == ShownTitled(app, "Question"); }));
	app.TypeKey("\n");
	app.WaitForIdle();
	EXPECT_EQ(window->answer, 1);
	EXPECT_EQ(ShownTitled(app, "Question"), Display::kNoWindow);
	window->Lock();
	window->Quit();
}
