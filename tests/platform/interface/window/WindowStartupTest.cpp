// The end of a launch's startup notification: the launcher's id from the
// environment goes to the first window that shows, a handed-over id to the
// window its files open, and an id whose launch shows no window is ended
// without one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "HeadlessApp.h"
#include "Message.h"
#include "Roster.h"
#include "Window.h"

using TestSupport::HeadlessApp;

namespace {

using Completed = std::vector<std::pair<std::string, Display::WindowId>>;

// Opens a window for every launch that hands it arguments, and one at start.
class WindowOpener : public BApplication
{
public:
	WindowOpener() : BApplication("application/x-vnd.vistel-startup-test") {}

	void ReadyToRun() override { Open(); }
	void ArgvReceived(int32, char**) override { Open(); }

	std::vector<BWindow*> fWindows; // on the application's thread until idle

private:
	void Open()
	{
		BRect frame(20, 20, 120, 80);
		frame.OffsetBy(10 * fWindows.size(), 0);
		fWindows.push_back(new BWindow(frame, "opened", B_TITLED_WINDOW, 0));
		fWindows.back()->Show();
	}
};

HeadlessApp::Options OpenerOptions(WindowOpener** made)
{
	HeadlessApp::Options options;
	options.makeApplication = [made] { return *made = new WindowOpener; };
	return options;
}

BMessage HandOver(uint32 what, const char* startupId)
{
	BMessage message(what);
	message.AddString("argv", "vistel");
	if (what == B_ARGV_RECEIVED)
		message.AddString("argv", "/a.png");
	message.AddString("startup_id", startupId);
	return message;
}

} // namespace

TEST(WindowStartupTest, FirstShownWindowEndsTheLaunchersId)
{
	setenv("DESKTOP_STARTUP_ID", "launcher-1_TIME7", 1);
	WindowOpener* opener = nullptr;
	HeadlessApp app(OpenerOptions(&opener));
	EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr) << "children must not inherit it";
	ASSERT_EQ(opener->fWindows.size(), 1u);
	EXPECT_EQ(app.Backend().CompletedStartups(),
	          (Completed{{"launcher-1_TIME7", app.IdOf(opener->fWindows[0])}}));

	// A second launch's id ends with the window it opens; one that opens
	// nothing is ended anyway.
	BMessage withFile = HandOver(B_ARGV_RECEIVED, "second-2_TIME8");
	ASSERT_EQ(app.Application()->PostMessage(&withFile), B_OK);
	BMessage bare = HandOver(B_SILENT_RELAUNCH, "third-3_TIME9");
	ASSERT_EQ(app.Application()->PostMessage(&bare), B_OK);
	ASSERT_EQ(app.WaitForIdle(), B_OK);
	ASSERT_EQ(opener->fWindows.size(), 2u);
	EXPECT_EQ(app.Backend().CompletedStartups(),
	          (Completed{{"launcher-1_TIME7", app.IdOf(opener->fWindows[0])},
	                     {"second-2_TIME8", app.IdOf(opener->fWindows[1])},
	                     {"third-3_TIME9", Display::kNoWindow}}));
}

TEST(WindowStartupTest, LaunchWithoutAWindowIsEndedWhenReady)
{
	setenv("DESKTOP_STARTUP_ID", "quiet-4_TIME10", 1);
	HeadlessApp app;
	EXPECT_EQ(app.Backend().CompletedStartups(),
	          (Completed{{"quiet-4_TIME10", Display::kNoWindow}}));
}
