// BAlert: building the alert's layout, answering it from buttons and keys,
// and Go, which waits for the answer.
#include "Alert.h"

#include "Button.h"
#include "Invoker.h"
#include "Message.h"
#include "private/AlertView.h"
#include "private/ControlLook.h"
#include "private/WindowPrivate.h"

#include <algorithm>
#include <cmath>

using namespace Controls;

namespace {

constexpr uint32 kMsgAlertButton = 'ALTB';
constexpr uint32 kMsgAlertActivate = 'ALTA';
constexpr float kMargin = 12;
constexpr float kButtonGap = 8;
constexpr float kTextWidth = 280;

} // namespace

BAlert::BAlert(const char* title, const char* text, const char* button1, const char* button2,
               const char* button3, button_width width, alert_type type)
    : BAlert(title, text, button1, button2, button3, width, B_EVEN_SPACING, type)
{
}

BAlert::BAlert(const char* title, const char* text, const char* button1, const char* button2,
               const char* button3, button_width width, button_spacing spacing, alert_type type)
    : BWindow(BRect(0, 0, 319, 99), title, B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_CLOSABLE),
      fType(type), fResult(std::make_shared<AlertResult>())
{
	const char* labels[3] = {button1, button2, button3};
	Build(text, labels, width, spacing);
}

BAlert::~BAlert()
{
	// An alert deleted unanswered still lets a waiting Go return.
	if (!fAnswered)
		release_sem(fResult->done);
	delete fInvoker;
}

void BAlert::Build(const char* text, const char* const labels[3], button_width width,
                   button_spacing spacing)
{
	fView = new AlertView(Bounds(), this, fType, text);
	AddChild(fView);
	float buttonWidths[3] = {};
	float widest = 0, buttonHeight = 0;
	for (int32 i = 0; i < 3 && labels[i] != nullptr; i++) {
		BMessage* message = new BMessage(kMsgAlertButton);
		message->AddInt32("which", i);
		fButtons[i] = new BButton(BRect(0, 0, 74, 23), labels[i], labels[i], message,
		                          B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fView->AddChild(fButtons[i]);
		fButtons[i]->GetPreferredSize(&buttonWidths[i], &buttonHeight);
		if (width == B_WIDTH_FROM_LABEL)
			buttonWidths[i] = ceilf(fButtons[i]->StringWidth(labels[i])) + 24;
		widest = std::max(widest, buttonWidths[i]);
		fButtonCount++;
	}
	float total = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		if (width == B_WIDTH_FROM_WIDEST)
			buttonWidths[i] = widest;
		total += buttonWidths[i] + (i > 0 ? kButtonGap : 0);
	}
	float textHeight = fView->WrapText(kTextWidth);
	float contentWidth = std::max(fView->TextLeft() + kTextWidth + kMargin, total + 2 * kMargin);
	float iconBottom = fType != B_EMPTY_ALERT ? kMargin + 32 : 0;
	float buttonTop = std::max(kMargin + textHeight, iconBottom) + kMargin;
	float windowHeight = buttonTop + buttonHeight + kMargin;
	ResizeTo(contentWidth - 1, windowHeight - 1);
	float x = contentWidth - kMargin - total;
	for (int32 i = 0; i < fButtonCount; i++) {
		if (spacing == B_OFFSET_SPACING && i == 0 && fButtonCount > 1)
			fButtons[i]->MoveTo(kMargin, buttonTop);
		else
			fButtons[i]->MoveTo(x, buttonTop);
		fButtons[i]->ResizeTo(buttonWidths[i], buttonHeight);
		x += buttonWidths[i] + kButtonGap;
	}
	if (fButtonCount > 0)
		fButtons[fButtonCount - 1]->MakeDefault(true);
	fView->MakeFocus(true);
	CenterOnScreen();
}

const char* BAlert::Text() const
{
	return fView->Text().c_str();
}

BButton* BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : nullptr;
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fShortcuts[index] : 0;
}

void BAlert::Answer(int32 index)
{
	if (fAnswered)
		return;
	fAnswered = true;
	if (fInvoker != nullptr) {
		BMessage copy(fInvoker->Message() != nullptr ? *fInvoker->Message() : BMessage());
		copy.AddInt32("which", index);
		if (fInvoker->Message() != nullptr)
			fInvoker->Invoke(&copy);
	}
	// Quit first: the alert stops counting as a window at once, so the caller
	// that Go wakes never sees it in CountWindows. The result outlives us.
	std::shared_ptr<AlertResult> result = fResult;
	result->which = index;
	Quit();
	release_sem(result->done);
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kMsgAlertActivate) {
		Activate();
		return;
	}
	if (message->what == kMsgAlertButton) {
		int32 which = 0;
		message->FindInt32("which", &which);
		Answer(which);
		return;
	}
	BWindow::MessageReceived(message);
}

bool BAlert::QuitRequested()
{
	// Asked to close (the application quitting): answer nothing, -1.
	if (!fAnswered) {
		fAnswered = true;
		fResult->which = -1;
		release_sem(fResult->done);
	}
	return true;
}

int32 BAlert::Go()
{
	std::shared_ptr<AlertResult> result = fResult;
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	// What the caller invalidated before asking shows before the alert does.
	if (caller != nullptr)
		BWindow::Private(caller).FlushNow();
	// Activated from its own thread: once shown, the alert may be answered
	// and gone before this thread runs on.
	PostMessage(kMsgAlertActivate);
	Show();
	// From here on the alert may have deleted itself: only result is used.
	if (caller == nullptr) {
		while (acquire_sem(result->done) == B_INTERRUPTED) {
		}
		return result->which;
	}
	while (true) {
		status_t status = acquire_sem_etc(result->done, 1, B_RELATIVE_TIMEOUT, 20000);
		if (status != B_TIMED_OUT && status != B_INTERRUPTED)
			break;
		// The waiting window keeps redrawing what was invalidated or
		// uncovered meanwhile.
		BWindow::Private(caller).FlushWhileWaiting();
	}
	return result->which;
}

status_t BAlert::Go(BInvoker* invoker)
{
	delete fInvoker;
	fInvoker = invoker;
	PostMessage(kMsgAlertActivate);
	Show();
	return B_OK;
}
