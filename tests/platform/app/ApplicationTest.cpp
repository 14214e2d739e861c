// BApplication: launch order, pulse, quitting through the windows, and the
// globals that point at the application.
#include <gtest/gtest.h>

#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "Application.h"
#include "ApplicationPrivate.h"
#include "Clipboard.h"
#include "Entry.h"

using AppTest::kPatience;

namespace {

// Drives real application objects on the test's own thread and checks which hooks ran and in what
// order. LaunchApp turns hooks into strings in fEvents and runs the callbacks a test has
// installed, which usually end the loop so that Run returns. Arguments and refs are injected
// before Run through the private interface. Since only one application may exist at a time, each
// test must destroy its own before the next begins. FakeWindow stands for a window, and its
// semaphore tells the test when it has been deleted.
constexpr const char* kSignature = "application/x-vnd.Vistel-test";

// Records the launch hooks in order; ReadyToRun runs the test's script.
class LaunchApp : public BApplication
{
public:
	LaunchApp() : BApplication(kSignature) {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::string event = "argv";
		for (int32 i = 0; i < argc; i++)
			event += std::string(" ") + argv[i];
		// The launch state is read inside the hook, since it has changed by the time the test
		// looks at the events.
		fEvents.push_back(event + (IsLaunching() ? " (launching)" : ""));
	}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		std::string event = "refs";
		// FindRef fails at the first index past the last ref, which ends the loop.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			event += std::string(" ") + ref.name;
		fEvents.push_back(event);
	}

	void ReadyToRun() override
	{
		fEvents.push_back("ready");
		if (fOnReady)
			fOnReady();
	}

	void MessageReceived(BMessage* message) override
	{
		// The code is recorded as a decimal number, so expectations build theirs with
		// std::to_string too. A callback, where set, replaces the base class handling.
		fEvents.push_back(std::string("message ") + std::to_string(message->what));
		if (fOnMessage)
			fOnMessage(message);
		else
			BApplication::MessageReceived(message);
	}

	void Pulse() override
	{
		// The rate is set to 0 before quitting, so no later pulse raises the count above the three
		// the test expects.
		if (++fPulses == 3) {
			SetPulseRate(0);
			Quit();
		}
	}

	void AboutRequested() override { fEvents.push_back("about"); }

	std::vector<std::string> fEvents;
	std::function<void()> fOnReady;
	std::function<void(BMessage*)> fOnMessage;
	int32 fPulses = 0;
};

TEST(ApplicationTest, DeliversArgumentsAndRefsBeforeReadyToRun)
{
	LaunchApp app;
	ASSERT_EQ(app.InitCheck(), B_OK);
	// The first argument is the program name, as in main; "b b.png" shows that an argument with a
	// space stays whole.
	BApplication::Private(&app).SetArguments({"vistel", "a.png", "b b.png"});
	BMessage refs;
	entry_ref ref(1, 2, "c.png");
	refs.AddRef("refs", &ref);
	BApplication::Private(&app).SetLaunchRefs(refs);
	// Posted before Run: handled after the launch.
	app.PostMessage('post');
	app.PostMessage(B_ABOUT_REQUESTED);
	// Posted from ReadyToRun, the quit request lies behind the two messages posted before Run, so
	// both are handled before the loop ends.
	app.fOnReady = [&] { app.PostMessage(B_QUIT_REQUESTED); };

	// Run does not start a thread for an application: it loops on the caller's and returns that
	// thread's id.
	EXPECT_EQ(app.Run(), find_thread(nullptr));
	EXPECT_FALSE(app.IsLaunching());
	EXPECT_EQ(app.fEvents,
	          (std::vector<std::string>{"argv vistel a.png b b.png (launching)", "refs c.png",
	                                    "ready", "message " + std::to_string('post'), "about"}));
}

TEST(ApplicationTest, ArgvReceivedOnlyWithArgumentsBeyondTheProgram)
{
	LaunchApp app;
	BApplication::Private(&app).SetArguments({"vistel"});
	app.fOnReady = [&] { app.Quit(); };
	app.Run();
	EXPECT_EQ(app.fEvents, std::vector<std::string>{"ready"});

	BMessage second = BApplication::Private::ArgvMessage({"vistel", "x"});
	int32 argc = 0;
	EXPECT_EQ(second.FindInt32("argc", &argc), B_OK);
	// The count includes the program name, so one real argument gives 2.
	EXPECT_EQ(argc, 2);
	EXPECT_TRUE(second.HasString("cwd"));
}

TEST(ApplicationTest, PulsesUntilItQuits)
{
	LaunchApp app;
	BApplication::Private(&app).SetArguments({"vistel"});
	app.fOnReady = [&] { app.SetPulseRate(1000); };
	app.Run();
	EXPECT_EQ(app.fPulses, 3);
}

TEST(ApplicationTest, GlobalsPointAtTheOneApplication)
{
	// Holds only if the earlier tests in this process have destroyed their applications.
	EXPECT_EQ(be_app, nullptr);
	{
		LaunchApp app;
		EXPECT_EQ(be_app, &app);
		EXPECT_TRUE(be_app_messenger.IsValid());
		EXPECT_NE(be_clipboard, nullptr);
		EXPECT_STREQ(be_clipboard->Name(), "system");
		status_t status = B_ERROR;
		BMessenger bySignature(kSignature, -1, &status);
		EXPECT_EQ(status, B_OK);
		EXPECT_EQ(bySignature, be_app_messenger);
		BMessenger("application/x-vnd.Other", -1, &status);
		EXPECT_EQ(status, B_BAD_VALUE);

		status_t second = B_OK;
		// Refused while the first lives, and the failed object must not take over be_app, neither
		// now nor when it is destroyed.
		BApplication another(kSignature, &second);
		EXPECT_EQ(second, B_NOT_ALLOWED);
		EXPECT_EQ(be_app, &app);
	}
	EXPECT_EQ(be_app, nullptr);
	EXPECT_FALSE(be_app_messenger.IsValid());
	EXPECT_EQ(be_clipboard, nullptr);

	status_t status = B_OK;
	// No application is alive here, so the error comes from the signature alone. Run must then
	// return that same error without looping.
	BApplication badSignature("x-vnd.NoPrefix", &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_EQ(badSignature.Run(), B_BAD_VALUE);
}

TEST(ApplicationTest, QuitsFromAnotherThreadThroughAQuitRequest)
{
	LaunchApp app;
	BApplication::Private(&app).SetArguments({"vistel"});
	status_t status = B_ERROR;
	bool result = false;
	// Declared outside the callback, so the thread can be joined after Run; the join also makes
	// its writes to status and result visible here.
	std::thread other;
	app.fOnReady = [&] {
		other = std::thread([&] {
			BMessage reply;
			// Sent with a reply, so this thread blocks until the application has decided; a
			// "result" of true means it agreed to quit.
			status = be_app_messenger.SendMessage(B_QUIT_REQUESTED, &reply);
			reply.FindBool("result", &result);
		});
	};
	app.Run();
	other.join();
	EXPECT_EQ(status, B_OK);
	EXPECT_TRUE(result);
}

// The usual main: Run, then delete at once, while another thread is still
// inside Quit. Odd rounds start the quitter before Run, so it may find the
// loop not yet running.
TEST(ApplicationTest, QuitFromAnotherThreadLetsTheOwnerDeleteRightAfterRun)
{
	for (int round = 0; round < 100; round++) {
		auto* app = new LaunchApp;
		BApplication::Private(app).SetArguments({"vistel"});
		std::thread quitter;
		auto quit = [] { be_app->Quit(); };
		if (round % 2 == 1)
			quitter = std::thread(quit);
		else
			app->fOnReady = [&] { quitter = std::thread(quit); };
		app->Run();
		// The delete comes before the join, so the other thread may still be on its way out of
		// Quit. Joining first would remove the very overlap this test needs.
		delete app;
		quitter.join();
	}
}

// A looper that the application counts as a window, and that may refuse to
// quit.
class FakeWindow : public BLooper
{
public:
	FakeWindow(const char* name, bool agree, std::binary_semaphore* deleted)
	    : BLooper(name), fAgree(agree), fDeleted(deleted)
	{
		// The object is no BWindow. The cast pointer serves as a mark and is compared, never used
		// as a window.
		BLooper::Private(this).SetWindow(reinterpret_cast<BWindow*>(this));
	}

	~FakeWindow() override { fDeleted->release(); }

	bool QuitRequested() override
	{
		// Runs on the window's own thread while the test reads and changes these fields from the
		// application's, hence the atomics.
		fAsked = true;
		return fAgree;
	}

	std::atomic<bool> fAgree;
	std::atomic<bool> fAsked{false};
	std::binary_semaphore* fDeleted;
};

TEST(ApplicationTest, QuitRequestAsksEveryWindowFirst)
{
	LaunchApp app;
	BApplication::Private(&app).SetArguments({"vistel"});
	std::binary_semaphore firstDeleted(0);
	std::binary_semaphore secondDeleted(0);
	auto* first = new FakeWindow("first", true, &firstDeleted);
	first->Run();
	auto* second = new FakeWindow("second", false, &secondDeleted);
	second->Run();
	auto* plain = new AppTest::RecordingLooper("not a window");
	plain->Run();
	EXPECT_EQ(app.CountWindows(), 2);
	EXPECT_EQ(app.WindowAt(0), reinterpret_cast<BWindow*>(first));
	EXPECT_EQ(app.WindowAt(1), reinterpret_cast<BWindow*>(second));
	EXPECT_EQ(app.WindowAt(2), nullptr);
	// The application itself, the two windows and the plain looper make four.
	EXPECT_GE(app.CountLoopers(), 4);

	int32 windowsAfterRefusal = -1;
	app.fOnReady = [&] {
		// Queue order matters: the request is handled first, so 'chck' sees what the refusal left
		// behind.
		app.PostMessage(B_QUIT_REQUESTED);
		app.PostMessage('chck');
	};
	app.fOnMessage = [&](BMessage* message) {
		if (message->what != 'chck')
			return;
		// The first window agreed and is gone; the second refused, so the
		// application runs on.
		windowsAfterRefusal = app.CountWindows();
		EXPECT_TRUE(second->fAsked);
		second->fAgree = true;
		app.PostMessage(B_QUIT_REQUESTED);
	};
	app.Run();
	EXPECT_EQ(windowsAfterRefusal, 1);
	// No waiting: both windows must already be deleted when Run returns.
	EXPECT_TRUE(firstDeleted.try_acquire());
	EXPECT_TRUE(secondDeleted.try_acquire());
	EXPECT_EQ(app.CountWindows(), 0);
	// A looper that is not a window is left alone by the quit request, so the test ends it.
	AppTest::QuitLooper(plain);
}

TEST(ApplicationTest, WindowsLeftOpenDieWithTheApplication)
{
	std::binary_semaphore deleted(0);
	{
		LaunchApp app;
		// Never asked to agree: the window would refuse, yet destroying the application must
		// delete it before the block is left.
		auto* window = new FakeWindow("left open", false, &deleted);
		window->Run();
	}
	EXPECT_TRUE(deleted.try_acquire());
}

} // namespace
