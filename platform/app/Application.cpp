// BApplication: launch, the main-thread loop, pulse, windows and quitting.
#include "Application.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "ApplicationPrivate.h"
#include "Clipboard.h"
#include "ClipboardStore.h"
#include "Delivery.h"
#include "LaunchFeedback.h"
#include "Port.h"
#include "SingleLaunch.h"

using Messaging::Delivery;
using Messaging::TokenRegistry;

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

std::vector<std::string> BApplication::Private::CommandLine()
{
	std::vector<std::string> arguments;
	FILE* file = std::fopen("/proc/self/cmdline", "re");
	if (file == nullptr)
		return arguments;
	std::string current;
	for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
		if (c == '\0') {
			arguments.push_back(current);
			current.clear();
		} else {
			current.push_back(static_cast<char>(c));
		}
	}
	if (!current.empty())
		arguments.push_back(current);
	std::fclose(file);
	return arguments;
}

namespace {

std::mutex sEndingWorkLock;
std::vector<void (*)()> sEndingWork;

void RunEndingWork()
{
	std::vector<void (*)()> work;
	{
		std::lock_guard<std::mutex> lock(sEndingWorkLock);
		work = sEndingWork;
	}
	for (void (*run)() : work)
		run();
}

std::unique_ptr<BMessage> LaunchMessage(const BMessage& message, int32 token)
{
	auto queued = std::make_unique<BMessage>(message);
	Delivery::State(*queued).target = {token, token};
	Delivery::State(*queued).delivered = true;
	return queued;
}

} // namespace

void BApplication::Private::AddEndingWork(void (*work)())
{
	std::lock_guard<std::mutex> lock(sEndingWorkLock);
	if (std::find(sEndingWork.begin(), sEndingWork.end(), work) == sEndingWork.end())
		sEndingWork.push_back(work);
}

BApplication::BApplication(const char* signature) : BLooper("application")
{
	fInitStatus = Init(signature);
}

BApplication::BApplication(const char* signature, status_t* error) : BLooper("application")
{
	fInitStatus = Init(signature);
	if (error != nullptr)
		*error = fInitStatus;
}

status_t BApplication::Init(const char* signature)
{
	if (signature == nullptr || strncasecmp(signature, "application/", 12) != 0)
		return B_BAD_VALUE;
	if (be_app != nullptr)
		return B_NOT_ALLOWED;
	fSignature = signature;
	TokenRegistry::Default().SetApplication(Delivery::TokenOf(this));
	be_app = this;
	be_app_messenger = BMessenger(this);
	if (be_clipboard == nullptr)
		be_clipboard = new BClipboard("system");
	StartSingleLaunch();
	return B_OK;
}

BApplication::~BApplication()
{
	{
		// Quit from another thread without Run may still be on its way out.
		std::unique_lock<std::mutex> lock(fRunLock);
		fRunEnded.wait(lock, [this] { return fQuitters == 0; });
	}
	if (be_app != this)
		return;
	StopSingleLaunch();
	// Messages that can no longer be handled fail now, so a window waiting
	// for an answer from the application is released before it is quit.
	fPort->Close().clear();
	QuitWindowsWithoutAsking();
	RunEndingWork();
	Clipboard::ApplicationEnding();
	delete be_clipboard;
	be_clipboard = nullptr;
	be_app_messenger = BMessenger();
	be_app = nullptr;
}

thread_id BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fRunning)
		return B_BAD_THREAD_STATE;
	thread_id self = find_thread(nullptr);
	fThread = self;
	fRunning = true;
	fPort->SetOwnerThread(self);
	TokenRegistry::Default().SetLooperThread(Delivery::TokenOf(this), self);
	{
		std::lock_guard<std::mutex> lock(fRunLock);
		fLoopRunning = true;
	}
	QueueLaunchMessages();
	// The lock the constructor took passes to the loop.
	if (IsLocked())
		Unlock();
	Loop();
	// Nobody handles hand-overs any more: a later start runs on its own.
	StopSingleLaunch();

	fPort->SetOwnerThread(-1);
	TokenRegistry::Default().SetLooperThread(Delivery::TokenOf(this), -1);
	fRunning = false;
	std::unique_lock<std::mutex> lock(fRunLock);
	fLoopRunning = false;
	fRunEnded.notify_all();
	// The owner usually deletes the application as soon as Run returns:
	// every other thread still inside Quit must be done with it first.
	fRunEnded.wait(lock, [this] { return fQuitters == 0; });
	return self;
}

void BApplication::QueueLaunchMessages()
{
	// Pushed to the front in reverse: arguments, refs, then ready-to-run, all
	// ahead of whatever was posted before Run().
	fPort->PushFront(LaunchMessage(BMessage(B_READY_TO_RUN), Delivery::TokenOf(this)));
	if (fLaunchRefs != nullptr)
		fPort->PushFront(LaunchMessage(*fLaunchRefs, Delivery::TokenOf(this)));
	std::vector<std::string> arguments;
	if (fArguments == nullptr) {
		arguments = Private::CommandLine();
	} else {
		const char* argument;
		for (int32 i = 0; fArguments->FindString("argv", i, &argument) == B_OK; i++)
			arguments.push_back(argument);
	}
	if (arguments.size() > 1)
		fPort->PushFront(LaunchMessage(Private::ArgvMessage(arguments), Delivery::TokenOf(this)));
}

void BApplication::Quit()
{
	std::unique_lock<std::mutex> lock(fRunLock);
	if (fLoopRunning && find_thread(nullptr) == fThread) {
		lock.unlock();
		fQuitting = true;
		fPort->Wake();
		return;
	}
	// From another thread. Counted as a quitter, so Run (and the destructor)
	// wait until this thread has stopped touching the object; the count is
	// given back under the lock, the last access this thread makes.
	fQuitters++;
	const bool waitForLoop = fLoopRunning;
	lock.unlock();
	// The loop may need the lock to finish a message.
	if (waitForLoop)
		UnlockFully();
	fQuitting = true;
	fPort->Wake();
	lock.lock();
	if (waitForLoop)
		fRunEnded.wait(lock, [this] { return !fLoopRunning; });
	if (--fQuitters == 0)
		fRunEnded.notify_all();
}

bool BApplication::QuitRequested()
{
	return true;
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	// A hand-over's startup id goes to the window it opens, or is ended
	// right after when it opens none.
	const char* startupId = nullptr;
	if ((message->what == B_ARGV_RECEIVED || message->what == B_SILENT_RELAUNCH) &&
	    message->FindString("startup_id", &startupId) == B_OK)
		Launch::SetPendingStartupId(startupId);
	switch (message->what) {
	case B_ARGV_RECEIVED: {
		std::vector<std::string> strings;
		const char* argument;
		for (int32 i = 0; message->FindString("argv", i, &argument) == B_OK; i++)
			strings.push_back(argument);
		std::vector<char*> argv;
		for (std::string& string : strings)
			argv.push_back(string.data());
		argv.push_back(nullptr);
		if (strings.size() > 1)
			ArgvReceived(static_cast<int32>(strings.size()), argv.data());
		break;
	}
	case B_REFS_RECEIVED:
		RefsReceived(message);
		break;
	case B_READY_TO_RUN:
		ReadyToRun();
		fLaunching = false;
		break;
	case B_PULSE:
		Pulse();
		break;
	case B_ABOUT_REQUESTED:
		AboutRequested();
		break;
	case B_QUIT_REQUESTED: {
		bool quit = QuitAllWindows() && QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		break;
	}
	default:
		MessageReceived(message);
		break;
	}
	if (startupId != nullptr || message->what == B_READY_TO_RUN)
		Launch::CompletePendingStartup();
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

bool BApplication::QuitAllWindows()
{
	// Windows are reached by token and locked through their port, so one
	// that quits on its own meanwhile is skipped, never touched.
	for (int32 token : TokenRegistry::Default().LooperTokens(true)) {
		BMessenger window = Delivery::MessengerFor({token, Messaging::kPreferredToken});
		if (!window.LockTarget())
			continue;
		BLooper* looper = TokenRegistry::Default().Looper(token);
		if (looper == nullptr)
			continue;
		if (!looper->QuitRequested()) {
			looper->Unlock();
			return false;
		}
		looper->Quit();
	}
	return true;
}

void BApplication::QuitWindowsWithoutAsking()
{
	for (int32 token : TokenRegistry::Default().LooperTokens(true)) {
		BMessenger window = Delivery::MessengerFor({token, Messaging::kPreferredToken});
		if (!window.LockTarget())
			continue;
		if (BLooper* looper = TokenRegistry::Default().Looper(token); looper != nullptr)
			looper->Quit();
	}
}

void BApplication::Pulse() {}

void BApplication::ReadyToRun() {}

void BApplication::ArgvReceived(int32 /*argc*/, char** /*argv*/) {}

void BApplication::AppActivated(bool /*active*/) {}

void BApplication::RefsReceived(BMessage* /*message*/) {}

void BApplication::AboutRequested() {}

void BApplication::SetPulseRate(bigtime_t rate)
{
	fPort->SetPulseRate(rate);
}

int32 BApplication::CountWindows() const
{
	return TokenRegistry::Default().CountLoopers(true);
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return TokenRegistry::Default().LooperAt(index, true).window;
}

int32 BApplication::CountLoopers() const
{
	return TokenRegistry::Default().CountLoopers(false);
}

BLooper* BApplication::LooperAt(int32 index) const
{
	return TokenRegistry::Default().LooperAt(index, false).looper;
}

void BApplication::Private::SetArguments(const std::vector<std::string>& arguments)
{
	fApplication->fArguments = std::make_unique<BMessage>(ArgvMessage(arguments));
}

void BApplication::Private::SetLaunchRefs(const BMessage& refs)
{
	fApplication->fLaunchRefs = std::make_unique<BMessage>(refs);
	fApplication->fLaunchRefs->what = B_REFS_RECEIVED;
}

BMessage BApplication::Private::ArgvMessage(const std::vector<std::string>& arguments)
{
	BMessage message(B_ARGV_RECEIVED);
	message.AddInt32("argc", static_cast<int32>(arguments.size()));
	for (const std::string& argument : arguments)
		message.AddString("argv", argument.c_str());
	char folder[4096];
	if (getcwd(folder, sizeof(folder)) != nullptr)
		message.AddString("cwd", folder);
	return message;
}
