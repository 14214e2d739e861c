// Windows on the headless display: registration and quit requests, the
// update cycle, drawing outside Draw, frames and resizing, pulses.
#include <gtest/gtest.h>

#include <algorithm>

#include "Application.h"
#include "Autolock.h"
#include "HeadlessApp.h"
#include "PixelMatchers.h"
#include "Screen.h"
#include "Views.h"

using TestSupport::HeadlessApp;
using TestSupport::Xrgb;

namespace {

constexpr rgb_color kRed = {255, 0, 0, 255};
constexpr rgb_color kGreen = {0, 255, 0, 255};
constexpr rgb_color kBlue = {0, 0, 255, 255};

// Keeps the entries that start with prefix, in their logged order. The match is anchored at the
// first character, so "resized" picks "resized all 299x149" but not "window resized 299x149".
std::vector<std::string> Matching(const std::vector<std::string>& entries,
                                  const std::string& prefix)
{
	std::vector<std::string> matching;
	for (const std::string& entry : entries) {
		// compare() clamps the length to the entry's end, so an entry shorter than the prefix,
		// even an empty one, simply fails to match.
		if (entry.compare(0, prefix.size(), prefix) == 0)
			matching.push_back(entry);
	}
	return matching;
}

// The tests change windows from their own thread, so a shown window is changed under its lock. The
// lock's scope ends before WaitForIdle, because the window's thread needs that lock to do the
// pending work. Only after the wait are the log, the pixels and the backend's state read.
class WindowTest : public ::testing::Test
{
protected:
	// The log outlives the windows, which may still write to it while they go.
	EventLog fLog;
	// Members are destroyed in reverse order of declaration, so the application and its windows go
	// before fLog. Swapping the two would leave the views with a dangling log.
	HeadlessApp fApp;
};

TEST_F(WindowTest, WindowsRegisterAndTheCloseBoxAsksQuitRequested)
{
	auto* refusing = new AskingWindow(BRect(10, 10, 109, 109), &fLog, false);
	auto* agreeing = new AskingWindow(BRect(200, 10, 299, 109), &fLog, true);
	EXPECT_EQ(be_app->CountWindows(), 2);
	EXPECT_EQ(be_app->WindowAt(0), refusing);
	EXPECT_EQ(be_app->WindowAt(1), agreeing);
	refusing->Show();
	agreeing->Show();
	fApp.WaitForIdle();

	// The log is read straight after this call with no WaitForIdle between, so RequestClose has to
	// return only once the window has answered.
	fApp.RequestClose(refusing);
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"asked: no"});
	EXPECT_EQ(be_app->CountWindows(), 2);
	fApp.RequestClose(agreeing);
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"asked: yes"});
	EXPECT_EQ(be_app->CountWindows(), 1);
	// The window that agreed to quit no longer exists, so its id cannot be looked up through the
	// pointer. The literal relies on the second window made having id 2.
	EXPECT_FALSE(fApp.Backend().IsShown(2));

	// The application's quit request asks the windows too; one refusal keeps it.
	be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	// SendMessage only queues the request for the application's thread; without the wait the log
	// could be read before the remaining window was asked.
	fApp.WaitForIdle();
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"asked: no"});
	EXPECT_EQ(be_app->CountWindows(), 1);
}

TEST_F(WindowTest, FirstShowDrawsParentsBeforeChildrenAndPresents)
{
	// BRect edges are inclusive: 50 to 249 is 200 pixels across, which is why Bounds() ends at 199
	// and not 200.
	auto* window = new BWindow(BRect(50, 60, 249, 159), "draw", B_TITLED_WINDOW, 0);
	auto* parent = new LogView(BRect(0, 0, 99, 99), "parent", &fLog, kRed);
	auto* child = new LogView(BRect(10, 10, 29, 29), "child", &fLog, kGreen);
	parent->AddChild(child);
	window->AddChild(parent);
	EXPECT_EQ(window->Frame(), BRect(50, 60, 249, 159));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 199, 99));
	window->Show();
	fApp.WaitForIdle();

	// The log is filtered because showing a window records other events too. Each view is given
	// its update rectangle in its own coordinates: the child at 10,10-29,29 of the parent sees
	// 0,0-19,19.
	EXPECT_EQ(Matching(fLog.Take(), "draw"),
	          (std::vector<std::string>{"draw parent 0,0-99,99", "draw child 0,0-19,19"}));
	EXPECT_EQ(fApp.Backend().Frame(fApp.IdOf(window)), (Display::IntRect{50, 60, 249, 159}));
	EXPECT_EQ(fApp.PixelAt(window, 0, 0), Xrgb(kRed));
	EXPECT_EQ(fApp.PixelAt(window, 10, 10), Xrgb(kGreen));
	// 29 is the child's last row and column and 30 the parent's first beyond it, so an off-by-one
	// in clipping shows up in this pair.
	EXPECT_EQ(fApp.PixelAt(window, 29, 29), Xrgb(kGreen));
	EXPECT_EQ(fApp.PixelAt(window, 30, 30), Xrgb(kRed));
	EXPECT_TRUE(TestSupport::WindowMatches(
	        fApp, window, BRect(0, 0, 199, 99),
	        [](int32 x, int32 y) {
		        if (x > 99)
			        return 0xffffffu; // no view here: the top view's white
		        bool inChild = x >= 10 && x <= 29 && y >= 10 && y <= 29;
		        return inChild ? Xrgb(kGreen) : Xrgb(kRed);
	        },
	        "first-show"));
	EXPECT_TRUE(TestSupport::WindowAreaIs(fApp, window, BRect(100, 0, 199, 99), 0xffffff));
	// The screen position is the window's origin plus the local point: 50 + 10 and 60 + 10 fall on
	// the child's first pixel.
	EXPECT_EQ(fApp.ScreenPixelAt(50 + 10, 60 + 10), Xrgb(kGreen));
}

TEST_F(WindowTest, InvalidationsCoalesceAndRedrawOnlyTheirRegion)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "update", B_TITLED_WINDOW, 0);
	auto* parent = new LogView(BRect(0, 0, 99, 99), "parent", &fLog, kRed);
	auto* child = new LogView(BRect(50, 50, 59, 59), "child", &fLog, kGreen);
	parent->AddChild(child);
	window->AddChild(parent);
	window->Show();
	fApp.WaitForIdle();
	fLog.Take();

	{
		// Holding the lock across all three calls keeps the window's thread from drawing in
		// between; otherwise they could be served by several updates and the log would hold more
		// than one entry.
		BAutolock lock(window);
		// The new colour marks what is redrawn: pixels that turn blue were painted by this update,
		// and those still red were left from the first show.
		parent->fColor = kBlue;
		parent->Invalidate(BRect(0, 0, 4, 4));
		parent->Invalidate(BRect(10, 10, 14, 14));
		parent->Invalidate(BRect(2, 2, 12, 3));
		EXPECT_TRUE(window->NeedsUpdate());
	}
	fApp.WaitForIdle();
	// Draw is called once with the box around the three rectangles: the second reaches 14,14 and
	// the first starts at 0,0.
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"draw parent 0,0-14,14"});
	// Only the invalid pixels took the new colour: Draw was clipped.
	EXPECT_EQ(fApp.PixelAt(window, 4, 4), Xrgb(kBlue));
	EXPECT_EQ(fApp.PixelAt(window, 12, 12), Xrgb(kBlue));
	// 6,6 lies inside that box but in none of the three rectangles, so it tells clipping to the
	// region from clipping to the box.
	EXPECT_EQ(fApp.PixelAt(window, 6, 6), Xrgb(kRed));
	EXPECT_EQ(fApp.PixelAt(window, 40, 40), Xrgb(kRed));

	// A region inside the child reaches only the child.
	{
		BAutolock lock(window);
		// The rectangle is in the child's coordinates, 51,51-52,52 in the parent. The parent must
		// not be drawn for it, as the log is compared whole.
		child->Invalidate(BRect(1, 1, 2, 2));
	}
	fApp.WaitForIdle();
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"draw child 1,1-2,2"});
}

TEST_F(WindowTest, TransparentViewColourIsNotErased)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "transparent", B_TITLED_WINDOW, 0);
	auto* parent = new LogView(BRect(0, 0, 99, 99), "parent", &fLog, kRed);
	// Neither new view has B_WILL_DRAW, so what appears in its area comes from erasing to the view
	// colour alone.
	auto* clear = new BView(BRect(10, 10, 19, 19), "clear", B_FOLLOW_NONE, 0);
	clear->SetViewColor(B_TRANSPARENT_COLOR);
	auto* green = new BView(BRect(30, 30, 39, 39), "green", B_FOLLOW_NONE, 0);
	green->SetViewColor(kGreen);
	window->AddChild(parent);
	// The parent is shown by itself first so that its red is already on the pixels the transparent
	// child will later cover.
	window->Show();
	fApp.WaitForIdle();
	{
		BAutolock lock(window);
		parent->AddChild(clear);
		parent->AddChild(green);
	}
	fApp.WaitForIdle();
	// The parent does not draw under its children; the transparent child
	// leaves what was there (the parent's earlier red), the other is erased.
	EXPECT_EQ(fApp.PixelAt(window, 15, 15), Xrgb(kRed));
	EXPECT_EQ(fApp.PixelAt(window, 35, 35), Xrgb(kGreen));
}

TEST_F(WindowTest, DrawingOutsideDrawIsPresentedAfterTheMessage)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "outside", B_TITLED_WINDOW, 0);
	auto* view = new LogView(BRect(20, 20, 79, 79), "view", &fLog, kRed);
	window->AddChild(view);
	window->Show();
	fApp.WaitForIdle();
	// Counted while idle, so the difference at the end belongs to the one message posted below.
	int32 presents = fApp.Backend().PresentCount(fApp.IdOf(window));
	window->PostMessage('fill', view);
	fApp.WaitForIdle();
	// The entries from the first show are still in the log, hence the filter.
	EXPECT_EQ(Matching(fLog.Take(), "filled"), std::vector<std::string>{"filled view"});
	EXPECT_EQ(fApp.PixelAt(window, 20, 20), Xrgb(kBlue));
	EXPECT_EQ(fApp.PixelAt(window, 21, 21), Xrgb(kBlue));
	// The view starts at 20,20, so window pixel 22,22 is the view's 2,2, just past what the
	// message filled.
	EXPECT_EQ(fApp.PixelAt(window, 22, 22), Xrgb(kRed));
	// All the drawing done while handling the message goes out in a single present, not one for
	// each drawing call.
	EXPECT_EQ(fApp.Backend().PresentCount(fApp.IdOf(window)), presents + 1);
}

TEST_F(WindowTest, ResizingFollowsModesAndRedraws)
{
	auto* window = new AskingWindow(BRect(100, 100, 299, 199), &fLog, true);
	auto* all = new LogView(BRect(0, 0, 199, 99), "all", &fLog, kRed, B_WILL_DRAW | B_FRAME_EVENTS,
	                        B_FOLLOW_ALL);
	auto* corner = new LogView(BRect(180, 80, 199, 99), "corner", &fLog, kGreen, B_WILL_DRAW,
	                           B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	window->AddChild(all);
	window->AddChild(corner);
	window->Show();
	fApp.WaitForIdle();
	fLog.Take();
	{
		BAutolock lock(window);
		// ResizeTo takes the new right and bottom edges, so 299 by 149 means 300 x 150 pixels.
		window->ResizeTo(299, 149);
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 299, 149));
		EXPECT_EQ(all->Bounds(), BRect(0, 0, 299, 149));
		// The window grew by 100 and 50, and a view following right and bottom moves by as much:
		// 180 + 100 = 280, 80 + 50 = 130. The layout is already in place while the lock is held,
		// before anything is redrawn.
		EXPECT_EQ(corner->Frame(), BRect(280, 130, 299, 149));
	}
	fApp.WaitForIdle();
	std::vector<std::string> log = fLog.Take();
	EXPECT_EQ(Matching(log, "resized"), std::vector<std::string>{"resized all 299x149"});
	EXPECT_EQ(Matching(log, "window resized"), std::vector<std::string>{"window resized 299x149"});
	// The backend's frame has inclusive edges as well: 100 + 299 = 399 and 100 + 149 = 249.
	EXPECT_EQ(fApp.Backend().Frame(fApp.IdOf(window)), (Display::IntRect{100, 100, 399, 249}));
	EXPECT_EQ(fApp.PixelAt(window, 290, 140), Xrgb(kGreen));
	EXPECT_EQ(fApp.PixelAt(window, 250, 140), Xrgb(kRed));

	// The window manager's resize arrives as an event; limits hold for ours.
	fApp.Backend().UserSetFrame(fApp.IdOf(window), {100, 100, 249, 199});
	fApp.WaitForIdle();
	EXPECT_EQ(window->Frame(), BRect(100, 100, 249, 199));
	{
		BAutolock lock(window);
		// The arguments are minimum and maximum width, then minimum and maximum height. The window
		// is 149 by 99 at this point, so setting them changes nothing yet.
		window->SetSizeLimits(50, 200, 50, 200);
		window->ResizeTo(500, 20);
		// Each axis is clamped on its own: 500 comes down to 200 and 20 goes up to 50.
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 200, 50));
		window->MoveTo(10, 20);
		EXPECT_EQ(window->Frame().LeftTop(), BPoint(10, 20));
		// The corner view keeps its 19 pixels to the right and bottom edges through every resize,
		// so it now starts at 200 - 19 = 181 and 50 - 19 = 31.
		EXPECT_EQ(corner->ConvertToScreen(BPoint(0, 0)), BPoint(10 + 181, 20 + 31));
	}
	fApp.WaitForIdle();
	EXPECT_EQ(fApp.Backend().Frame(fApp.IdOf(window)), (Display::IntRect{10, 20, 210, 70}));
}

// A window manager's resize and the expose that follows it, handled
// together: the new framebuffer is shown once, drawn.
TEST_F(WindowTest, AnExposeDuringAResizeWaitsForTheRedraw)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "grown", B_TITLED_WINDOW, 0);
	window->AddChild(
	        new LogView(BRect(0, 0, 99, 99), "all", &fLog, kRed, B_WILL_DRAW, B_FOLLOW_ALL));
	window->Show();
	fApp.WaitForIdle();
	const Display::WindowId id = fApp.IdOf(window);
	const int32 presents = fApp.Backend().PresentCount(id);
	{
		// Both reach the window before it handles either.
		BAutolock lock(window);
		fApp.Backend().UserSetFrame(id, {0, 0, 299, 199});
		fApp.Backend().Expose(id, {0, 0, 299, 199});
	}
	fApp.WaitForIdle();
	// One present for two events: an early answer to the expose would add a second, showing the
	// new framebuffer before it was drawn.
	EXPECT_EQ(fApp.Backend().PresentCount(id), presents + 1);
	// This point is outside the old 100 x 100 window, so red here shows that the view had grown
	// and been drawn.
	EXPECT_EQ(fApp.PixelAt(window, 250, 150), Xrgb(kRed));
}

TEST_F(WindowTest, AnExposeIsPresentedUnlessAWholePresentWentOutAfterIt)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "exposed", B_TITLED_WINDOW, 0);
	auto* all = new LogView(BRect(0, 0, 99, 99), "all", &fLog, kRed, B_WILL_DRAW, B_FOLLOW_ALL);
	window->AddChild(all);
	window->Show();
	fApp.WaitForIdle();
	const Display::WindowId id = fApp.IdOf(window);
	// The expected count is carried through the three cases, each adding to it what its presents
	// should be.
	int32 presents = fApp.Backend().PresentCount(id);
	// After the last whole present: the pixels may be lost, send them.
	fApp.Backend().Expose(id, {10, 10, 19, 19});
	fApp.WaitForIdle();
	EXPECT_EQ(fApp.Backend().PresentCount(id), ++presents);
	{
		// The expose arrives, then the whole window is drawn and presented
		// before the window reads the expose: that present restored it.
		BAutolock lock(window);
		fApp.Backend().Expose(id, {10, 10, 19, 19});
		// The view fills the window, so invalidating all of it makes the following present a whole
		// one.
		all->Invalidate();
		// Draws and presents at once on this thread. The expose stays queued, since the window
		// cannot read it until the lock is released.
		window->UpdateIfNeeded();
	}
	fApp.WaitForIdle();
	// Only the update's own present is counted; the expose adds none.
	EXPECT_EQ(fApp.Backend().PresentCount(id), ++presents);
	// Part of the window presented after an expose does not restore it all.
	{
		BAutolock lock(window);
		fApp.Backend().Expose(id, {10, 10, 19, 19});
		all->Invalidate(BRect(50, 50, 59, 59));
		window->UpdateIfNeeded();
	}
	fApp.WaitForIdle();
	// One present for the partial update and one for the expose, whose area 10,10-19,19 the update
	// did not touch.
	EXPECT_EQ(fApp.Backend().PresentCount(id), presents + 2);
}

TEST_F(WindowTest, PulsesReachViewsThatNeedThem)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "pulse", B_TITLED_WINDOW, 0);
	window->AddChild(
	        new LogView(BRect(0, 0, 9, 9), "pulsing", &fLog, kRed, B_WILL_DRAW | B_PULSE_NEEDED));
	window->AddChild(new LogView(BRect(10, 0, 19, 9), "quiet", &fLog, kRed));
	EXPECT_GT(window->PulseRate(), 0);
	// The rate is in microseconds, so this is a tenth of a second.
	window->SetPulseRate(100000);
	EXPECT_EQ(window->PulseRate(), 100000);
	window->Show();
	fApp.WaitForIdle();
	fLog.Take();
	fApp.Pulse(window);
	fApp.Pulse(window);
	// The whole log is compared, so a pulse reaching the quiet view, or one more than the two
	// asked for, would fail here.
	EXPECT_EQ(fLog.Take(), (std::vector<std::string>{"pulse pulsing", "pulse pulsing"}));
}

TEST_F(WindowTest, ShowActivatesAndHideHides)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "active", B_TITLED_WINDOW, 0);
	window->AddChild(new LogView(BRect(0, 0, 9, 9), "view", &fLog, kRed));
	window->SetTitle("A title");
	window->Show();
	fApp.WaitForIdle();
	EXPECT_EQ(fApp.Backend().Title(fApp.IdOf(window)), "A title");
	EXPECT_TRUE(window->IsActive());
	// Filtered, as showing the window also logs the view's drawing.
	EXPECT_EQ(Matching(fLog.Take(), "activated"), std::vector<std::string>{"activated view"});
	{
		BAutolock lock(window);
		window->Hide();
		EXPECT_TRUE(window->IsHidden());
	}
	fApp.WaitForIdle();
	EXPECT_FALSE(fApp.Backend().IsShown(fApp.IdOf(window)));
	{
		BAutolock lock(window);
		// Hide and Show calls nest, so this one Show undoes the one Hide above.
		window->Show();
	}
	fApp.WaitForIdle();
	EXPECT_TRUE(fApp.Backend().IsShown(fApp.IdOf(window)));
	// The headless screen is 1024 x 768; with inclusive edges its frame ends at 1023,767.
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1023, 767));
}

TEST_F(WindowTest, TitlesShowAsValidUtf8WhileTheWindowKeepsItsBytes)
{
	struct Case
	{
		// A hex escape takes in every hex digit that follows, so a letter such as b after one must
		// start a new string piece, as in the overlong case.
		const char* given;
		const char* shown;
	};
	// Each byte outside a valid sequence becomes U+FFFD, as the desktop
	// shows such file names.
	const Case cases[] = {
	        {"/photos/B\xC3\xA4ume \xE2\x82\xAC.png", "/photos/B\xC3\xA4ume \xE2\x82\xAC.png"},
	        {"/photos/\xE4ume.png", "/photos/\xEF\xBF\xBDume.png"}, // Latin-1
	        {"a\xC0\xAF"
	         "b",
	         "a\xEF\xBF\xBD\xEF\xBF\xBD"
	         "b"},                                                    // overlong
	        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
	        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},           // cut short
	        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
	};
	// Every title goes through both ways of setting it, the constructor and SetTitle, which must
	// give the same result.
	for (const Case& test : cases) {
		auto* window = new BWindow(BRect(0, 0, 99, 99), test.given, B_TITLED_WINDOW, 0);
		window->Show();
		fApp.WaitForIdle();
		EXPECT_EQ(fApp.Backend().Title(fApp.IdOf(window)), test.shown)
		        << "created as " << test.given;
		{
			BAutolock lock(window);
			// The window already has this title from its constructor. Clearing it first makes the
			// next call a real change, so the check below cannot pass on the old title.
			window->SetTitle("");
			window->SetTitle(test.given);
			EXPECT_STREQ(window->Title(), test.given);
		}
		fApp.WaitForIdle();
		EXPECT_EQ(fApp.Backend().Title(fApp.IdOf(window)), test.shown) << "set to " << test.given;
		// Quit needs the window locked and destroys it along with its lock. A BAutolock would
		// afterwards unlock a deleted window, so the lock is taken by hand and the pointer is not
		// used again.
		window->Lock();
		window->Quit();
	}
}

} // namespace

namespace {

TEST_F(WindowTest, FeelsAndLooksBecomeDisplayFlags)
{
	auto* owner = new BWindow(BRect(0, 0, 199, 199), "owner", B_DOCUMENT_WINDOW, 0);
	auto* dialog = new BWindow(BRect(20, 20, 120, 80), "dialog", B_TITLED_WINDOW_LOOK,
	                           B_MODAL_SUBSET_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	EXPECT_EQ(dialog->AddToSubset(owner), B_OK);
	EXPECT_EQ(owner->AddToSubset(dialog), B_BAD_VALUE); // a normal window has no subset
	auto* popup = new BWindow(BRect(30, 30, 60, 90), "menu", B_NO_BORDER_WINDOW_LOOK,
	                          B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FOCUS);
	// The flags are read before any Show: the backend knows a window by its id as soon as it is
	// constructed and already holds its flags.
	uint32 dialogFlags = fApp.Backend().Flags(fApp.IdOf(dialog));
	EXPECT_EQ(dialogFlags & (Display::kModal | Display::kNotResizable | Display::kNotZoomable),
	          Display::kModal | Display::kNotResizable | Display::kNotZoomable);
	EXPECT_NE(fApp.Backend().Flags(fApp.IdOf(popup)) & Display::kPopup, 0u);
	EXPECT_EQ(fApp.Backend().Flags(fApp.IdOf(owner)) & (Display::kModal | Display::kPopup), 0u);

	// The dialog, made again for its owner, still shows what it draws.
	dialog->AddChild(new LogView(dialog->Bounds(), "content", &fLog, kBlue));
	// The owner goes first, so it is on the display when its modal dialog appears.
	owner->Show();
	dialog->Show();
	fApp.WaitForIdle();
	EXPECT_EQ(fApp.PixelAt(dialog, 5, 5), Xrgb(kBlue));
	EXPECT_EQ(fApp.Backend().Frame(fApp.IdOf(dialog)), (Display::IntRect{20, 20, 120, 80}));
	// The popup was never shown; the test ends it itself, under its lock as Quit requires.
	popup->Lock();
	popup->Quit();
}

} // namespace

namespace {

// Paints every pixel from its view coordinates, so that any view position
// has one right picture.
class CoordinateView : public BView
{
public:
	// The log is borrowed and must outlive the view, which writes to it on each Draw.
	CoordinateView(BRect frame, EventLog* log)
	    : BView(frame, "coordinates", B_FOLLOW_NONE, B_WILL_DRAW), fLog(log)
	{
	}

	void Draw(BRect update) override
	{
		fLog->Add("draw " + RectText(update));
		// The update rectangle is inclusive and in view coordinates, so both loops run up to and
		// including its far edges. After scrolling, the coordinates can be negative.
		for (int32 y = int32(update.top); y <= int32(update.bottom); y++) {
			for (int32 x = int32(update.left); x <= int32(update.right); x++) {
				SetHighColor(Color(x, y));
				FillRect(BRect(x, y, x, y));
			}
		}
	}

	// Static so that the tests can work out the expected pixel without a view. The casts wrap
	// modulo 256: x = 86 gives 258, stored as 2, and x = -7 gives 235. As 3 and 5 are odd, two
	// points less than 256 apart on each axis never share a colour, so misplaced pixels are
	// noticed.
	static rgb_color Color(int32 x, int32 y)
	{
		return make_color(uint8(x * 3), uint8(y * 5), uint8(x + y));
	}

	EventLog* fLog;
};

TEST_F(WindowTest, ScrollingMovesThePixelsAndRedrawsOnlyWhatComesIntoSight)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "scroll", B_TITLED_WINDOW, 0);
	auto* view = new CoordinateView(BRect(10, 10, 69, 59), &fLog);
	auto* child = new BView(BRect(5, 5, 14, 14), "child", B_FOLLOW_NONE, 0);
	child->SetViewColor(kGreen);
	view->AddChild(child);
	window->AddChild(view);
	window->Show();
	fApp.WaitForIdle();
	fLog.Take();

	// The steps add up: the origin goes to 3,2, then -4,2, then -4,-2, then 76,-2. The last step
	// exceeds the view's width of 60, so no old pixel can be reused.
	for (BPoint step : {BPoint(3, 2), BPoint(-7, 0), BPoint(0, -4), BPoint(80, 0)}) {
		SCOPED_TRACE(PointText(step));
		BPoint scroll;
		{
			BAutolock lock(window);
			view->ScrollBy(step.x, step.y);
			scroll = view->Bounds().LeftTop();
		}
		fApp.WaitForIdle();
		std::vector<std::string> draws = fLog.Take();
		// A move along one axis redraws only the strip that came into sight.
		if (step == BPoint(-7, 0)) {
			// Scrolling by -7 uncovers seven columns on the left, scroll.x to scroll.x + 6, over
			// the full height of 50 rows.
			EXPECT_EQ(draws, std::vector<std::string>{
			                         "draw " + RectText(BRect(scroll.x, scroll.y, scroll.x + 6,
			                                                  scroll.y + 49))});
		}
		if (step == BPoint(0, -4)) {
			EXPECT_EQ(draws, std::vector<std::string>{
			                         "draw " + RectText(BRect(scroll.x, scroll.y, scroll.x + 59,
			                                                  scroll.y + 3))});
		}
		EXPECT_TRUE(TestSupport::WindowMatches(
		        fApp, window, BRect(10, 10, 69, 59),
		        [&](int32 x, int32 y) {
			        // Turns a window pixel into view coordinates: take off the view's position,
			        // 10,10, and add the scroll. After the first step, window pixel 12,13 is local
			        // 5,5, the child's first pixel.
			        BPoint local(x - 10 + scroll.x, y - 10 + scroll.y);
			        if (local.x >= 5 && local.x <= 14 && local.y >= 5 && local.y <= 14)
				        return Xrgb(kGreen);
			        return Xrgb(CoordinateView::Color(int32(local.x), int32(local.y)));
		        },
		        "scrolled"));
	}
}

TEST_F(WindowTest, ScrollingWhileARedrawIsPendingKeepsThePictureRight)
{
	auto* window = new BWindow(BRect(0, 0, 99, 99), "scroll pending", B_TITLED_WINDOW, 0);
	auto* view = new CoordinateView(BRect(10, 10, 69, 59), &fLog);
	window->AddChild(view);
	window->Show();
	fApp.WaitForIdle();

	// Part of the view waiting, all of it (as a resize leaves it), or a
	// strip that the scroll carries out of sight.
	const struct
	{
		// Given relative to the visible top left; the loop shifts it by the current scroll,
		// because the view is not scrolled back between cases.
		BRect invalid;
		BPoint step;
	} cases[] = {{BRect(0, 25, 59, 49), BPoint(0, 3)},
	             {BRect(0, 0, 59, 49), BPoint(4, -2)},
	             {BRect(0, 0, 59, 5), BPoint(0, 10)},
	             {BRect(20, 10, 30, 20), BPoint(-6, 5)}};
	for (const auto& test : cases) {
		SCOPED_TRACE(RectText(test.invalid) + " " + PointText(test.step));
		BPoint scroll;
		{
			BAutolock lock(window);
			// What stays valid must move with the content, and what waits
			// must be redrawn where it lands.
			view->Invalidate(test.invalid.OffsetByCopy(view->Bounds().LeftTop()));
			// Scrolls under the same lock as the Invalidate, so the redraw is still pending. In
			// the first case rows 25 to 49 are waiting and move up to 22 to 46, while rows 47 to
			// 49 come into sight.
			view->ScrollBy(test.step.x, test.step.y);
			scroll = view->Bounds().LeftTop();
		}
		fApp.WaitForIdle();
		EXPECT_TRUE(TestSupport::WindowMatches(
		        fApp, window, BRect(10, 10, 69, 59),
		        [&](int32 x, int32 y) {
			        return Xrgb(CoordinateView::Color(int32(x - 10 + scroll.x),
			                                          int32(y - 10 + scroll.y)));
		        },
		        "scrolled"));
	}
}

} // namespace
