// Shared set-up for the tests that run the real application object on the
// headless display: a private home for settings and recent documents, test
// images written as PNG files, the viewer's windows, and an answerer for
// alerts that block the application thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Alert.h"
#include "Autolock.h"
#include "Button.h"
#include "DisplayLink.h"
#include "HeadlessApp.h"
#include "ImageDump.h"
#include "TempFolder.h"
#include "VistelApp.h"
#include "VistelWindow.h"
#include "WindowPrivate.h"

namespace ViewerTest {

// The four colours of a test image's quadrants (0x00RRGGBB): left top,
// right top, left bottom, right bottom.
constexpr uint32 kQuadrants[4] = {0x00d02020, 0x0020d020, 0x002020d0, 0x00e0e040};

// The colour of image pixel (x, y) of a width x height quadrant image.
inline uint32 QuadrantColor(int32 x, int32 y, int32 width, int32 height)
{
	return kQuadrants[(x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0)];
}

// A fresh folder that stands in for the user's home, configuration and data
// folders while it lives, so that settings and recent documents start empty.
class TemporaryHome
{
public:
	TemporaryHome()
	{
		fPath = fFolder.Path();
		for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
			const char* old = getenv(name);
			fSaved.push_back({name, old != nullptr ? old : "", old != nullptr});
		}
		std::filesystem::create_directories(fPath / "config");
		std::filesystem::create_directories(fPath / "data");
		setenv("HOME", fPath.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (fPath / "config").c_str(), 1);
		setenv("XDG_DATA_HOME", (fPath / "data").c_str(), 1);
	}

	~TemporaryHome()
	{
		for (const Saved& saved : fSaved) {
			if (saved.set)
				setenv(saved.name.c_str(), saved.value.c_str(), 1);
			else
				unsetenv(saved.name.c_str());
		}
	}

	std::string File(const std::string& name) const { return (fPath / name).string(); }

	// A PNG of width x height in the four quadrant colours.
	std::string WriteQuadrantImage(const std::string& name, int32 width, int32 height) const
	{
		std::vector<uint8> pixels(size_t(width) * height * 4);
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				uint32 color = QuadrantColor(x, y, width, height);
				uint8* pixel = &pixels[(size_t(y) * width + x) * 4];
				pixel[0] = color & 0xff;
				pixel[1] = (color >> 8) & 0xff;
				pixel[2] = (color >> 16) & 0xff;
				pixel[3] = 255;
			}
		}
		std::string path = File(name);
		EXPECT_TRUE(TestSupport::WritePng(path, {pixels.data(), width, height, width * 4}));
		return path;
	}

	std::string WriteText(const std::string& name, const std::string& text) const
	{
		std::string path = File(name);
		FILE* file = fopen(path.c_str(), "w");
		fputs(text.c_str(), file);
		fclose(file);
		return path;
	}

private:
	struct Saved
	{
		std::string name;
		std::string value;
		bool set;
	};

	TestSupport::TempFolder fFolder{"viewer"};
	std::filesystem::path fPath;
	std::vector<Saved> fSaved;
};

// The real application object, noting when its loop is told to end.
class ObservedVistelApp : public VistelApp
{
public:
	void Quit() override
	{
		if (find_thread(nullptr) == Thread())
			sQuitFromLoop = true;
		VistelApp::Quit();
	}

	// Whether the application quit from its own loop (as the program does
	// on its own, rather than being ended by the harness).
	static inline std::atomic<bool> sQuitFromLoop{false};
};

class AlertAnswerer;
inline void ArmAnswerer(AlertAnswerer* answerer);

// The headless options that run the viewer with these arguments; an
// answerer given is armed once the application object exists.
inline TestSupport::HeadlessApp::Options ViewerOptions(const std::vector<std::string>& paths,
                                                       AlertAnswerer* answerer = nullptr)
{
	TestSupport::HeadlessApp::Options options;
	options.arguments = {"vistel"};
	options.arguments.insert(options.arguments.end(), paths.begin(), paths.end());
	options.makeApplication = [answerer] {
		ObservedVistelApp::sQuitFromLoop = false;
		auto* app = new ObservedVistelApp();
		if (answerer != nullptr)
			ArmAnswerer(answerer);
		return app;
	};
	return options;
}

// Waits on the screen's state (cheap to ask) until cond holds.
template <typename Condition> bool WaitUntil(Condition cond, bigtime_t timeout = 10000000)
{
	bigtime_t deadline = system_time() + timeout;
	while (!cond()) {
		if (system_time() > deadline)
			return false;
		std::this_thread::yield();
	}
	return true;
}

// Waits until the application has handled its launch (ReadyToRun has
// returned) and everything it set off is done. The harness may find the
// application idle before its loop has even queued the launch messages.
inline void WaitForLaunch(TestSupport::HeadlessApp& app)
{
	BApplication* application = app.Application();
	EXPECT_TRUE(WaitUntil([&] { return !application->IsLaunching(); }));
	app.WaitForIdle();
}

// The application's image windows, in creation order.
inline std::vector<VistelWindow*> ImageWindows()
{
	std::vector<VistelWindow*> windows;
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		if (auto* window = dynamic_cast<VistelWindow*>(be_app->WindowAt(i)))
			windows.push_back(window);
	}
	return windows;
}

// The shown window titled title, or kNoWindow.
inline Display::WindowId ShownTitled(TestSupport::HeadlessApp& app, const std::string& title)
{
	for (Display::WindowId id : app.Backend().StackingOrder()) {
		if (app.Backend().Title(id) == title)
			return id;
	}
	return Display::kNoWindow;
}

// Answers, on a thread of its own, every alert titled title that appears
// on the display (pressing Enter once it is active), noting its text and
// buttons. Alerts that block the application thread need it: the test's
// thread cannot wait for an idle application meanwhile.
class AlertAnswerer
{
public:
	// With holdAnswer, the alert waits until Release().
	explicit AlertAnswerer(std::string title, bool holdAnswer = false)
	    : fTitle(std::move(title)), fHold(holdAnswer)
	{
		fThread = std::thread([this] { Run(); });
	}

	~AlertAnswerer() { Stop(); }

	// Lets the answerer look at the application: call on the application's
	// thread once the application object exists (as makeApplication does).
	void Arm() { fArmed = true; }
	// Ends the answerer; call before the display goes.
	void Stop()
	{
		fStop = true;
		if (fThread.joinable())
			fThread.join();
	}

	int32 Answered() const { return fAnswered; }
	// True once an alert is on the screen and noted (answered or held).
	bool Seen() const { return fSeen; }
	void Release() { fHold = false; }
	std::string Text() const { return fText; }
	std::string Buttons() const { return fButtons; }

private:
	void Run()
	{
		while (!fStop && !fArmed)
			std::this_thread::yield();
		while (!fStop) {
			Display::HeadlessBackend* backend =
			        Display::HeadlessBackend::From(Interface::OpenedDisplayBackend());
			BAlert* alert = FindAlert();
			if (backend == nullptr || alert == nullptr) {
				std::this_thread::yield();
				continue;
			}
			Display::WindowId id = BWindow::Private(alert).DisplayId();
			if (backend->ActiveWindow() != id || !backend->IsShown(id)) {
				std::this_thread::yield();
				continue;
			}
			NoteAlert(alert);
			fSeen = true;
			while (fHold && !fStop)
				std::this_thread::yield();
			backend->TypeKey("\n");
			fAnswered++;
			while (!fStop && backend->IsShown(id))
				std::this_thread::yield();
		}
	}

	BAlert* FindAlert()
	{
		if (be_app == nullptr)
			return nullptr;
		for (int32 i = 0; i < be_app->CountWindows(); i++) {
			auto* alert = dynamic_cast<BAlert*>(be_app->WindowAt(i));
			if (alert != nullptr && fTitle == alert->Title())
				return alert;
		}
		return nullptr;
	}

	void NoteAlert(BAlert* alert)
	{
		BAutolock lock(alert);
		fText = alert->Text();
		fButtons.clear();
		for (int32 i = 0; i < alert->CountButtons(); i++)
			fButtons += std::string(i > 0 ? "|" : "") + alert->ButtonAt(i)->Label();
	}

	std::string fTitle;
	std::atomic<bool> fStop{false};
	std::atomic<bool> fArmed{false};
	std::atomic<bool> fHold;
	std::atomic<bool> fSeen{false};
	std::atomic<int32> fAnswered{0};
	std::string fText;
	std::string fButtons;
	std::thread fThread;
};

inline void ArmAnswerer(AlertAnswerer* answerer)
{
	answerer->Arm();
}

} // namespace ViewerTest
