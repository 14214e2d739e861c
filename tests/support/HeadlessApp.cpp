// The headless harness: application thread, idle waits, input and pixels.
#include "HeadlessApp.h"

#include <future>
#include <stdexcept>

#include "ApplicationPrivate.h"
#include "Delivery.h"
#include "DisplayLink.h"
#include "LooperPrivate.h"
#include "Tokens.h"
#include "Window.h"
#include "WindowPrivate.h"
#include "display/Display.h"

namespace TestSupport {

namespace {

std::vector<BMessenger> AllLoopers()
{
	std::vector<BMessenger> loopers;
	for (int32 token : Messaging::TokenRegistry::Default().LooperTokens(false))
		loopers.push_back(Messaging::Delivery::MessengerFor({token, Messaging::kPreferredToken}));
	return loopers;
}

} // namespace

HeadlessApp::HeadlessApp() : HeadlessApp(Options()) {}

HeadlessApp::HeadlessApp(const Options& options)
{
	BLooper::Private::SetManualPulses(options.manualPulses);
	Display::Options displayOptions;
	displayOptions.screenWidth = options.screenWidth;
	displayOptions.screenHeight = options.screenHeight;
	Display::UseBackend("headless", &displayOptions);
	Interface::CloseDisplay();
	fBackend = Display::HeadlessBackend::From(Interface::DisplayBackend());
	if (fBackend == nullptr)
		throw std::runtime_error("the headless display did not open");

	std::promise<BApplication*> started;
	std::future<BApplication*> application = started.get_future();
	fThread = std::thread([this, options, &started] {
		BApplication* app = options.makeApplication ? options.makeApplication()
		                                            : new BApplication(options.signature.c_str());
		BApplication::Private(app).SetArguments(options.arguments);
		started.set_value(app);
		app->Run();
		// Quit() from the test's thread may still be returning: delete the
		// application only once it has.
		fQuitReturned.get_future().wait();
		delete app;
	});
	fApplication = application.get();
	// The loop may look idle before it has even queued the launch messages:
	// wait until ReadyToRun has returned, then for what it set off.
	bigtime_t deadline = system_time() + 10000000;
	while (fApplication->IsLaunching() && system_time() < deadline)
		snooze(1000);
	WaitForIdle();
}

HeadlessApp::~HeadlessApp()
{
	if (fApplication != nullptr)
		fApplication->Quit();
	fQuitReturned.set_value();
	if (fThread.joinable())
		fThread.join();
	// A window that quit on its own thread may still be going away; it
	// keeps this display until it is gone.
	Interface::CloseDisplay();
	Display::UseBackend(nullptr);
	BLooper::Private::SetManualPulses(false);
}

status_t HeadlessApp::WaitForIdle(bigtime_t timeout)
{
	bigtime_t deadline = system_time() + timeout;
	int32 quietPasses = 0;
	while (quietPasses < 2) {
		// Loopers are looked at one after another: a pass counts as quiet
		// only if no message was queued anywhere while it ran.
		if (system_time() > deadline)
			return B_TIMED_OUT;
		uint64 queuedBefore = BLooper::Private::MessagesQueued();
		bool quiet = true;
		for (const BMessenger& looper : AllLoopers()) {
			if (BLooper::Private::WaitForIdle(looper, 0) == B_TIMED_OUT) {
				quiet = false;
				status_t status = BLooper::Private::WaitForIdle(
				        looper, std::max<bigtime_t>(deadline - system_time(), 0));
				if (status == B_TIMED_OUT)
					return B_TIMED_OUT;
			}
		}
		if (BLooper::Private::MessagesQueued() != queuedBefore)
			quiet = false;
		quietPasses = quiet ? quietPasses + 1 : 0;
	}
	return B_OK;
}

void HeadlessApp::Pulse(BWindow* window)
{
	BLooper* looper = window != nullptr ? static_cast<BLooper*>(window) : fApplication;
	BLooper::Private(looper).Pulse();
	WaitForIdle();
}

BPoint HeadlessApp::ToScreen(BWindow* window, BPoint where) const
{
	return where + window->Frame().LeftTop();
}

void HeadlessApp::MoveMouse(BWindow* window, BPoint where)
{
	BPoint screen = ToScreen(window, where);
	fBackend->MoveMouse({int32(screen.x), int32(screen.y)});
	WaitForIdle();
}

void HeadlessApp::Press(uint32 buttons)
{
	fBackend->PressMouse(buttons);
	WaitForIdle();
}

void HeadlessApp::Release(uint32 buttons)
{
	fBackend->ReleaseMouse(buttons);
	WaitForIdle();
}

void HeadlessApp::Click(BWindow* window, BPoint where, uint32 buttons, int32 times)
{
	BPoint screen = ToScreen(window, where);
	fBackend->Click({int32(screen.x), int32(screen.y)}, buttons, times);
	WaitForIdle();
}

void HeadlessApp::TypeKey(const char* bytes, uint32 modifiers, int32 key)
{
	if (modifiers != 0)
		fBackend->SetModifiers(modifiers);
	fBackend->TypeKey(bytes, key);
	if (modifiers != 0)
		fBackend->SetModifiers(0);
	WaitForIdle();
}

void HeadlessApp::RequestClose(BWindow* window)
{
	fBackend->RequestClose(IdOf(window));
	WaitForIdle();
}

std::vector<uint32> HeadlessApp::WindowPixels(BWindow* window, BRect rect)
{
	std::vector<uint32> pixels;
	Display::IntRect area{int32(rect.left), int32(rect.top), int32(rect.right), int32(rect.bottom)};
	fBackend->ReadPixels(window != nullptr ? IdOf(window) : Display::kNoWindow, area, &pixels);
	return pixels;
}

uint32 HeadlessApp::PixelAt(BWindow* window, int32 x, int32 y)
{
	std::vector<uint32> pixels = WindowPixels(window, BRect(x, y, x, y));
	return pixels.size() == 1 ? pixels[0] & 0x00ffffff : 0xdeadbeef;
}

uint32 HeadlessApp::ScreenPixelAt(int32 x, int32 y)
{
	return PixelAt(nullptr, x, y);
}

Display::WindowId HeadlessApp::IdOf(BWindow* window) const
{
	return BWindow::Private(window).DisplayId();
}

uint32 Xrgb(rgb_color color)
{
	return (uint32(color.red) << 16) | (uint32(color.green) << 8) | color.blue;
}

} // namespace TestSupport
