// The application object in-process on the headless display: launching with
// files (and with paths that lead nowhere or files nobody reads), the Open
// panel, the quit-watch pulse, the clipboard broadcast and relaying the
// recent-documents notice.
#include <gtest/gtest.h>

#include <fstream>

#include "Clipboard.h"
#include "FilePanel.h"
#include "LooperPrivate.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "RecentStore.h"
#include "ViewerHarness.h"
#include "VistelConstants.h"

using namespace ViewerTest;

namespace {

// The Open panel's window: the one window that is not an image window.
BWindow* PanelWindow()
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (dynamic_cast<VistelWindow*>(window) == nullptr &&
		    dynamic_cast<BAlert*>(window) == nullptr)
			return window;
	}
	return nullptr;
}

bool PanelShown()
{
	BWindow* panel = PanelWindow();
	if (panel == nullptr)
		return false;
	BAutolock lock(panel);
	return !panel->IsHidden();
}

bool ApplicationRunning()
{
	return !ObservedVistelApp::sQuitFromLoop;
}

// The mark of an item found by command in a window's menu bar.
BMenuItem* MenuBarItem(BWindow* window, uint32 command)
{
	BMenuBar* bar = dynamic_cast<BMenuBar*>(window->FindView("menu_bar"));
	return bar != nullptr ? bar->FindItem(command) : nullptr;
}

} // namespace

TEST(VistelAppTest, TwoImagesAndAMissingPathOpenTwoWindowsInOrderAndQuitAfterTheLast)
{
	TemporaryHome home;
	std::string first = home.WriteQuadrantImage("first.png", 40, 30);
	std::string second = home.WriteQuadrantImage("second.png", 60, 50);
	TestSupport::HeadlessApp app(ViewerOptions({first, home.File("missing.png"), second}));
	WaitForLaunch(app);

	std::vector<VistelWindow*> windows = ImageWindows();
	ASSERT_EQ(windows.size(), 2u);
	EXPECT_EQ(app.Backend().Title(app.IdOf(windows[0])), first);
	EXPECT_EQ(app.Backend().Title(app.IdOf(windows[1])), second);
	EXPECT_FALSE(PanelShown()) << "the Open panel stays hidden";
	EXPECT_EQ(be_app->CountWindows(), 3) << "two image windows and the panel's";
	EXPECT_EQ(BLooper::Private(be_app).PulseRate(), 250000);

	// Nothing happens while an image window is left.
	app.RequestClose(windows[0]);
	EXPECT_EQ(ImageWindows().size(), 1u);
	app.Pulse(nullptr);
	EXPECT_TRUE(ApplicationRunning());

	app.RequestClose(ImageWindows().at(0));
	EXPECT_TRUE(ImageWindows().empty());
	EXPECT_TRUE(ApplicationRunning()) << "quitting waits for the pulse";
	// Not app.Pulse: waiting for an idle application that has ended would
	// wait for ever.
	BLooper::Private(be_app).Pulse();
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRunning(); }))
	        << "the next pulse ends the program";
}

TEST(VistelAppTest, AFileNoTranslatorReadsShowsTheAlertAndThenTheOpenPanel)
{
	TemporaryHome home;
	std::string text =
	        home.WriteText("notes.png", "these are not the pixels you are looking for\n");
	AlertAnswerer answerer("Vistel");
	TestSupport::HeadlessApp app(ViewerOptions({text}, &answerer));
	ASSERT_TRUE(WaitUntil([&] { return answerer.Answered() == 1; }));
	WaitForLaunch(app);

	EXPECT_EQ(
	        answerer.Text(),
	        "Could not load image! Either the file or an image translator for it does not exist.");
	EXPECT_EQ(answerer.Buttons(), "OK");
	EXPECT_TRUE(ImageWindows().empty()) << "no window is left";
	EXPECT_TRUE(PanelShown()) << "the Open panel comes up instead";
	EXPECT_EQ(BLooper::Private(be_app).PulseRate(), 0) << "the pulse waits for the panel";
	answerer.Stop();
}

TEST(VistelAppTest, WithoutFilesThePanelOpensAndItsChoiceOpensWindowsThenCancelStartsThePulse)
{
	TemporaryHome home;
	std::string first = home.WriteQuadrantImage("a.png", 20, 20);
	std::string second = home.WriteQuadrantImage("b.png", 30, 20);
	TestSupport::HeadlessApp app(ViewerOptions({}));
	WaitForLaunch(app);
	EXPECT_TRUE(PanelShown());
	EXPECT_EQ(BLooper::Private(be_app).PulseRate(), 0) << "no pulse runs while the panel waits";

	// What the panel sends when two files are picked, then its closing.
	BMessage refs(B_REFS_RECEIVED);
	for (const std::string& path : {first, second}) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		refs.AddRef("refs", &ref);
	}
	be_app_messenger.SendMessage(&refs);
	be_app_messenger.SendMessage(B_CANCEL);
	app.WaitForIdle();
	ASSERT_EQ(ImageWindows().size(), 2u);
	EXPECT_EQ(BLooper::Private(be_app).PulseRate(), 250000);

	// Refs of another type are ignored.
	BMessage wrong(B_REFS_RECEIVED);
	wrong.AddString("refs", first.c_str());
	be_app_messenger.SendMessage(&wrong);
	app.WaitForIdle();
	EXPECT_EQ(ImageWindows().size(), 2u);

	for (VistelWindow* window : ImageWindows())
		app.RequestClose(window);
	BLooper::Private(be_app).Pulse();
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRunning(); }));
}

TEST(VistelAppTest, ClipboardChangesReachEveryWindowAsPasteEnabledState)
{
	TemporaryHome home;
	std::string first = home.WriteQuadrantImage("a.png", 20, 20);
	std::string second = home.WriteQuadrantImage("b.png", 20, 20);
	TestSupport::HeadlessApp app(ViewerOptions({first, second}));
	WaitForLaunch(app);
	std::vector<VistelWindow*> windows = ImageWindows();
	ASSERT_EQ(windows.size(), 2u);
	auto pasteEnabled = [&](BWindow* window) {
		BAutolock lock(window);
		return MenuBarItem(window, B_PASTE)->IsEnabled();
	};
	EXPECT_FALSE(pasteEnabled(windows[0]));

	struct Case
	{
		const char* className; // nullptr: text only
		bool expected;
	};
	for (const Case& c : {Case{"BBitmap", true}, Case{nullptr, false}, Case{"BView", false},
	                      Case{"BBitmap", true}}) {
		ASSERT_TRUE(be_clipboard->Lock());
		be_clipboard->Clear();
		if (c.className != nullptr)
			be_clipboard->Data()->AddString("class", c.className);
		else
			be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "hello", 5);
		be_clipboard->Commit();
		be_clipboard->Unlock();
		app.WaitForIdle();
		for (VistelWindow* window : windows)
			EXPECT_EQ(pasteEnabled(window), c.expected) << (c.className ? c.className : "text");
	}

	// A notice without its field changes nothing, neither an enabled Paste
	// (the clipboard holds a bitmap now) nor a disabled one.
	ASSERT_TRUE(pasteEnabled(windows[0]));
	BMessenger(windows[0]).SendMessage(MSG_CLIPBOARD_CHANGED);
	app.WaitForIdle();
	EXPECT_TRUE(pasteEnabled(windows[0]));
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Commit();
	be_clipboard->Unlock();
	app.WaitForIdle();
	ASSERT_FALSE(pasteEnabled(windows[0]));
	BMessenger(windows[0]).SendMessage(MSG_CLIPBOARD_CHANGED);
	app.WaitForIdle();
	EXPECT_FALSE(pasteEnabled(windows[0]));
}

TEST(VistelAppTest, RecentDocumentsNoticeReachesEveryWindowsOpenMenu)
{
	TemporaryHome home;
	std::string first = home.WriteQuadrantImage("first.png", 20, 20);
	std::string second = home.WriteQuadrantImage("second.png", 20, 20);
	TestSupport::HeadlessApp app(ViewerOptions({first, second}));
	WaitForLaunch(app);
	std::vector<VistelWindow*> windows = ImageWindows();
	ASSERT_EQ(windows.size(), 2u);
	// The first window was built before the second file loaded; the relayed
	// notice has rebuilt its list since.
	for (VistelWindow* window : windows) {
		BAutolock lock(window);
		BMenu* open = MenuBarItem(window, MSG_FILE_OPEN)->Submenu();
		ASSERT_NE(open, nullptr);
		ASSERT_EQ(open->CountItems(), 2);
		EXPECT_STREQ(open->ItemAt(0)->Label(), "second.png") << "newest first";
		EXPECT_STREQ(open->ItemAt(1)->Label(), "first.png");
		EXPECT_EQ(open->ItemAt(0)->Message()->what, uint32(B_REFS_RECEIVED));
		EXPECT_EQ(open->ItemAt(0)->Target(), be_app) << "target the application";
	}

	// Choosing a recent document opens it in a new window.
	{
		BAutolock lock(windows[0]);
		MenuBarItem(windows[0], MSG_FILE_OPEN)->Submenu()->ItemAt(1)->Invoke();
	}
	app.WaitForIdle();
	ASSERT_EQ(ImageWindows().size(), 3u);
	EXPECT_EQ(app.Backend().Title(app.IdOf(ImageWindows()[2])), first);
}

// The shared list is read in the background: the documents an earlier run
// left there join every window's menu once it has been read.
TEST(VistelAppTest, RecentDocumentsOfEarlierRunsJoinTheMenuOnceTheListIsRead)
{
	TemporaryHome home;
	std::string earlier = home.WriteQuadrantImage("earlier.png", 20, 20);
	std::string image = home.WriteQuadrantImage("now.png", 20, 20);
	const std::string list = home.File("data/recently-used.xbel");
	const std::string stamp = "2024-05-06T07:08:09Z";
	std::ofstream(list)
	        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	           "<xbel version=\"1.0\"\n"
	           " xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
	           " xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
	           "  <bookmark href=\"file://"
	        << earlier << "\" added=\"" << stamp << "\" modified=\"" << stamp << "\" visited=\""
	        << stamp
	        << "\">\n    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
	           "        <bookmark:applications>\n"
	           "          <bookmark:application name=\""
	        << APP_SIG << "\" exec=\"vistel %u\" modified=\"" << stamp
	        << "\" count=\"1\"/>\n        </bookmark:applications>\n"
	           "      </metadata>\n    </info>\n  </bookmark>\n</xbel>\n";
	TestSupport::HeadlessApp app(ViewerOptions({image}));
	WaitForLaunch(app);
	Recent::DefaultStore().Sync(list);
	app.WaitForIdle();
	std::vector<VistelWindow*> windows = ImageWindows();
	ASSERT_EQ(windows.size(), 1u);
	BAutolock lock(windows[0]);
	BMenu* open = MenuBarItem(windows[0], MSG_FILE_OPEN)->Submenu();
	ASSERT_EQ(open->CountItems(), 2);
	EXPECT_STREQ(open->ItemAt(0)->Label(), "now.png");
	EXPECT_STREQ(open->ItemAt(1)->Label(), "earlier.png");
}

TEST(VistelAppTest, AboutAlertBlocksTheApplicationAndQuittingWaitsForIt)
{
	TemporaryHome home;
	std::string image = home.WriteQuadrantImage("a.png", 20, 20);
	TestSupport::HeadlessApp app(ViewerOptions({image}));
	WaitForLaunch(app);
	AlertAnswerer answerer("About Vistel", true);
	answerer.Arm();
	be_app_messenger.SendMessage(B_ABOUT_REQUESTED);
	ASSERT_TRUE(WaitUntil([&] { return answerer.Seen(); }));
	Display::WindowId alert = ShownTitled(app, "About Vistel");
	ASSERT_NE(alert, Display::kNoWindow);
	EXPECT_EQ(answerer.Buttons(), "OK");
	EXPECT_NE(answerer.Text().find("Vistel"), std::string::npos) << answerer.Text();
	EXPECT_NE(answerer.Text().find("\n\n"), std::string::npos) << "the authors after an empty line";

	// The last image window closes while the alert is up; the application
	// thread is in the alert, so quitting waits until it is answered.
	app.Backend().RequestClose(app.IdOf(ImageWindows().at(0)));
	ASSERT_TRUE(WaitUntil([] { return ImageWindows().empty(); }));
	BLooper::Private(be_app).Pulse();
	EXPECT_TRUE(ApplicationRunning());
	answerer.Release();
	ASSERT_TRUE(WaitUntil([&] { return answerer.Answered() == 1; }));
	// The pulse queued while the alert was up ends the program, unless it
	// still counted the alert's window (the answer comes before the alert
	// leaves): then the first pulse after the alert has gone ends it.
	ASSERT_TRUE(WaitUntil([&] { return app.Backend().Title(alert).empty(); }));
	if (ApplicationRunning())
		be_app_messenger.SendMessage(B_PULSE);
	EXPECT_TRUE(WaitUntil([] { return !ApplicationRunning(); }));
	answerer.Stop();
}
