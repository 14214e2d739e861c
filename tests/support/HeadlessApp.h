// The headless harness: a BApplication running on the headless display
// inside a test, with input injection, idle waits and pixel read-back, so
// that tests can drive windows and views (and the whole program) in-process.
#pragma once

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "Rect.h"
#include "display/HeadlessBackend.h"

class BWindow;

namespace TestSupport {

// One application on a fresh headless screen for the life of the object.
// The application's loop runs on a thread of its own; the test's thread
// creates windows (each locked by the test until its first Show), injects
// input and waits for idle. Destruction quits the application (windows still
// open are quit without asking), ends its thread and closes the display.
// Only one may exist at a time.
//
//	HeadlessApp app;                       // or HeadlessApp(options)
//	auto* window = new BWindow(frame, "test", B_TITLED_WINDOW, 0);
//	window->AddChild(view);                // still locked by this thread
//	window->Show();                        // its thread starts
//	app.Click(window, BPoint(10, 10));     // injects, then waits for idle
//	{ BAutolock lock(window); view->Invalidate(); }
//	app.WaitForIdle();
//	EXPECT_EQ(app.PixelAt(window, 10, 10), Xrgb(color));
class HeadlessApp
{
public:
	struct Options
	{
		int32 screenWidth = 1024;
		int32 screenHeight = 768;
		std::string signature = "application/x-vnd.vistel-test";
		// The command line the application sees (program name first).
		std::vector<std::string> arguments = {"vistel-test"};
		// Pulses only when the test calls Pulse(): no timers run.
		bool manualPulses = true;
		// Makes the application object (on the application's thread); a
		// plain BApplication with the signature when empty.
		std::function<BApplication*()> makeApplication;
	};

	HeadlessApp();
	explicit HeadlessApp(const Options& options);
	~HeadlessApp();
	HeadlessApp(const HeadlessApp&) = delete;
	HeadlessApp& operator=(const HeadlessApp&) = delete;

	BApplication* Application() const { return fApplication; }
	Display::HeadlessBackend& Backend() const { return *fBackend; }

	// Waits until the application and every window have empty queues and
	// no message in hand, twice in a row (so that a message one looper sends
	// another while the test waits is handled too). B_TIMED_OUT otherwise.
	status_t WaitForIdle(bigtime_t timeout = 10000000);

	// One B_PULSE for window (or the application with nullptr); then waits
	// for idle.
	void Pulse(BWindow* window);

	// Input at a point in window's coordinates, then waits for idle.
	BPoint ToScreen(BWindow* window, BPoint where) const;
	void MoveMouse(BWindow* window, BPoint where);
	void Press(uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
	void Release(uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
	void Click(BWindow* window, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
	           int32 times = 1);
	// bytes as the key gives them; modifiers held for the key only.
	void TypeKey(const char* bytes, uint32 modifiers = 0, int32 key = 0);
	// The window manager's close box.
	void RequestClose(BWindow* window);

	// What the screen shows of a window (0x00RRGGBB, row by row), rect in
	// the window's coordinates; or of the whole screen.
	std::vector<uint32> WindowPixels(BWindow* window, BRect rect);
	uint32 PixelAt(BWindow* window, int32 x, int32 y);
	uint32 ScreenPixelAt(int32 x, int32 y);

	Display::WindowId IdOf(BWindow* window) const;

private:
	void RunApplication(const Options& options);

	Display::HeadlessBackend* fBackend = nullptr;
	BApplication* fApplication = nullptr;
	std::promise<void> fQuitReturned;
	std::thread fThread;
};

// rgb_color as the screen shows it (0x00RRGGBB).
uint32 Xrgb(rgb_color color);

} // namespace TestSupport
