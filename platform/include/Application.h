// BApplication: the one application object of a process, whose message loop
// runs in the thread that calls Run().
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "Looper.h"
#include "Messenger.h"

class BWindow;

namespace Launch {
class Server;
}

// The application: its signature, its launch (ArgvReceived, RefsReceived,
// then ReadyToRun, before any other message), its pulse, and quitting. It
// keeps no list of its own: every looper of the process is in the app kit's
// registry, and the ones marked as windows are its windows. On
// B_QUIT_REQUESTED it asks each window's QuitRequested (quitting the ones
// that agree) and, when all agreed, its own QuitRequested, then Quit().
//
// Lives in the thread that constructs it and calls Run(); be_app points at
// it from construction to destruction. Creates be_clipboard and deletes it
// again; windows still open when it is destroyed are quit without asking.
class BApplication : public BLooper
{
public:
	// signature must begin with "application/"; InitCheck() says B_BAD_VALUE
	// otherwise, and B_NOT_ALLOWED while another application object exists.
	explicit BApplication(const char* signature);
	BApplication(const char* signature, status_t* error);
	~BApplication() override;

	status_t InitCheck() const { return fInitStatus; }

	// Runs the loop in the calling thread; returns when the application quits.
	thread_id Run() override;
	// Ends the loop: at once from the application's thread, otherwise after
	// waiting until Run() has returned. Never deletes the object.
	void Quit() override;
	bool QuitRequested() override;

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;

	virtual void Pulse();
	virtual void ReadyToRun();
	// Only called when there are arguments beyond the program name, which
	// comes first.
	virtual void ArgvReceived(int32 argc, char** argv);
	virtual void AppActivated(bool active);
	virtual void RefsReceived(BMessage* message);
	virtual void AboutRequested();

	// Sends B_PULSE to the application every rate microseconds; 0 stops.
	void SetPulseRate(bigtime_t rate);
	// True until ReadyToRun has returned.
	bool IsLaunching() const { return fLaunching; }

	int32 CountWindows() const;
	// The index-th window in creation order, or nullptr. As with any raw
	// pointer to a window, it is only safe while the window cannot quit.
	BWindow* WindowAt(int32 index) const;
	int32 CountLoopers() const;
	BLooper* LooperAt(int32 index) const;

	// Platform-internal access; see ApplicationPrivate.h.
	class Private;

private:
	friend class Private;

	status_t Init(const char* signature);
	void QueueLaunchMessages();
	bool QuitAllWindows();
	void QuitWindowsWithoutAsking();
	// Single launch (SingleLaunchApplication.cpp): a second instance hands
	// its command line to the first and exits with status 0 here.
	void StartSingleLaunch();
	void StopSingleLaunch();

	std::string fSignature;
	status_t fInitStatus = B_NO_INIT;
	std::atomic<bool> fLaunching{true};
	std::unique_ptr<BMessage> fArguments; // set by Private; else /proc/self/cmdline
	std::unique_ptr<BMessage> fLaunchRefs;
	std::mutex fRunLock;
	std::condition_variable fRunEnded;
	bool fLoopRunning = false;
	int32 fQuitters = 0;                           // other threads inside Quit; under fRunLock
	std::unique_ptr<Launch::Server> fLaunchServer; // when the first instance
};

extern BApplication* be_app;
extern BMessenger be_app_messenger;
