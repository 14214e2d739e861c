// VistelApp: the program's one application object, which turns every file
// that reaches the program into a window and quits when none is left.
#pragma once

#include <Application.h>

#include "SettingsProvider.h"
#include "VistelResources.h"
#include "VistelSettings.h"

class BFilePanel;
class BMessage;
struct entry_ref;

// The application signature, as the resources declare it; also the key of
// the program's recent documents.
inline constexpr const char* APP_SIG = kAppSignature;

// The application object. Lives on the application thread (the one that
// runs main): it builds every window there, including its first load and
// its failure alert, and runs the About alert. Owns the settings store
// (read at construction, written at destruction) and the Open panel, and
// provides the store to the windows and views.
class VistelApp : public BApplication, public SettingsProvider
{
public:
	VistelApp();
	~VistelApp() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;
	void Pulse() override;
	void ReadyToRun() override;
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;
	void AboutRequested() override;

	void Open(const entry_ref* ref);
	void CheckClipboard();
	void StartPulse();
	// Sends message to every window; the caller keeps it.
	void BroadcastToWindows(BMessage* message);
	void BroadcastToWindows(uint32 what);

	// Lock the store around each use.
	VistelSettings* Settings() override { return &fSettings; }

private:
	BFilePanel* fOpenPanel;
	bool fPulseStarted;
	VistelSettings fSettings;
};
