// The file panel demo: a window whose File menu opens the platform's Open
// and Save panels; every chosen file (and every place to save under) is
// listed in the window and printed, one line each, so that a person or a
// script can see what the panels gave. Nothing is written.
// Usage: vistel-panel-demo [folder the panel starts in]
#include <cstdio>
#include <string>
#include <vector>

#include "Application.h"
#include "Entry.h"
#include "FilePanel.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Path.h"
#include "View.h"
#include "Window.h"

namespace {

// Connects an Open and a Save panel to a window that lists what they return. Menu commands and
// panel answers both arrive at the application, which shows the panels, prints a line for each
// event and forwards each resulting path to the window as kMsgChosen. Sending a message rather
// than calling the view keeps the list on the window's own thread. The panels are made with the
// application, but the window only in ReadyToRun.
constexpr uint32 kMsgOpen = 'dOPN';
constexpr uint32 kMsgChosen = 'dCHS';
constexpr uint32 kMsgSaveAs = 'dSAV';
constexpr uint32 kMsgSaveTo = 'dSTO';

// The list of chosen paths, one a line, newest last. Lives on the window's
// thread; owns its lines.
class ChosenView : public BView
{
public:
	explicit ChosenView(BRect frame) : BView(frame, "chosen", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		SetViewUIColor(B_DOCUMENT_BACKGROUND_COLOR);
	}

	void Add(const std::string& path)
	{
		fLines.push_back(path);
		Invalidate();
	}

	void Draw(BRect) override
	{
		SetHighUIColor(B_DOCUMENT_TEXT_COLOR);
		if (fLines.empty()) {
			DrawString("No file chosen yet: File > Open...", BPoint(10, 20));
			return;
		}
		// Baselines start at 20 and step by 16, so the third line is drawn at 52. There is no
		// scrolling, and lines past the bottom are not visible.
		float y = 20;
		for (const std::string& line : fLines) {
			DrawString(line.c_str(), BPoint(10, y));
			y += 16;
		}
	}

private:
	std::vector<std::string> fLines;
};

// The demo's window: a menu bar and the list. Closing it ends the program.
class PanelDemoWindow : public BWindow
{
public:
	PanelDemoWindow()
	    : BWindow(BRect(80, 80, 579, 379), "Vistel panel demo", B_TITLED_WINDOW, B_NOT_ZOOMABLE)
	{
		BMenuBar* bar = new BMenuBar(BRect(0, 0, Bounds().right, 19), "bar");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Open"
		                            "\xe2\x80\xa6",
		                            new BMessage(kMsgOpen), 'O'));
		file->AddItem(new BMenuItem("Save As"
		                            "\xe2\x80\xa6",
		                            new BMessage(kMsgSaveAs), 'S'));
		file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		// This targets the items already in the menu, so it must follow the AddItem calls. Quit
		// then goes to the application as well.
		file->SetTargetForItems(be_app_messenger);
		bar->AddItem(file);
		AddChild(bar);
		BRect rest = Bounds();
		// Uses the bar's actual frame after it was added, not the height asked for, so the list
		// starts right below it.
		rest.top = bar->Frame().bottom + 1;
		fChosen = new ChosenView(rest);
		AddChild(fChosen);
	}

	void MessageReceived(BMessage* message) override
	{
		const char* path = nullptr;
		if (message->what == kMsgChosen && message->FindString("path", &path) == B_OK)
			fChosen->Add(path);
		else
			BWindow::MessageReceived(message);
	}

	bool QuitRequested() override
	{
		// Closing the window alone would leave the application running without one.
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	ChosenView* fChosen;
};

class PanelDemoApplication : public BApplication
{
public:
	explicit PanelDemoApplication(const char* folder)
	    : BApplication("application/x-vnd.vistel-panel-demo")
	{
		entry_ref start;
		// start is filled in only when this is true; otherwise both panels get null and choose
		// their own starting folder.
		bool hasStart = folder != nullptr && BEntry(folder, true).GetRef(&start) == B_OK;
		// With a null target, the panels' messages go to the application.
		fPanel = new BFilePanel(B_OPEN_PANEL, nullptr, hasStart ? &start : nullptr);
		// The panel copies this message for each answer, so save requests arrive as kMsgSaveTo
		// with the folder and name added.
		fSavePanel = new BFilePanel(B_SAVE_PANEL, nullptr, hasStart ? &start : nullptr, 0, false,
		                            new BMessage(kMsgSaveTo));
	}

	~PanelDemoApplication() override
	{
		delete fPanel;
		delete fSavePanel;
	}

	void ReadyToRun() override
	{
		fWindow = new PanelDemoWindow;
		fWindow->Show();
		Say("window shown");
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kMsgOpen:
			fPanel->Show();
			Say("panel shown");
			break;
		case kMsgSaveAs:
			// Set before each showing, so a name left from the last time is replaced.
			fSavePanel->SetSaveText("untitled.png");
			fSavePanel->Show();
			Say("save panel shown");
			break;
		case kMsgSaveTo:
			SaveTo(message);
			break;
		// This also follows a choice when the panel hides itself once done, so it does not mean
		// that nothing was chosen.
		case B_CANCEL:
			Say("panel closed");
			break;
		default:
			BApplication::MessageReceived(message);
		}
	}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		// The loop ends at the first index without a ref; a ref that gives no path is skipped and
		// the rest are still handled.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			BPath path(&ref);
			if (path.InitCheck() != B_OK)
				continue;
			Say((std::string("chose ") + path.Path()).c_str());
			BMessage chosen(kMsgChosen);
			chosen.AddString("path", path.Path());
			BMessenger(fWindow).SendMessage(&chosen);
		}
	}

private:
	void SaveTo(BMessage* message)
	{
		entry_ref directory;
		const char* name = nullptr;
		if (message->FindRef("directory", &directory) != B_OK ||
		    message->FindString("name", &name) != B_OK)
			return;
		// The folder and the name come separately and are joined here: /tmp and a.png give
		// /tmp/a.png.
		BPath path(&directory);
		if (path.InitCheck() != B_OK || path.Append(name) != B_OK)
			return;
		Say((std::string("save to ") + path.Path()).c_str());
		BMessage chosen(kMsgChosen);
		chosen.AddString("path", (std::string("save to ") + path.Path()).c_str());
		BMessenger(fWindow).SendMessage(&chosen);
	}

	static void Say(const char* what)
	{
		std::printf("vistel-panel-demo: %s\n", what);
		// Output to a pipe is buffered in blocks, so without the flush a script would not see a
		// line as it happens.
		std::fflush(stdout);
	}

	BFilePanel* fPanel;
	BFilePanel* fSavePanel;
	// Null until ReadyToRun has made the window.
	BWindow* fWindow = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
	PanelDemoApplication application(argc > 1 ? argv[1] : nullptr);
	if (application.InitCheck() != B_OK)
		return 1;
	application.Run();
	return 0;
}
