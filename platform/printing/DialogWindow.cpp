// The print dialogs' common part: the buttons, the answer, and waiting
// for it while the caller's window keeps redrawing.
#include "DialogWindow.h"

#include <cstdlib>

#include "Box.h"
#include "Button.h"
#include "Looper.h"
#include "Message.h"
#include "TextControl.h"
#include "WindowPrivate.h"

namespace Printing {

namespace {

constexpr uint32 kMsgConfirm = 'pdOK';
constexpr uint32 kMsgCancel = 'pdCN';
constexpr float kMargin = 10;

} // namespace

// The answer, held jointly by the window and a waiting Go, so it can be read after the window is
// gone. The last holder to let go deletes the semaphore. The status starts as B_CANCELED, so a
// window destroyed unanswered counts as cancelled.
struct DialogWindow::Result
{
	Result() : done(create_sem(0, "print dialog")) {}
	~Result() { delete_sem(done); }

	sem_id done;
	status_t status = B_CANCELED;
	PageSettings settings;
};

DialogWindow::DialogWindow(const char* title, const PageSettings& settings)
    : BWindow(BRect(100, 100, 399, 299), title, B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_CLOSE_ON_ESCAPE),
      fSettings(settings), fResult(std::make_shared<Result>())
{
}

DialogWindow::~DialogWindow()
{
	// Deleted unanswered (the application ending): Go still returns.
	if (!fAnswered)
		release_sem(fResult->done);
}

void DialogWindow::AddButtons(BView* parent, float y, float width, const char* confirm)
{
	BButton* ok = new BButton(BRect(0, 0, 79, 23), "confirm", confirm, new BMessage(kMsgConfirm));
	BButton* cancel =
	        new BButton(BRect(0, 0, 79, 23), "cancel", "Cancel", new BMessage(kMsgCancel));
	parent->AddChild(cancel);
	parent->AddChild(ok);
	float okWidth = 0, cancelWidth = 0, height = 0;
	ok->GetPreferredSize(&okWidth, &height);
	cancel->GetPreferredSize(&cancelWidth, &height);
	okWidth = std::max(okWidth, 80.0f);
	cancelWidth = std::max(cancelWidth, 80.0f);
	ok->ResizeTo(okWidth, height);
	cancel->ResizeTo(cancelWidth, height);
	// Placed from the right edge inwards: with a width of 320 and both buttons 80 wide, the
	// confirming one starts at 230 and Cancel at 140.
	ok->MoveTo(width - kMargin - okWidth, y + kMargin);
	cancel->MoveTo(width - 2 * kMargin - okWidth - cancelWidth, y + kMargin);
	SetDefaultButton(ok);
	ResizeTo(width, y + 2 * kMargin + height);
	CenterOnScreen();
}

BTextControl* DialogWindow::AddField(BView* parent, float x, float y, float width, float divider,
                                     const char* name, const char* label, const char* text,
                                     uint32 what)
{
	BTextControl* field = new BTextControl(BRect(x, y, x + width, y + 20), name, label, text,
	                                       what != 0 ? new BMessage(what) : nullptr);
	parent->AddChild(field);
	field->SetDivider(divider);
	// A `what` of 0 leaves the field without either message; its text is then simply read when
	// needed.
	if (what != 0)
		field->SetModificationMessage(new BMessage(what));
	float preferredWidth = 0, height = 0;
	field->GetPreferredSize(&preferredWidth, &height);
	field->ResizeTo(width, height);
	return field;
}

void DialogWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgConfirm:
		// Collect must have stored the choices in fSettings by the time it returns true, as Answer
		// copies them from there. On false nothing is answered, and the user can correct the input
		// and confirm again.
		if (Collect())
			Answer(B_OK);
		break;
	case kMsgCancel:
		Answer(B_CANCELED);
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

bool DialogWindow::QuitRequested()
{
	// Closing the window counts as cancelling. The flag keeps the destructor from releasing the
	// semaphore a second time, and the status is written before the release that lets Go read it.
	if (!fAnswered) {
		fAnswered = true;
		fResult->status = B_CANCELED;
		release_sem(fResult->done);
	}
	return true;
}

void DialogWindow::Answer(status_t status)
{
	if (fAnswered)
		return;
	// Set before Quit, since the destructor would otherwise take the dialog for unanswered and
	// release the semaphore itself.
	fAnswered = true;
	// Quit first, so that the waiting caller never sees the dialog still
	// counted among the windows; the result outlives the window.
	std::shared_ptr<Result> result = fResult;
	result->status = status;
	result->settings = fSettings;
	Quit();
	release_sem(result->done);
}

status_t DialogWindow::Go(PageSettings* settings)
{
	// A reference of its own, taken before Show, because the window and its fResult may vanish at
	// any time after that.
	std::shared_ptr<Result> result = fResult;
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	if (caller != nullptr)
		BWindow::Private(caller).FlushNow();
	Show();
	// From here on the dialog may have deleted itself: only result is used.
	while (caller == nullptr && acquire_sem(result->done) == B_INTERRUPTED) {
	}
	while (caller != nullptr) {
		// Waits at most 20 ms at a time, so the caller's window is flushed about fifty times a
		// second, while an answer still ends the wait at once. An unexpected error ends it too.
		status_t status = acquire_sem_etc(result->done, 1, B_RELATIVE_TIMEOUT, 20000);
		if (status != B_TIMED_OUT && status != B_INTERRUPTED)
			break;
		// The waiting window keeps redrawing what is uncovered meanwhile.
		BWindow::Private(caller).FlushWhileWaiting();
	}
	// The caller's settings are written only on B_OK; after a cancel they keep their old values.
	if (result->status == B_OK && settings != nullptr)
		*settings = result->settings;
	return result->status;
}

// Accepts a number followed by nothing but spaces: "36 " gives 36, while "36 pt" and an empty
// field return false and leave *value alone. strtod also reads negative numbers, "inf" and "nan",
// so the range is for the caller to check.
bool FieldNumber(const BTextControl* field, double* value)
{
	const char* text = field->Text();
	char* end = nullptr;
	double number = strtod(text, &end);
	if (end == text)
		return false;
	while (*end == ' ')
		end++;
	if (*end != '\0')
		return false;
	*value = number;
	return true;
}

} // namespace Printing
