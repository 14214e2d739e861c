// Shared pieces of the image view's tests: a scratch home for settings and
// recent documents, BMP files of known pixels, and a shown window holding
// one VistelView of 400 x 300 pixels with both scroll bars.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <Application.h>
#include <Entry.h>
#include <ScrollBar.h>
#include <String.h>
#include <Window.h>

#include "HeadlessApp.h"
#include "SettingsProvider.h"
#include "VistelSettings.h"
#include "VistelView.h"

namespace ViewTest {

// A private scratch folder; HOME and the XDG folders point into it for the
// whole test program, so settings and recent documents stay there.
const std::string& ScratchFolder();

// Writes a 24-bit BMP of width x height whose pixel (x, y) is color(x, y).
void WriteBmp(const std::string& path, int32 width, int32 height,
              const std::function<rgb_color(int32 x, int32 y)>& color);
// A solid BMP in the scratch folder, made once per size and colour.
std::string SolidBmp(int32 width, int32 height, rgb_color color);

// A text file "VPAG <pages> <colour space>" that the tests' own translator
// reads as a 3 x 2 image (see PagedTranslator.cpp); the translator is added
// to the default roster on first use.
std::string PagedFile(const std::string& path, int32 pages, color_space space = B_RGB32);
void WriteText(const std::string& path, const std::string& text);

entry_ref RefFor(const std::string& path);
std::string TestData(const char* relative);

// Records the notifications the view sends its window.
class RecordingWindow : public BWindow
{
public:
	explicit RecordingWindow(BRect frame);
	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	// How many MSG_INVALIDATE messages (a scaler finishing) were handled.
	int32 Invalidations() const { return fInvalidations.load(); }
	// How many MSG_SLIDE_SHOW messages arrived.
	int32 SlideShowRequests() const { return fSlideShowRequests.load(); }

	struct Notice
	{
		uint32 what;
		bool hasStatus;
		std::string status;
		bool hasSelection;
	};
	std::vector<Notice> Take();

private:
	std::mutex fLock;
	std::vector<Notice> fNotices;
	std::atomic<int32> fInvalidations{0};
	std::atomic<int32> fSlideShowRequests{0};
};

// Counts the recent-documents notices reaching the application, and
// provides the views with the test's settings store, as the program's
// application object does. Borrows the store.
class RecordingApp : public BApplication, public SettingsProvider
{
public:
	explicit RecordingApp(VistelSettings* settings)
	    : BApplication("application/x-vnd.vistel-view-test"), fSettings(settings)
	{
	}
	void MessageReceived(BMessage* message) override;
	VistelSettings* Settings() override { return fSettings; }
	// Null leaves the views with their defaults.
	void Provide(VistelSettings* settings) { fSettings = settings; }
	static std::atomic<int32> sRecentNotices;

private:
	std::atomic<VistelSettings*> fSettings;
};

// A window at (50, 50) on the headless screen with a VistelView whose
// bounds are (0, 0, 399, 299) and scroll bars beside and below it; the
// view's preferences go to a store of the test's own.
class ViewFixture : public ::testing::Test
{
protected:
	ViewFixture();
	~ViewFixture() override;

	// Loads path through the real roster, with the window locked.
	void Load(const std::string& path);
	void Lock() { fWindow->Lock(); }
	void Unlock() { fWindow->Unlock(); }
	// Draws everything queued and waits until the screen shows it.
	void Settle();
	uint32 Pixel(int32 x, int32 y) { return fApp.PixelAt(fWindow, x, y); }

	std::unique_ptr<VistelSettings> fSettings;
	TestSupport::HeadlessApp fApp;
	RecordingWindow* fWindow = nullptr;
	VistelView* fView = nullptr;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
};

} // namespace ViewTest
