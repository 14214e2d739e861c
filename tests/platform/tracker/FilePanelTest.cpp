// BFilePanel on the headless display, driven by clicks and keys as a user
// would: moving between folders, choosing in open mode (single, ranges,
// toggles, folders), naming in save mode with the replace question, and the
// messages the target hears, B_CANCEL on every closing included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Application.h"
#include "Autolock.h"
#include "Button.h"
#include "Directory.h"
#include "EntryListView.h"
#include "FilePanel.h"
#include "HeadlessApp.h"
#include "PanelFixture.h"
#include "PanelWindow.h"
#include "ScrollBar.h"
#include "TextControl.h"
#include "Window.h"

using TestSupport::HeadlessApp;

namespace {

// The application the panels report to: it keeps every message it gets.
class RecordingApp : public BApplication
{
public:
	RecordingApp() : BApplication("application/x-vnd.vistel-panel-test") {}

	// The message is recorded and not passed on to BApplication, so nothing else reacts to it.
	void MessageReceived(BMessage* message) override { Record(message); }
	// B_REFS_RECEIVED is delivered through this hook and not through MessageReceived. Without it
	// the chosen files would be missing from the record.
	void RefsReceived(BMessage* message) override { Record(message); }

	// Swapping under the lock empties the record, so a call returns what came in since the call
	// before. The tests lean on this: a check that nothing arrived also clears the way for the
	// next step.
	std::vector<BMessage> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<BMessage> messages;
		messages.swap(fMessages);
		return messages;
	}

private:
	// The message is copied because the looper deletes its own once the hook returns.
	void Record(BMessage* message)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.push_back(*message);
	}

	// Guards fMessages, which the application's message hooks fill and the test body empties.
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

// A failed lookup is reported with the path but does not stop the test; the ref then comes back
// unset.
entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(BEntry(path.c_str()).GetRef(&ref), B_OK) << path;
	return ref;
}

// Reads "refs" by rising index until FindRef fails, so the order in the message is kept and a
// message without refs gives an empty list.
std::vector<entry_ref> Refs(const BMessage& message)
{
	std::vector<entry_ref> refs;
	entry_ref ref;
	for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++)
		refs.push_back(ref);
	return refs;
}

// A missing field reads as 0, so a test that wants to prove a field is there has to expect another
// value, such as 7.
int32 IntOf(const BMessage& message, const char* name)
{
	int32 value = 0;
	message.FindInt32(name, &value);
	return value;
}

// A missing field reads as an empty string. The text is copied, because FindString hands out a
// pointer into the message.
std::string StringOf(const BMessage& message, const char* name)
{
	const char* value = "";
	message.FindString(name, &value);
	return value;
}

// Comparing the whole list of codes checks the order and the number of messages at once, so a
// doubled B_CANCEL fails as surely as a missing one.
std::vector<uint32> Codes(const std::vector<BMessage>& messages)
{
	std::vector<uint32> codes;
	for (const BMessage& message : messages)
		codes.push_back(message.what);
	return codes;
}

// Owns the folder, the headless application and the panel of one test. Input goes through
// ClickRow, Press and TypeText, which find their targets in the live window; results are read from
// the window under its lock or from the application's record with Take.
class FilePanelTest : public ::testing::Test
{
protected:
	FilePanelTest() : fApp(Options()) {}

	// Static because the constructor needs it while fApp is still to be built.
	static HeadlessApp::Options Options()
	{
		HeadlessApp::Options options;
		// This is what makes the cast in App() valid: the application is a RecordingApp.
		options.makeApplication = [] { return new RecordingApp; };
		return options;
	}

	void SetUp() override
	{
		// Home is a folder of the fixture, so the Home button has a known goal.
		const char* home = getenv("HOME");
		// The value is copied before setenv runs, since the pointer from getenv may not outlive
		// the change.
		fOldHome = home != nullptr ? home : "";
		setenv("HOME", fFolder.Path("beta").c_str(), 1);
	}

	void TearDown() override
	{
		// The panel goes first, while the application still runs, and the wait lets its window
		// finish closing before HOME changes back.
		fPanel.reset();
		fApp.WaitForIdle();
		setenv("HOME", fOldHome.c_str(), 1);
	}

	RecordingApp* App() const { return static_cast<RecordingApp*>(fApp.Application()); }

	// A panel on the fixture's root, shown, its messages so far dropped.
	void Open(file_panel_mode mode, uint32 flavors = 0, bool multiple = true,
	          BMessage* message = nullptr, bool hideWhenDone = true)
	{
		entry_ref root = RefFor(fFolder.Root());
		fPanel = std::make_unique<BFilePanel>(mode, nullptr, &root, flavors, multiple, message,
		                                      nullptr, false, hideWhenDone);
		// Show only starts the work; after the wait the rows are listed and can be clicked.
		// Dropping the messages then means that a later Take holds just what the test itself
		// caused.
		fPanel->Show();
		fApp.WaitForIdle();
		App()->Take();
	}

	// The cast gives access to the panel's own Entries() and Directory(). Nothing is locked here,
	// so callers lock the window before they read from it.
	Tracker::PanelWindow* Window() const
	{
		return static_cast<Tracker::PanelWindow*>(fPanel->Window());
	}

	// The centre of a named view, or of a row of the list, in the window.
	BPoint CentreOf(const char* name)
	{
		BAutolock lock(Window());
		BView* view = Window()->FindView(name);
		EXPECT_NE(view, nullptr) << name;
		BRect bounds = view->Bounds();
		// Going by way of the screen gives the right point however deeply the view is nested.
		return Window()->ConvertFromScreen(view->ConvertToScreen(
		        BPoint((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2)));
	}

	BPoint RowCentre(int32 index)
	{
		BAutolock lock(Window());
		BView* list = Window()->FindView("entries");
		// In the list's own coordinates row 2 is centred two and a half row heights down. The
		// conversion below accounts for any scrolling.
		BPoint where(60, index * Tracker::kRowHeight + Tracker::kRowHeight / 2);
		return Window()->ConvertFromScreen(list->ConvertToScreen(where));
	}

	// Rows are looked up by name so that tests do not depend on sorting. A missing name is
	// reported as a failure, and the -1 lets the caller carry on.
	int32 RowOf(const std::string& name)
	{
		BAutolock lock(Window());
		const std::vector<Tracker::PanelEntry>& entries = Window()->Entries();
		for (int32 i = 0; i < int32(entries.size()); i++) {
			if (entries[i].name == name)
				return i;
		}
		ADD_FAILURE() << name << " not listed";
		return -1;
	}

	void ClickRow(const std::string& name, uint32 modifiers = 0, int32 times = 1)
	{
		BPoint where = RowCentre(RowOf(name));
		// The modifiers belong to the backend and not to the click, so they have to be set before
		// it and cleared after it; otherwise the next click would still count as a Shift or
		// Control click.
		fApp.Backend().SetModifiers(modifiers);
		fApp.Click(Window(), where, B_PRIMARY_MOUSE_BUTTON, times);
		fApp.Backend().SetModifiers(0);
	}

	// CentreOf has released the window's lock by the time Click runs, so the window is free to
	// handle the click.
	void Press(const char* button) { fApp.Click(Window(), CentreOf(button)); }

	// Sends one byte per key, so it suits ASCII text; a longer UTF-8 character would be split.
	void TypeText(const std::string& text)
	{
		for (char c : text)
			fApp.TypeKey(std::string(1, c).c_str());
	}

	std::string Directory()
	{
		BAutolock lock(Window());
		return Window()->Directory();
	}

	// The named view must be a BTextControl, as the cast is not checked. The text is copied while
	// the window is still locked.
	std::string FieldText(const char* name)
	{
		BAutolock lock(Window());
		return static_cast<BTextControl*>(Window()->FindView(name))->Text();
	}

	// Members are destroyed in reverse order, so the folder declared first outlives the
	// application and the panel that use it.
	PanelFolder fFolder;
	HeadlessApp fApp;
	std::unique_ptr<BFilePanel> fPanel;
	std::string fOldHome;
};

} // namespace

TEST_F(FilePanelTest, ThePanelIsAWindowOfTheApplicationFromConstructionOn)
{
	fFolder.Write("beta/kiwi.png", 1);
	// The counts are compared with this number, so windows the application already has do not
	// matter.
	int32 before = App()->CountWindows();
	fPanel = std::make_unique<BFilePanel>();
	EXPECT_EQ(App()->CountWindows(), before + 1);
	EXPECT_FALSE(fPanel->IsShowing());
	EXPECT_EQ(fPanel->PanelMode(), B_OPEN_PANEL);
	EXPECT_EQ(Directory(), fFolder.Path("beta")) << "starts at home";
	{
		// A panel made at start and never opened costs no folder reading.
		BAutolock lock(Window());
		EXPECT_TRUE(Window()->Entries().empty());
	}
	// Showing the panel is what reads the folder; the row can be looked up only after the wait.
	fPanel->Show();
	fApp.WaitForIdle();
	EXPECT_TRUE(fPanel->IsShowing());
	EXPECT_EQ(RowOf("kiwi.png"), 0);
	fPanel->SetButtonLabel(B_DEFAULT_BUTTON, "Choose");
	{
		BAutolock lock(fPanel->Window());
		EXPECT_STREQ(static_cast<BButton*>(fPanel->Window()->FindView("default"))->Label(),
		             "Choose");
	}
	fPanel.reset();
	// The window closes in its own time, so counting without the wait could still find it.
	fApp.WaitForIdle();
	EXPECT_EQ(App()->CountWindows(), before);
	// This is the first Take of the test, so it also shows that making, showing and relabelling
	// the panel sent nothing.
	EXPECT_EQ(Codes(App()->Take()), std::vector<uint32>{B_CANCEL})
	        << "deleting a shown panel closes it";
}

TEST_F(FilePanelTest, TypeAheadAndEnterChooseAFileThenThePanelHidesAndCancels)
{
	Open(B_OPEN_PANEL);
	EXPECT_EQ(Directory(), fFolder.Root());
	// The letters are matched without regard to case, so "ban" moves to "Banana.jpg" and Enter
	// chooses it.
	TypeText("ban");
	fApp.TypeKey("\n");
	std::vector<BMessage> messages = App()->Take();
	// The choice comes first; the cancel follows from the panel hiding itself.
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	EXPECT_EQ(Refs(messages[0]), std::vector<entry_ref>{RefFor(fFolder.Path("Banana.jpg"))});
	EXPECT_FALSE(fPanel->IsShowing());

	// Shown again, it lists the folder afresh and chooses again.
	fFolder.Write("date.png", 1);
	fPanel->Show();
	fApp.WaitForIdle();
	ClickRow("date.png", 0, 2);
	messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	EXPECT_EQ(Refs(messages[0]), std::vector<entry_ref>{RefFor(fFolder.Path("date.png"))});
}

TEST_F(FilePanelTest, ShiftAndControlClicksChooseSeveralFiles)
{
	Open(B_OPEN_PANEL);
	ClickRow("apple.png");
	// Shift extends from "apple.png" over "Banana.jpg" to "cherry.gif". Control then takes the
	// middle row out again, which leaves two rows that are not next to each other.
	ClickRow("cherry.gif", B_SHIFT_KEY);
	ClickRow("Banana.jpg", B_CONTROL_KEY);
	// GetNextSelectedRef walks through the selection from where it stands, so it is set back to
	// the start before the loop.
	fPanel->Rewind();
	entry_ref ref;
	std::vector<entry_ref> selected;
	while (fPanel->GetNextSelectedRef(&ref) == B_OK)
		selected.push_back(ref);
	EXPECT_EQ(selected, (std::vector<entry_ref>{RefFor(fFolder.Path("apple.png")),
	                                            RefFor(fFolder.Path("cherry.gif"))}));
	// The rows show it: selected ones in the selection colour, others plain.
	auto rowColour = [&](const char* name) {
		BPoint where = RowCentre(RowOf(name));
		float right;
		{
			BAutolock lock(Window());
			BView* list = Window()->FindView("entries");
			right = Window()->ConvertFromScreen(list->ConvertToScreen(list->Bounds().RightTop())).x;
		}
		// Near the right edge at mid-height the pixel shows the row's background and not its text.
		// The lock is released before the pixel is read.
		return fApp.PixelAt(Window(), int32(right) - 6, int32(where.y));
	};
	EXPECT_EQ(rowColour("cherry.gif"),
	          TestSupport::Xrgb(ui_color(B_MENU_SELECTED_BACKGROUND_COLOR)));
	EXPECT_EQ(rowColour("Banana.jpg"), TestSupport::Xrgb(ui_color(B_DOCUMENT_BACKGROUND_COLOR)));
	// Folders in the selection are passed over when files are wanted.
	ClickRow("beta", B_COMMAND_KEY);
	Press("default");
	std::vector<BMessage> messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	// The list was gathered before "beta" was added, so equality means the folder was left out and
	// the order kept.
	EXPECT_EQ(Refs(messages[0]), selected);
}

TEST_F(FilePanelTest, WithoutMultipleSelectionOneFileIsChosen)
{
	Open(B_OPEN_PANEL, 0, false);
	ClickRow("apple.png");
	// Without multiple selection Shift does not extend: "cherry.gif" replaces "apple.png".
	ClickRow("cherry.gif", B_SHIFT_KEY);
	// The key moves from "cherry.gif" to the row above, "Banana.jpg", and again selects just that
	// row.
	fApp.TypeKey("\x1e", B_SHIFT_KEY); // Shift+Up
	Press("default");
	std::vector<BMessage> messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	EXPECT_EQ(Refs(messages[0]), std::vector<entry_ref>{RefFor(fFolder.Path("Banana.jpg"))});
}

TEST_F(FilePanelTest, FoldersOpenByDoubleClickEnterUpHomeAndATypedPath)
{
	Open(B_OPEN_PANEL);
	ClickRow("Alpha", 0, 2);
	EXPECT_EQ(Directory(), fFolder.Path("Alpha"));
	// The path field follows the folder, whichever way it was reached.
	EXPECT_EQ(FieldText("path"), fFolder.Path("Alpha"));
	Press("up");
	EXPECT_EQ(Directory(), fFolder.Root());
	// Back up, the folder one came from is selected: Enter goes in again.
	fApp.TypeKey("\n");
	EXPECT_EQ(Directory(), fFolder.Path("Alpha"));
	{
		// Backspace means "up" in the list. In a text field it would erase a character, so the
		// focus is moved first.
		BAutolock lock(Window());
		Window()->FindView("entries")->MakeFocus(true);
	}
	fApp.TypeKey("\x08"); // Backspace goes up as well
	EXPECT_EQ(Directory(), fFolder.Root());
	Press("home");
	EXPECT_EQ(Directory(), fFolder.Path("beta"));

	// A typed folder, relative or absolute, is gone to; a typed file is chosen.
	{
		BAutolock lock(Window());
		// The path is taken from the shown folder: from "beta", "../Alpha" leads to its neighbour.
		static_cast<BTextControl*>(Window()->FindView("path"))->SetText("../Alpha");
		Window()->FindView("path")->MakeFocus(true);
	}
	fApp.TypeKey("\n");
	EXPECT_EQ(Directory(), fFolder.Path("Alpha"));
	// From the list, "~" or "/" starts a path in the field.
	{
		BAutolock lock(Window());
		Window()->FindView("entries")->MakeFocus(true);
	}
	// HOME points to "beta" in this fixture, so that is where "~/" leads.
	TypeText("~/");
	EXPECT_EQ(FieldText("path"), "~/");
	fApp.TypeKey("\n");
	EXPECT_EQ(Directory(), fFolder.Path("beta"));
	// Back to the root, so that the plain name "Alpha" below can be found from there.
	Press("up");
	{
		BAutolock lock(Window());
		static_cast<BTextControl*>(Window()->FindView("path"))->SetText("Alpha");
		Window()->FindView("path")->MakeFocus(true);
	}
	fApp.TypeKey("\n");
	EXPECT_EQ(Directory(), fFolder.Path("Alpha"));
	EXPECT_TRUE(App()->Take().empty()) << "Enter in the path field only goes there";
	{
		BAutolock lock(Window());
		// A path that leads nowhere changes nothing: the panel stays in "Alpha" and the field
		// shows that folder again.
		static_cast<BTextControl*>(Window()->FindView("path"))->SetText("/nowhere/at/all");
	}
	fApp.TypeKey("\n");
	EXPECT_EQ(Directory(), fFolder.Path("Alpha"));
	EXPECT_EQ(FieldText("path"), fFolder.Path("Alpha"));
	{
		BAutolock lock(Window());
		// The file lies in the root while "Alpha" is shown, so an absolute path chooses a file
		// outside the shown folder.
		static_cast<BTextControl*>(Window()->FindView("path"))
		        ->SetText(fFolder.Path("apple.png").c_str());
	}
	fApp.TypeKey("\n");
	std::vector<BMessage> messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	EXPECT_EQ(Refs(messages[0]), std::vector<entry_ref>{RefFor(fFolder.Path("apple.png"))});
}

TEST_F(FilePanelTest, EveryWayOfClosingSendsCancel)
{
	Open(B_OPEN_PANEL);
	const char* ways[] = {"cancel button", "escape", "close box", "Hide"};
	for (const char* way : ways) {
		// Each way ends with the panel hidden, so it is shown again for the next one.
		fPanel->Show();
		fApp.WaitForIdle();
		ASSERT_TRUE(fPanel->IsShowing()) << way;
		// As a std::string the comparisons below look at the text and not at the pointers.
		std::string how = way;
		if (how == "cancel button")
			Press("cancel");
		else if (how == "escape")
			fApp.TypeKey("\x1b");
		else if (how == "close box")
			fApp.RequestClose(Window());
		else {
			fPanel->Hide();
			fApp.WaitForIdle();
		}
		EXPECT_FALSE(fPanel->IsShowing()) << way;
		// Exactly one cancel is expected, so a way that both hides and closes must not report
		// twice.
		EXPECT_EQ(Codes(App()->Take()), std::vector<uint32>{B_CANCEL}) << way;
	}
	// A hidden panel has nothing to close; the window is still there.
	fPanel->Hide();
	fApp.WaitForIdle();
	EXPECT_TRUE(App()->Take().empty());
	EXPECT_NE(fPanel->Window(), nullptr);
}

TEST_F(FilePanelTest, WithoutHideWhenDoneThePanelStaysAndKeepsChoosing)
{
	// The code and the extra field are the caller's own; the panel sends them with the refs added.
	BMessage* message = new BMessage('mine');
	message->AddInt32("extra", 7);
	Open(B_OPEN_PANEL, 0, true, message, false);
	ClickRow("apple.png", 0, 2);
	ClickRow("cherry.gif", 0, 2);
	std::vector<BMessage> messages = App()->Take();
	// Two choices give two messages and no cancel, because the panel does not hide in between.
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{'mine', 'mine'}));
	EXPECT_EQ(IntOf(messages[1], "extra"), 7);
	// The second message holds just the second file: refs from the first choice must not pile up
	// in the caller's message.
	EXPECT_EQ(Refs(messages[1]), std::vector<entry_ref>{RefFor(fFolder.Path("cherry.gif"))});
	EXPECT_TRUE(fPanel->IsShowing());
}

TEST_F(FilePanelTest, AFolderPanelChoosesTheSelectedOrTheShownFolder)
{
	Open(B_OPEN_PANEL, B_DIRECTORY_NODE);
	ClickRow("beta");
	Press("default");
	std::vector<BMessage> messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	EXPECT_EQ(Refs(messages[0]), std::vector<entry_ref>{RefFor(fFolder.Path("beta"))});

	// With nothing selected the shown folder is the choice; files are not.
	fPanel->SetPanelDirectory(fFolder.Path("Alpha").c_str());
	// The choice has hidden the panel, so it is shown again before each further step.
	fPanel->Show();
	fApp.WaitForIdle();
	Press("default");
	messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	EXPECT_EQ(Refs(messages[0]), std::vector<entry_ref>{RefFor(fFolder.Path("Alpha"))});
	fPanel->Show();
	fApp.WaitForIdle();
	ClickRow("inner.jpg");
	Press("default");
	// A selected file is no answer when a folder is wanted, and the shown folder does not step in
	// for it.
	EXPECT_TRUE(App()->Take().empty());
}

TEST_F(FilePanelTest, SaveModeSendsTheFolderAndTheTypedName)
{
	BMessage* message = new BMessage('mSAV');
	message->AddInt32("be:translator", 3);
	Open(B_SAVE_PANEL, 0, false, message);
	fPanel->SetSaveText("picture");
	// The typed text lands after the preset name, so the name field has the focus and the cursor
	// stands at its end: "picture" becomes "picture.png".
	TypeText(".png");
	fApp.TypeKey("\n");
	std::vector<BMessage> messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{'mSAV', B_CANCEL}));
	entry_ref directory;
	ASSERT_EQ(messages[0].FindRef("directory", &directory), B_OK);
	EXPECT_EQ(directory, RefFor(fFolder.Root()));
	EXPECT_EQ(StringOf(messages[0], "name"), "picture.png");
	// The caller's own field travels along beside the added directory and name.
	EXPECT_EQ(IntOf(messages[0], "be:translator"), 3);
	EXPECT_FALSE(BEntry(fFolder.Path("picture.png").c_str()).Exists())
	        << "the panel writes nothing itself";

	// Names that are no plain entry of the folder send nothing.
	for (const char* name : {"", "a/b", "..", "."}) {
		// The first pass needs this because saving hid the panel; a refused name leaves it open
		// for the next pass.
		fPanel->Show();
		fApp.WaitForIdle();
		fPanel->SetSaveText(name);
		Press("default");
		EXPECT_TRUE(App()->Take().empty()) << name;
		EXPECT_TRUE(fPanel->IsShowing()) << name;
	}
	// A folder's name goes into the folder.
	fPanel->SetSaveText("Alpha");
	// The default button opens the folder here instead of saving under its name.
	Press("default");
	EXPECT_EQ(Directory(), fFolder.Path("Alpha"));
	EXPECT_TRUE(App()->Take().empty());
}

TEST_F(FilePanelTest, ReplacingAFileIsConfirmedFirst)
{
	Open(B_SAVE_PANEL, 0, false);
	ClickRow("apple.png");
	EXPECT_EQ(FieldText("name"), "apple.png") << "a clicked file names the file";
	// The question is a window of its own, so it shows up as one more in the count.
	int32 windows = App()->CountWindows();
	Press("default");
	EXPECT_EQ(App()->CountWindows(), windows + 1) << "the question is asked";
	EXPECT_TRUE(App()->Take().empty());
	// Escape answers the question and not the panel: the extra window goes, while the panel stays
	// open and sends no cancel.
	fApp.TypeKey("\x1b"); // Cancel
	EXPECT_EQ(App()->CountWindows(), windows);
	EXPECT_TRUE(App()->Take().empty());
	EXPECT_TRUE(fPanel->IsShowing());

	// The name is still in the field, so the same button asks again.
	Press("default");
	fApp.TypeKey("\n"); // Replace
	std::vector<BMessage> messages = App()->Take();
	// Without a message from the caller the save goes out as B_SAVE_REQUESTED.
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_SAVE_REQUESTED, B_CANCEL}));
	EXPECT_EQ(StringOf(messages[0], "name"), "apple.png");
}

TEST_F(FilePanelTest, ATargetGetsTheMessagesInsteadOfTheApplication)
{
	// A window of the test stands for the target.
	class Target : public BWindow
	{
	public:
		Target() : BWindow(BRect(0, 0, 49, 49), "target", B_TITLED_WINDOW, 0) {}
		// Needs no lock of its own: the window is locked while it handles a message, and the test
		// locks it to read the codes.
		void MessageReceived(BMessage* message) override { fCodes.push_back(message->what); }
		std::vector<uint32> fCodes;
	};
	Target* target = new Target;
	// This window is not shown, so its thread is started by hand. A new window is locked by the
	// thread that made it, and the lock has to be given back before messages can be handled.
	target->Run();
	target->Unlock();
	BMessenger messenger(target);
	entry_ref root = RefFor(fFolder.Root());
	fPanel = std::make_unique<BFilePanel>(B_OPEN_PANEL, &messenger, &root);
	EXPECT_EQ(fPanel->Messenger(), messenger);
	fPanel->Show();
	fApp.WaitForIdle();
	ClickRow("apple.png", 0, 2);
	// The click was the target's business alone; the check below finds the messages there.
	EXPECT_TRUE(App()->Take().empty());
	{
		BAutolock lock(target);
		EXPECT_EQ(target->fCodes, (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	}
	// A target that has gone stays the target: nothing reaches the application.
	target->Lock();
	// Quit needs the lock and deletes the window, so the pointer must not be used after this.
	target->Quit();
	fPanel->Show();
	fApp.WaitForIdle();
	Press("cancel");
	EXPECT_TRUE(App()->Take().empty());
	// Setting an invalid target gives the application back.
	fPanel->SetTarget(BMessenger());
	fPanel->Show();
	fApp.WaitForIdle();
	Press("cancel");
	EXPECT_EQ(Codes(App()->Take()), std::vector<uint32>{B_CANCEL});
}

TEST_F(FilePanelTest, RefreshAndFiltersChangeTheListAndBadFoldersAreRefused)
{
	Open(B_OPEN_PANEL);
	fFolder.Write("zebra.png", 1);
	// Folders Alpha, beta and link-to-beta take rows 0 to 2, the files 3 to 5. The new file is not
	// looked for here, as the list changes only with Refresh.
	EXPECT_EQ(RowOf("cherry.gif"), 5);
	ClickRow("cherry.gif");
	fPanel->Refresh();
	fApp.WaitForIdle();
	EXPECT_EQ(RowOf("zebra.png"), 6);
	fPanel->Rewind();
	entry_ref ref;
	ASSERT_EQ(fPanel->GetNextSelectedRef(&ref), B_OK);
	EXPECT_EQ(ref, RefFor(fFolder.Path("cherry.gif"))) << "the selection survives";
	// The second call finds nothing, so one row is selected and no more.
	EXPECT_EQ(fPanel->GetNextSelectedRef(&ref), B_ENTRY_NOT_FOUND);

	class PngOnly : public BRefFilter
	{
	public:
		bool Filter(const entry_ref* ref, BNode*, struct stat*, const char*) override
		{
			// Folders are put to the filter too, so they vanish from the list: "apple.png" and
			// "zebra.png" are the two that remain.
			return std::string(ref->name).find(".png") != std::string::npos;
		}
	};
	fPanel->SetRefFilter(new PngOnly);
	fApp.WaitForIdle();
	{
		BAutolock lock(Window());
		ASSERT_EQ(Window()->Entries().size(), 2u);
		EXPECT_EQ(Window()->Entries()[0].name, "apple.png");
	}
	fPanel->SetRefFilter(nullptr);

	// One path does not exist and the other is a file; both leave the panel where it was.
	for (std::string bad : {fFolder.Path("nowhere"), fFolder.Path("apple.png")}) {
		fPanel->SetPanelDirectory(bad.c_str());
		EXPECT_EQ(Directory(), fFolder.Root()) << bad;
	}
	BDirectory alpha(fFolder.Path("Alpha").c_str());
	// The folder can also be given as a BDirectory, and is read back as a ref.
	fPanel->SetPanelDirectory(&alpha);
	entry_ref shown;
	fPanel->GetPanelDirectory(&shown);
	EXPECT_EQ(shown, RefFor(fFolder.Path("Alpha")));

	// A folder removed under the panel gives way to its parent on Refresh.
	std::filesystem::remove_all(fFolder.Path("Alpha"));
	fPanel->Refresh();
	EXPECT_EQ(Directory(), fFolder.Root());
}

TEST_F(FilePanelTest, APanelWhoseWindowWasQuitStaysHarmless)
{
	// As the application's quit does with every window.
	Open(B_OPEN_PANEL);
	{
		// Kept in a local variable because the panel stops handing out the window once it is gone.
		BWindow* window = Window();
		window->Lock();
		ASSERT_TRUE(window->QuitRequested()) << "asked from another thread, it agrees";
		// Quit is called with the window locked and deletes it, so there is no unlock.
		window->Quit();
	}
	fApp.WaitForIdle();
	EXPECT_EQ(fPanel->Window(), nullptr);
	EXPECT_FALSE(fPanel->IsShowing());
	fPanel->Show(); // harmless on a panel whose window is gone
	fPanel->SetSaveText("x");
}

TEST_F(FilePanelTest, KeysScrollALongFolderToTheCursor)
{
	std::filesystem::create_directory(fFolder.Path("many"));
	// The leading zero makes the order by name the same as the order by number, so row 45 is
	// "file45" and the last row is "file59".
	for (int i = 0; i < 60; i++)
		fFolder.Write("many/file" + std::string(i < 10 ? "0" : "") + std::to_string(i), 1);
	Open(B_OPEN_PANEL);
	fPanel->SetPanelDirectory(fFolder.Path("many").c_str());
	fApp.WaitForIdle();
	// Returns how far the list is scrolled, and checks at each call that the scroll bar agrees.
	auto scrolled = [&] {
		BAutolock lock(Window());
		BView* list = Window()->FindView("entries");
		float top = list->Bounds().top;
		EXPECT_EQ(list->ScrollBar(B_VERTICAL)->Value(), top) << "the bar follows";
		return top;
	};
	EXPECT_EQ(scrolled(), 0);
	fApp.TypeKey("\x04"); // End
	float bottom = scrolled();
	EXPECT_GT(bottom, 0);
	fPanel->Rewind();
	entry_ref ref;
	ASSERT_EQ(fPanel->GetNextSelectedRef(&ref), B_OK);
	EXPECT_STREQ(ref.name, "file59");
	{
		BAutolock lock(Window());
		BView* list = Window()->FindView("entries");
		// The last pixel line of row 59 must lie within the visible part, so the row shows in full
		// and not just its upper edge.
		EXPECT_LE(59 * Tracker::kRowHeight + Tracker::kRowHeight - 1, list->Bounds().bottom);
	}
	fApp.TypeKey("\x01"); // Home
	EXPECT_EQ(scrolled(), 0);
	fApp.TypeKey("\x0c"); // Page Down
	fApp.TypeKey("\x0c");
	// Two pages down from the top leave the first row behind without reaching the end of 60 rows.
	EXPECT_GT(scrolled(), 0);
	EXPECT_LT(scrolled(), bottom);
	TypeText("file0");
	// Had the letters gone on adding up, the name sought would be "file0file45", which no row has.
	fApp.TypeKey("\x01"); // a movement key starts a new name
	TypeText("file45");
	fPanel->Rewind();
	ASSERT_EQ(fPanel->GetNextSelectedRef(&ref), B_OK);
	EXPECT_STREQ(ref.name, "file45");
	EXPECT_GT(scrolled(), 0);
}

TEST_F(FilePanelTest, NamesThatAreNotUtf8AreListedDrawnAndChosen)
{
	// The bytes 0xff and 0xfe never occur in UTF-8, and 0xc3 opens a two-byte character that the
	// dot after it does not complete.
	std::string odd = "\xff\xfe odd \xc3.png";
	fFolder.Write(odd, 3);
	// 250 letters and ".png" make 254 bytes, just under the usual limit of 255 for a file name.
	fFolder.Write(std::string(300, 'n').substr(0, 250) + ".png", 1); // far wider than its column
	Open(B_OPEN_PANEL);
	ClickRow(odd, 0, 2);
	std::vector<BMessage> messages = App()->Take();
	ASSERT_EQ(Codes(messages), (std::vector<uint32>{B_REFS_RECEIVED, B_CANCEL}));
	// The ref must carry the name byte for byte; a repaired name would point to no file.
	EXPECT_EQ(Refs(messages[0]), std::vector<entry_ref>{RefFor(fFolder.Path(odd))});
}
