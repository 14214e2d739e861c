// Menus taller than the screen: they fit the screen and scroll, with the
// pointer resting on their arrows, with the wheel and with the keys; a
// menu opens upward or shifts up where there is more room above.
#include "MenuTestSupport.h"

#include <string>
#include <thread>

#include "ControlLook.h"
#include "InterfaceDefs.h"
#include "MenuPrivate.h"
#include "MenuScroller.h"
#include "MenuTracker.h"
#include "PopUpMenu.h"

using namespace MenuTests;
using Display::IntPoint;
using Menus::MenuScroller;

namespace {

constexpr int32 kPages = 100;
constexpr uint32 kPageBase = 1000; // page n sends kPageBase + n

class MenuScrollingTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new RecordingWindow(BRect(100, 100, 499, 399));
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 20), "menu_bar");
		fBrowse = new BMenu("Browse");
		Item(fBrowse, "First Page", 'frst');
		fPages = new BMenu("Go To Page");
		for (int32 page = 1; page <= kPages; page++)
			Item(fPages, std::to_string(page).c_str(), kPageBase + page);
		fBrowse->AddItem(fPages);
		bar->AddItem(fBrowse);
		fWindow->AddChild(bar);
		fWindow->Show();
		fApp.WaitForIdle();
	}

	void TearDown() override
	{
		fWindow->Lock();
		fWindow->Quit();
		fApp.WaitForIdle();
	}

	// Opens Browse > Go To Page with the pointer.
	void OpenPages()
	{
		fApp.Backend().Click(ItemCentre(fBrowse->Superitem()));
		fApp.WaitForIdle();
		fApp.Backend().MoveMouse(ItemCentre(fPages->Superitem()));
		fApp.WaitForIdle();
		ASSERT_NE(fPages->Window(), nullptr);
	}

	BRect PagesFrame()
	{
		BWindow* window = fPages->Window();
		window->Lock();
		BRect frame = window->Frame();
		window->Unlock();
		return frame;
	}

	// The screen area in which the items show, between the arrows.
	BRect ItemArea() { return PagesFrame().InsetByCopy(0, MenuScroller::kArrowHeight); }

	bool Shows(int32 page)
	{
		IntPoint centre = ItemCentre(fPages->ItemAt(page - 1));
		return ItemArea().Contains(BPoint(centre.x, centre.y));
	}

	// Pulses the menu window with the pointer resting at y until page shows.
	bool PulseUntilShown(float y, int32 page)
	{
		fApp.Backend().MoveMouse({int32(PagesFrame().left) + 20, int32(y)});
		fApp.WaitForIdle();
		for (int32 i = 0; i < 1000 && !Shows(page); i++)
			fApp.Pulse(fPages->Window());
		return Shows(page);
	}

	std::vector<uint32> Sent() { return fWindow->Whats(); }

	TestSupport::HeadlessApp fApp;
	RecordingWindow* fWindow = nullptr;
	BMenu* fBrowse = nullptr;
	BMenu* fPages = nullptr;
};

} // namespace

TEST_F(MenuScrollingTest, ATallMenuFitsTheScreenAndScrollsWhileThePointerRestsOnAnArrow)
{
	OpenPages();
	BRect frame = PagesFrame();
	EXPECT_GE(frame.top, 0);
	EXPECT_LE(frame.bottom, 767);
	EXPECT_TRUE(Shows(1));
	EXPECT_FALSE(Shows(kPages));

	// Pulses without the pointer on an arrow scroll nothing.
	fApp.Pulse(fPages->Window());
	EXPECT_TRUE(Shows(1));

	ASSERT_TRUE(PulseUntilShown(frame.bottom - MenuScroller::kArrowHeight / 2, kPages));
	EXPECT_FALSE(Shows(1));
	EXPECT_EQ(PagesFrame(), frame) << "the window stays where it is";
	// A click on an arrow neither chooses nor closes.
	fApp.Backend().Click({int32(frame.left) + 20, int32(frame.bottom) - 3});
	fApp.WaitForIdle();
	EXPECT_NE(fPages->Window(), nullptr);
	EXPECT_TRUE(Sent().empty());

	// The last item is drawn where it now lies: hovering it highlights it.
	IntPoint last = ItemCentre(fPages->ItemAt(kPages - 1));
	fApp.Backend().MoveMouse(last);
	fApp.WaitForIdle();
	EXPECT_EQ(fApp.ScreenPixelAt(int32(frame.left) + 4, last.y),
	          TestSupport::Xrgb(Controls::Look::Highlight()));

	// Back up again with the top arrow, then down and choose page 100.
	ASSERT_TRUE(PulseUntilShown(frame.top + MenuScroller::kArrowHeight / 2, 1));
	ASSERT_TRUE(PulseUntilShown(frame.bottom - 2, kPages));
	fApp.Backend().Click(ItemCentre(fPages->ItemAt(kPages - 1)));
	fApp.WaitForIdle();
	EXPECT_EQ(Sent(), std::vector<uint32>{kPageBase + kPages});
	EXPECT_EQ(CountPopups(fApp), 0);
}

TEST_F(MenuScrollingTest, KeysScrollTheSelectionIntoView)
{
	fApp.Backend().Click(ItemCentre(fBrowse->Superitem()));
	fApp.WaitForIdle();
	fApp.TypeKey("\x1f"); // "First Page"
	fApp.TypeKey("\x1f"); // "Go To Page"
	fApp.TypeKey("\x1d"); // opens it with page 1 selected
	ASSERT_NE(fPages->Window(), nullptr);
	fApp.TypeKey("\x1e"); // Up wraps to the last page
	EXPECT_TRUE(Shows(kPages));
	EXPECT_FALSE(Shows(1));
	fApp.TypeKey("\x1f"); // Down wraps to the first
	EXPECT_TRUE(Shows(1));
	fApp.TypeKey("\x04"); // End
	EXPECT_TRUE(Shows(kPages));
	fApp.TypeKey("\x01"); // Home
	EXPECT_TRUE(Shows(1));
	// Down, one item at a time, keeps the selection in view to the end.
	for (int32 page = 2; page <= kPages; page++) {
		fApp.TypeKey("\x1f");
		ASSERT_TRUE(Shows(page)) << page;
	}
	fApp.TypeKey("\n");
	EXPECT_EQ(Sent(), std::vector<uint32>{kPageBase + kPages});
}

TEST_F(MenuScrollingTest, TheWheelScrollsTheMenuUnderThePointer)
{
	OpenPages();
	IntPoint inside{int32(PagesFrame().left) + 20, int32(ItemArea().top) + 40};
	fApp.Backend().MoveMouse(inside);
	fApp.WaitForIdle();
	for (int32 i = 0; i < 100 && !Shows(kPages); i++) {
		fApp.Backend().Wheel(0, 1);
		fApp.WaitForIdle();
	}
	EXPECT_TRUE(Shows(kPages));
	EXPECT_FALSE(Shows(1));
	fApp.Backend().Wheel(0, -1000);
	fApp.WaitForIdle();
	EXPECT_TRUE(Shows(1));
	EXPECT_NE(fPages->Window(), nullptr);
}

// A bar near the bottom of the screen opens its menu upward; a pop-up that
// would run off the bottom shifts up whole.
TEST_F(MenuScrollingTest, MenusOpenUpwardOrShiftWhereThereIsMoreRoomAbove)
{
	BMenu* lower = new BMenu("Lower");
	for (int32 i = 0; i < 20; i++)
		Item(lower, ("Item " + std::to_string(i)).c_str(), 'lowr');
	RecordingWindow* low = new RecordingWindow(BRect(100, 700, 499, 760));
	BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 20), "menu_bar");
	bar->AddItem(lower);
	low->AddChild(bar);
	low->Show();
	fApp.WaitForIdle();
	fApp.Backend().Click(ItemCentre(lower->Superitem()));
	fApp.WaitForIdle();
	ASSERT_NE(lower->Window(), nullptr);
	BRect frame = lower->Window()->Frame();
	low->Lock();
	float barTop = bar->ConvertToScreen(bar->Bounds()).top;
	float height = lower->Bounds().Height();
	low->Unlock();
	EXPECT_EQ(frame.bottom, barTop - 1);
	EXPECT_EQ(frame.Height(), height) << "it fits above and does not scroll";
	fApp.TypeKey("\x1b");
	low->Lock();
	low->Quit();
	fApp.WaitForIdle();

	BPopUpMenu popUp("pop-up", false, false);
	for (int32 i = 0; i < 20; i++)
		Item(&popUp, ("Item " + std::to_string(i)).c_str(), 'item');
	float popUpHeight = popUp.Bounds().Height();
	BMenuItem* result = nullptr;
	std::thread caller([&] { result = popUp.Go(BPoint(300, 600)); });
	while (CountPopups(fApp) == 0)
		fApp.WaitForIdle();
	Display::IntRect shown = fApp.Backend().Frame(fApp.Backend().StackingOrder().back());
	EXPECT_EQ(shown.bottom, 767);
	EXPECT_EQ(shown.left, 300);
	EXPECT_EQ(float(shown.bottom - shown.top), popUpHeight);
	while (!BMenu::Private(&popUp).Session()->PointerGrabbed())
		fApp.WaitForIdle();
	fApp.Backend().Click({900, 100});
	caller.join();
	EXPECT_EQ(result, nullptr);
}
