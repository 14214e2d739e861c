// Menus driven like a user would: clicks and drags on a menu bar, cascading
// submenus, keys, clicks outside, shortcuts, and pop-up menus.
#include "MenuTestSupport.h"

#include <atomic>
#include <thread>

#include "InterfaceDefs.h"
#include "MenuPrivate.h"
#include "MenuTracker.h"
#include "PopUpMenu.h"

using namespace MenuTests;
using Display::IntPoint;

namespace {

class MenuTrackingTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new RecordingWindow(BRect(100, 100, 499, 399));
		fBar = new BMenuBar(BRect(0, 0, 399, 20), "menu_bar");

		fFile = new BMenu("File");
		fRecent = new BMenu("Open");
		fRecentA = Item(fRecent, "Recent A", 'recA');
		Item(fRecent, "Recent B", 'recB');
		fOpen = new BMenuItem(fRecent, new BMessage('open'));
		fOpen->SetShortcut('O', 0);
		fFile->AddItem(fOpen);
		fFile->AddSeparatorItem();
		fSaveAs = Item(fFile, "Save As\xe2\x80\xa6", 'svas', 'S', B_SHIFT_KEY);
		fDisabled = Item(fFile, "Disabled", 'dis_', 'D');
		fDisabled->SetEnabled(false);
		fQuit = Item(fFile, "Quit", 'quit', 'Q');
		fBar->AddItem(fFile);

		fEdit = new BMenu("Edit");
		fPrevious = Item(fEdit, "Previous", 'prev', B_LEFT_ARROW);
		fOne = Item(fEdit, "First page", 'one_', '1');
		fGo = Item(fEdit, "Go", 'go__', B_ENTER);
		fBar->AddItem(fEdit);

		fWindow->AddChild(fBar);
		fWindow->Show();
		fApp.WaitForIdle();
	}

	void TearDown() override
	{
		if (fWindow != nullptr) {
			fWindow->Lock();
			fWindow->Quit();
		}
		fApp.WaitForIdle();
	}

	IntPoint BarItem(BMenu* menu) { return ItemCentre(menu->Superitem()); }

	void MoveTo(IntPoint where)
	{
		fApp.Backend().MoveMouse(where);
		fApp.WaitForIdle();
	}

	void ClickAt(IntPoint where)
	{
		fApp.Backend().Click(where);
		fApp.WaitForIdle();
	}

	void Key(const char* bytes, uint32 modifiers = 0) { fApp.TypeKey(bytes, modifiers); }

	std::vector<uint32> Sent() { return fWindow->Whats(); }

	TestSupport::HeadlessApp fApp;
	RecordingWindow* fWindow = nullptr;
	BMenuBar* fBar = nullptr;
	BMenu* fFile = nullptr;
	BMenu* fRecent = nullptr;
	BMenu* fEdit = nullptr;
	BMenuItem* fOpen = nullptr;
	BMenuItem* fRecentA = nullptr;
	BMenuItem* fSaveAs = nullptr;
	BMenuItem* fDisabled = nullptr;
	BMenuItem* fQuit = nullptr;
	BMenuItem* fPrevious = nullptr;
	BMenuItem* fOne = nullptr;
	BMenuItem* fGo = nullptr;
};

} // namespace

TEST_F(MenuTrackingTest, ClickOpensTheMenuAndAClickOnAnItemChoosesIt)
{
	ClickAt(BarItem(fFile));
	EXPECT_EQ(CountPopups(fApp), 1) << "a quick click leaves the menu open";
	ASSERT_NE(fFile->Window(), nullptr);
	ClickAt(ItemCentre(fSaveAs));
	EXPECT_EQ(Sent(), std::vector<uint32>{'svas'});
	EXPECT_EQ(CountPopups(fApp), 0);
	EXPECT_EQ(fFile->Window(), nullptr) << "the closed menu is detached again";
}

TEST_F(MenuTrackingTest, TheItemUnderThePointerIsHighlighted)
{
	ClickAt(BarItem(fFile));
	IntPoint saveAs = ItemCentre(fSaveAs);
	IntPoint quit = ItemCentre(fQuit);
	uint32 highlight = TestSupport::Xrgb(ui_color(B_MENU_SELECTED_BACKGROUND_COLOR));
	uint32 background = TestSupport::Xrgb(ui_color(B_MENU_BACKGROUND_COLOR));
	// Just inside the item's left edge, where no text is drawn.
	BRect frame = fSaveAs->Frame();
	int32 left = int32(saveAs.x - (frame.right - frame.left) / 2 + 2);
	MoveTo(saveAs);
	EXPECT_EQ(fApp.ScreenPixelAt(left, saveAs.y), highlight);
	EXPECT_EQ(fApp.ScreenPixelAt(left, quit.y), background);
	MoveTo(quit);
	EXPECT_EQ(fApp.ScreenPixelAt(left, saveAs.y), background);
	EXPECT_EQ(fApp.ScreenPixelAt(left, quit.y), highlight);
	Key("\x1b");
}

TEST_F(MenuTrackingTest, PressDragAndReleaseChooses)
{
	MoveTo(BarItem(fEdit));
	fApp.Backend().PressMouse(B_PRIMARY_MOUSE_BUTTON);
	fApp.WaitForIdle();
	ASSERT_EQ(CountPopups(fApp), 1);
	MoveTo(ItemCentre(fOne));
	fApp.Backend().ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	fApp.WaitForIdle();
	EXPECT_EQ(Sent(), std::vector<uint32>{'one_'});
	EXPECT_EQ(CountPopups(fApp), 0);
}

TEST_F(MenuTrackingTest, SubmenusCascadeAndAnItemWithASubmenuSendsItsOwnMessage)
{
	ClickAt(BarItem(fFile));
	MoveTo(ItemCentre(fOpen));
	EXPECT_EQ(CountPopups(fApp), 2) << "hovering an item with a submenu opens it";
	ClickAt(ItemCentre(fRecentA));
	EXPECT_EQ(Sent(), std::vector<uint32>{'recA'});
	EXPECT_EQ(CountPopups(fApp), 0);

	fWindow->Clear();
	ClickAt(BarItem(fFile));
	ClickAt(ItemCentre(fOpen));
	EXPECT_EQ(Sent(), std::vector<uint32>{'open'});
}

TEST_F(MenuTrackingTest, MovingAlongTheBarSwitchesMenus)
{
	ClickAt(BarItem(fFile));
	MoveTo(BarItem(fEdit));
	EXPECT_EQ(CountPopups(fApp), 1);
	EXPECT_NE(fEdit->Window(), nullptr);
	EXPECT_EQ(fFile->Window(), nullptr);
	MoveTo(BarItem(fFile));
	EXPECT_NE(fFile->Window(), nullptr) << "a menu reopens after its window closed";
	ClickAt(BarItem(fFile));
	EXPECT_EQ(CountPopups(fApp), 0) << "clicking the open title closes it";
	EXPECT_TRUE(Sent().empty());
}

TEST_F(MenuTrackingTest, ClickOutsideClosesWithoutChoosing)
{
	ClickAt(BarItem(fFile));
	ClickAt(IntPoint{700, 600});
	EXPECT_EQ(CountPopups(fApp), 0);
	EXPECT_TRUE(Sent().empty());
}

TEST_F(MenuTrackingTest, QuittingTheWindowWithAMenuOpenClosesTheMenuFirst)
{
	ClickAt(BarItem(fFile));
	MoveTo(ItemCentre(fOpen));
	ASSERT_EQ(CountPopups(fApp), 2);
	fWindow->Lock();
	fWindow->Quit(); // deletes the bar and its menus while their windows show them
	fWindow = nullptr;
	fApp.WaitForIdle();
	EXPECT_EQ(CountPopups(fApp), 0);
}

TEST_F(MenuTrackingTest, DisabledItemsAndSeparatorsAreNotChosen)
{
	ClickAt(BarItem(fFile));
	ClickAt(ItemCentre(fDisabled));
	EXPECT_TRUE(Sent().empty());
	EXPECT_EQ(CountPopups(fApp), 1) << "the menu stays open";
	ClickAt(ItemCentre(fFile->ItemAt(1)));
	EXPECT_TRUE(Sent().empty());
	Key("\x1b");
	EXPECT_EQ(CountPopups(fApp), 0);
}

TEST_F(MenuTrackingTest, KeyboardNavigatesChoosesAndCloses)
{
	ClickAt(BarItem(fFile));
	// Down selects "Open", then the separator is skipped to "Save As…".
	Key("\x1f");
	Key("\x1f");
	Key("\n");
	EXPECT_EQ(Sent(), std::vector<uint32>{'svas'});
	EXPECT_EQ(CountPopups(fApp), 0);

	fWindow->Clear();
	ClickAt(BarItem(fFile));
	Key("\x1f"); // "Open"
	Key("\x1d"); // Right opens its submenu with its first item selected
	EXPECT_EQ(CountPopups(fApp), 2);
	Key("\x1b"); // Escape closes only the submenu
	EXPECT_EQ(CountPopups(fApp), 1);
	Key("\x1f"); // "Save As…", which has no submenu:
	Key("\x1d"); // Right goes on to the next menu of the bar
	EXPECT_EQ(CountPopups(fApp), 1);
	EXPECT_NE(fEdit->Window(), nullptr);
	Key("\x1c"); // Left goes back to File
	EXPECT_NE(fFile->Window(), nullptr);
	Key("\x1b"); // Escape at the first level closes everything
	EXPECT_EQ(CountPopups(fApp), 0);
	EXPECT_TRUE(Sent().empty());

	ClickAt(BarItem(fEdit));
	Key("f"); // the trigger: the label's first letter
	EXPECT_EQ(Sent(), std::vector<uint32>{'one_'});
}

TEST_F(MenuTrackingTest, CommandKeysInvokeTheirItems)
{
	struct Case
	{
		const char* bytes;
		uint32 modifiers;
		uint32 expected; // 0: nothing is sent
	} cases[] = {
	        {"o", B_COMMAND_KEY, 'open'},
	        {"O", B_COMMAND_KEY, 'open'},
	        {"q", B_COMMAND_KEY, 'quit'},
	        {"s", B_COMMAND_KEY | B_SHIFT_KEY, 'svas'},
	        {"s", B_COMMAND_KEY, 0},               // the extra Shift is required
	        {"o", B_COMMAND_KEY | B_SHIFT_KEY, 0}, // and no other extra is allowed
	        {"\x1c", B_COMMAND_KEY, 'prev'},
	        {"1", B_COMMAND_KEY, 'one_'},
	        {"\n", B_COMMAND_KEY, 'go__'},
	        {"d", B_COMMAND_KEY, 0}, // disabled
	        {"o", 0, 0},
	};
	for (const Case& c : cases) {
		fWindow->Clear();
		Key(c.bytes, c.modifiers);
		std::vector<uint32> expected;
		if (c.expected != 0)
			expected.push_back(c.expected);
		EXPECT_EQ(Sent(), expected) << "key " << int(c.bytes[0]) << " modifiers " << c.modifiers;
	}
}

TEST_F(MenuTrackingTest, ShortcutsFollowItemChanges)
{
	fWindow->Lock();
	BMenuItem* late = Item(fEdit, "Late", 'late', 'L');
	fQuit->SetShortcut('K', 0);
	fWindow->Unlock();
	Key("l", B_COMMAND_KEY);
	Key("k", B_COMMAND_KEY);
	EXPECT_EQ(Sent(), (std::vector<uint32>{'late', 'quit'}));
	(void)late;
}

// The bar is asked before the window's own shortcuts: an item's key wins
// over a window default, even while the item is disabled, and keys that no
// item has fall to the defaults (Command+W closes the window).
TEST_F(MenuTrackingTest, ItemShortcutsComeBeforeTheWindowsDefaults)
{
	fWindow->Lock();
	fDisabled->SetShortcut('W', 0);
	fWindow->Unlock();
	Key("w", B_COMMAND_KEY);
	EXPECT_EQ(be_app->CountWindows(), 1) << "the disabled item swallows the key";
	EXPECT_TRUE(Sent().empty());
	fWindow->Lock();
	fDisabled->SetEnabled(true);
	fWindow->Unlock();
	Key("w", B_COMMAND_KEY);
	EXPECT_EQ(Sent(), std::vector<uint32>{'dis_'});
	EXPECT_EQ(be_app->CountWindows(), 1);
	fWindow->Lock();
	fDisabled->SetShortcut(0, 0);
	fWindow->Unlock();
	Key("w", B_COMMAND_KEY);
	fApp.WaitForIdle();
	EXPECT_EQ(be_app->CountWindows(), 0) << "no item has the key: the window closes";
	fWindow = nullptr;
}

namespace {

class FlaggedPopUp : public BPopUpMenu
{
public:
	FlaggedPopUp(std::atomic<bool>* deleted) : BPopUpMenu("PopUpMenu"), fDeleted(deleted) {}
	~FlaggedPopUp() override { *fDeleted = true; }

private:
	std::atomic<bool>* fDeleted;
};

// Opens a pop-up asynchronously from the window's thread, as a view's
// MouseDown does.
class PopUpWindow : public RecordingWindow
{
public:
	explicit PopUpWindow(BRect frame) : RecordingWindow(frame) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'show') {
			RecordingWindow::MessageReceived(message);
			return;
		}
		FlaggedPopUp* menu = new FlaggedPopUp(&deleted);
		menu->SetAsyncAutoDestruct(true);
		menu->SetRadioMode(false);
		BMenuItem* item = new BMenuItem("Zoom", new BMessage('zoom'));
		item->SetTarget(this);
		menu->AddItem(item);
		menu->AddSeparatorItem();
		menu->AddItem(new BMenuItem("Cancel", nullptr));
		popUp = menu;
		menu->Go(BPoint(300, 300), true, false, true);
	}

	std::atomic<bool> deleted{false};
	BPopUpMenu* popUp = nullptr;
};

} // namespace

TEST(PopUpMenuTest, AsynchronousPopUpDeliversAndDeletesItself)
{
	TestSupport::HeadlessApp app;
	PopUpWindow* window = new PopUpWindow(BRect(100, 100, 499, 399));
	window->Show();
	window->PostMessage('show');
	app.WaitForIdle();
	ASSERT_EQ(CountPopups(app), 1);
	EXPECT_EQ(app.Backend().Frame(app.Backend().StackingOrder().back()).LeftTop(),
	          (IntPoint{300, 300}));
	app.Backend().Click(ItemCentre(window->popUp->ItemAt(0)));
	app.WaitForIdle();
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'zoom'});
	EXPECT_EQ(CountPopups(app), 0);
	EXPECT_TRUE(window->deleted);

	// "Cancel" closes the menu and sends nothing.
	window->deleted = false;
	window->PostMessage('show');
	app.WaitForIdle();
	app.Backend().Click(ItemCentre(window->popUp->ItemAt(2)));
	app.WaitForIdle();
	EXPECT_EQ(window->Whats(), std::vector<uint32>{'zoom'});
	EXPECT_TRUE(window->deleted);

	// A click outside closes it too.
	window->deleted = false;
	window->PostMessage('show');
	app.WaitForIdle();
	app.Backend().Click(IntPoint{20, 20});
	app.WaitForIdle();
	EXPECT_EQ(CountPopups(app), 0);
	EXPECT_TRUE(window->deleted);

	// Keys reach the pop-up through the window that opened it.
	window->deleted = false;
	window->PostMessage('show');
	app.WaitForIdle();
	app.TypeKey("\x1f");
	app.TypeKey("\n");
	EXPECT_EQ(window->Whats(), (std::vector<uint32>{'zoom', 'zoom'}));
	EXPECT_TRUE(window->deleted);
	window->deleted = false;
	window->PostMessage('show');
	app.WaitForIdle();
	app.TypeKey("\x1b");
	EXPECT_EQ(CountPopups(app), 0);
	EXPECT_TRUE(window->deleted);
	EXPECT_EQ(window->Whats().size(), 2u);
	window->Lock();
	EXPECT_EQ(window->FindView("menu_keys"), nullptr) << "the key forwarder has gone";
	window->Quit();
}

// Waits until a pop-up run from a plain thread holds the pointer, so that a
// click outside reaches it.
void WaitForGrab(TestSupport::HeadlessApp& app, BMenu* menu)
{
	// The menu's window is on the screen only after the session was set up.
	while (CountPopups(app) == 0)
		app.WaitForIdle();
	Menus::Tracker* session = BMenu::Private(menu).Session();
	ASSERT_NE(session, nullptr);
	while (!session->PointerGrabbed())
		app.WaitForIdle();
}

TEST(PopUpMenuTest, SynchronousGoReturnsTheChosenItem)
{
	TestSupport::HeadlessApp app;
	BPopUpMenu menu("choose", false, false);
	BMenuItem* first = Item(&menu, "First", 'frst');
	BMenuItem* second = Item(&menu, "Second", 'scnd');
	(void)first;
	std::atomic<BMenuItem*> result{nullptr};
	std::atomic<bool> returned{false};
	std::thread caller([&] {
		result = menu.Go(BPoint(50, 60));
		returned = true;
	});
	WaitForGrab(app, &menu);
	EXPECT_FALSE(returned);
	app.Backend().Click(ItemCentre(second));
	caller.join();
	EXPECT_EQ(result.load(), second);
	EXPECT_EQ(menu.Window(), nullptr);

	std::thread cancelled([&] { result = menu.Go(BPoint(50, 60)); });
	WaitForGrab(app, &menu);
	app.Backend().Click(IntPoint{900, 700});
	cancelled.join();
	EXPECT_EQ(result.load(), nullptr);
}
