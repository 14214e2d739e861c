// VistelApp: start-up, windows for files, the clipboard check, broadcasts,
// the quit-watch pulse and the About alert.
#include "VistelApp.h"

#include <Alert.h>
#include <Clipboard.h>
#include <Entry.h>
#include <FilePanel.h>
#include <Messenger.h>
#include <Roster.h>
#include <Window.h>

#include "VistelConstants.h"
#include "VistelWindow.h"

namespace {

// Once the pulse is on, the program ends a quarter of a second at most
// after its last image window has gone.
constexpr bigtime_t kQuitWatchRate = 250000;

} // namespace

VistelApp::VistelApp() : BApplication(APP_SIG), fOpenPanel(nullptr), fPulseStarted(false)
{
	// With no target the panel reports to the application: the files as
	// B_REFS_RECEIVED, every closing as B_CANCEL.
	fOpenPanel =
	        new BFilePanel(B_OPEN_PANEL, nullptr, nullptr, 0, true, nullptr, nullptr, false, true);
}

VistelApp::~VistelApp()
{
	delete fOpenPanel;
	// fSettings goes next, writing the settings file.
}

void VistelApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_CLIPBOARD_CHANGED:
		CheckClipboard();
		break;
	case B_CANCEL:
		StartPulse();
		break;
	case MSG_FILE_OPEN:
		fOpenPanel->Show();
		break;
	case B_RECENT_DOCUMENTS_CHANGED:
		// The platform has read the shared list: the menus catch up.
	case MSG_UPDATE_RECENT_DOCUMENTS:
		BroadcastToWindows(MSG_UPDATE_RECENT_DOCUMENTS);
		break;
	case MSG_WINDOW_QUIT:
		// The pulse notices the missing window.
		break;
	default:
		BApplication::MessageReceived(message);
	}
}

void VistelApp::Quit()
{
	if (be_clipboard != nullptr)
		be_clipboard->StopWatching(be_app_messenger);
	BApplication::Quit();
}

void VistelApp::Pulse()
{
	if (IsLaunching())
		return;
	// The Open panel's own window is always there.
	if (CountWindows() <= 1)
		PostMessage(B_QUIT_REQUESTED);
}

void VistelApp::ReadyToRun()
{
	// Only the panel's window: no file given at launch made a window.
	if (CountWindows() == 1)
		fOpenPanel->Show();
	else
		StartPulse();
	be_clipboard->StartWatching(be_app_messenger);
}

void VistelApp::ArgvReceived(int32 argc, char** argv)
{
	BMessage refs(B_REFS_RECEIVED);
	bool found = false;
	for (int32 i = 1; i < argc; i++) {
		entry_ref ref;
		if (argv[i] == nullptr || get_ref_for_path(argv[i], &ref) != B_OK)
			continue;
		// A reference may name an entry that does not exist (its folder
		// does); such a path is skipped as silently as one that fails.
		if (!BEntry(&ref).Exists())
			continue;
		refs.AddRef("refs", &ref);
		found = true;
	}
	// Called directly, not posted, so the windows open in argument order.
	if (found)
		RefsReceived(&refs);
}

void VistelApp::RefsReceived(BMessage* message)
{
	type_code type = 0;
	int32 count = 0;
	if (message->GetInfo("refs", &type, &count) != B_OK || type != B_REF_TYPE)
		return;
	for (int32 i = 0; i < count; i++) {
		entry_ref ref;
		if (message->FindRef("refs", i, &ref) == B_OK)
			Open(&ref);
	}
}

void VistelApp::AboutRequested()
{
	BAlert* alert =
	        new BAlert("About Vistel",
	                   "Vistel 0.0.1\nAn image viewer for every format a translator reads.\n\n"
	                   "By the Vistel authors.",
	                   "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go();
}

void VistelApp::Open(const entry_ref* ref)
{
	// The window shows itself, or tells the user and closes itself; either
	// way it looks after its own life.
	new VistelWindow(ref);
}

void VistelApp::CheckClipboard()
{
	bool hasBitmap = false;
	if (be_clipboard->Lock()) {
		const char* className = nullptr;
		if (BMessage* data = be_clipboard->Data();
		    data != nullptr && data->FindString("class", &className) == B_OK)
			hasBitmap = strcmp(className, "BBitmap") == 0;
		be_clipboard->Unlock();
	}
	BMessage changed(MSG_CLIPBOARD_CHANGED);
	changed.AddBool("data_available", hasBitmap);
	BroadcastToWindows(&changed);
}

void VistelApp::StartPulse()
{
	if (fPulseStarted)
		return;
	fPulseStarted = true;
	SetPulseRate(kQuitWatchRate);
}

void VistelApp::BroadcastToWindows(BMessage* message)
{
	for (int32 i = 0; i < CountWindows(); i++) {
		BMessenger window(WindowAt(i));
		window.SendMessage(message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
	}
}

void VistelApp::BroadcastToWindows(uint32 what)
{
	for (int32 i = 0; i < CountWindows(); i++) {
		BMessenger window(WindowAt(i));
		window.SendMessage(what);
	}
}
