// The print options dialog on its own, on the headless display: what it
// reports to the window that opened it and what it writes into that
// window's record, for "Job Setup" and for the close box.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "Autolock.h"
#include "Control.h"
#include "DialogDriver.h"
#include "HeadlessApp.h"
#include "Message.h"
#include "PrintOptionsWindow.h"
#include "VistelConstants.h"

using namespace TestSupport;

namespace {

// Stands in for the image window: notes every MSG_PRINT's "status".
class ListenerWindow : public BWindow
{
public:
	ListenerWindow() : BWindow(BRect(50, 50, 449, 349), "listener", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != MSG_PRINT) {
			BWindow::MessageReceived(message);
			return;
		}
		int32 status = 1;
		message->FindInt32("status", &status);
		std::lock_guard<std::mutex> locker(fLock);
		fStatuses.push_back(status);
	}

	std::vector<int32> Statuses()
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fStatuses;
	}

private:
	std::mutex fLock;
	std::vector<int32> fStatuses;
};

struct Dialog
{
	Dialog()
	{
		record.SetBounds(BRect(0, 0, 999, 799));
		record.SetWidth(1000);
		listener = new ListenerWindow();
		listener->Show();
		app.WaitForIdle();
		dialog = new PrintOptionsWindow(BPoint(80, 100), &record, listener);
		app.WaitForIdle();
	}

	void ClickRadio(const char* name) { app.Click(dialog, Center(name)); }

	// The dialog reports from its destructor, once its thread has left the
	// loop: after the application last looked idle.
	std::vector<int32> Reports()
	{
		bigtime_t deadline = system_time() + 10000000;
		while (listener->Statuses().empty() && system_time() < deadline)
			std::this_thread::yield();
		app.WaitForIdle();
		return listener->Statuses();
	}

	BPoint Center(const char* name)
	{
		BAutolock lock(dialog);
		BView* view = dialog->FindView(name);
		BRect frame = view->ConvertToScreen(view->Bounds());
		return BPoint(frame.left + 8, (frame.top + frame.bottom) / 2) - dialog->Frame().LeftTop();
	}

	HeadlessApp app;
	PrintOptions record;
	ListenerWindow* listener = nullptr;
	PrintOptionsWindow* dialog = nullptr;
};

// How many shown windows have the title.
int ShownCount(HeadlessApp& app, const std::string& title)
{
	int count = 0;
	for (Display::WindowId id : app.Backend().StackingOrder())
		count += app.Backend().IsShown(id) && app.Backend().Title(id) == title ? 1 : 0;
	return count;
}

} // namespace

TEST(PrintOptionsWindowTest, JobSetupWritesTheEditedOptionsAndReportsOkOnce)
{
	Dialog d;
	{
		BAutolock lock(d.dialog);
		EXPECT_STREQ(d.dialog->Title(), "Print Options");
		EXPECT_EQ(d.dialog->Feel(), B_MODAL_SUBSET_WINDOW_FEEL);
	}
	d.ClickRadio("dpi");
	RetypeField(d.app, d.dialog, "dpi_text", "300");
	// Typing a width keeps the DPI option: the width is kept, not used.
	RetypeField(d.app, d.dialog, "width", "500");
	EXPECT_EQ(d.record.Option(), kFitToPage) << "the record waits for Job Setup";
	d.app.Click(d.dialog, d.Center("job setup") + BPoint(10, 0));
	d.app.WaitForIdle();

	EXPECT_EQ(d.Reports(), std::vector<int32>{B_OK});
	EXPECT_EQ(d.record.Option(), kDPI);
	EXPECT_FLOAT_EQ(d.record.DPI(), 300);
	EXPECT_FLOAT_EQ(d.record.ZoomFactor(), 0.24f);
	EXPECT_FLOAT_EQ(d.record.Width(), 500);
	EXPECT_FLOAT_EQ(d.record.Height(), 400);
	EXPECT_EQ(d.record.Bounds(), BRect(0, 0, 999, 799));
}

TEST(PrintOptionsWindowTest, TheCloseBoxReportsAnErrorAndLeavesTheRecordAlone)
{
	Dialog d;
	d.ClickRadio("zoom_factor");
	RetypeField(d.app, d.dialog, "zoom_factor_text", "50");
	d.app.RequestClose(d.dialog);
	d.app.WaitForIdle();

	EXPECT_EQ(d.Reports(), std::vector<int32>{B_ERROR});
	EXPECT_EQ(d.record.Option(), kFitToPage);
	EXPECT_FLOAT_EQ(d.record.ZoomFactor(), 1);
	EXPECT_FLOAT_EQ(d.record.DPI(), 72);
	EXPECT_FLOAT_EQ(d.record.Width(), 1000);
	EXPECT_FLOAT_EQ(d.record.Height(), 800);
}

TEST(PrintOptionsWindowTest, JobSetupAfterTheWindowClosedWritesNothing)
{
	Dialog d;
	RetypeField(d.app, d.dialog, "width", "500");
	// The image window's close box still works while the dialog is open.
	d.app.RequestClose(d.listener);
	d.app.WaitForIdle();
	ASSERT_EQ(ShownCount(d.app, "listener"), 0);
	d.app.Click(d.dialog, d.Center("job setup") + BPoint(10, 0));
	d.app.WaitForIdle();
	EXPECT_EQ(ShownCount(d.app, "Print Options"), 0);
	EXPECT_FLOAT_EQ(d.record.Width(), 1000);
}

TEST(PrintOptionsWindowTest, TheButtonIsCentredBelowTheFieldsAndTheWindowFitsThem)
{
	Dialog d;
	BAutolock lock(d.dialog);
	BView* height = d.dialog->FindView("height");
	BView* button = d.dialog->FindView("job setup");
	ASSERT_NE(height, nullptr);
	ASSERT_NE(button, nullptr);
	BRect bounds = d.dialog->Bounds();
	EXPECT_EQ(bounds.Width(), height->Frame().right + 5);
	EXPECT_EQ(bounds.Height(), button->Frame().bottom + 5);
	// Frames lie on whole pixels.
	EXPECT_NEAR(button->Frame().left, (bounds.Width() - button->Bounds().Width()) * 0.5f, 0.5f);
	EXPECT_EQ(d.dialog->Frame().LeftTop(), BPoint(80, 100));
}
