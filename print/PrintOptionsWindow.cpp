// The print options dialog: its layout, the coupled number fields, and the
// report to the image window when it closes.
#include "PrintOptionsWindow.h"

#include <Box.h>
#include <Button.h>
#include <Message.h>
#include <RadioButton.h>
#include <TextControl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "VistelConstants.h"

// Builds a modal dialog whose number fields keep each other in step, and sends the outcome back to
// the window that opened it. Setup lays out the controls from top to bottom and stores the four
// fields, which must exist before Show starts the window's thread. From then on control messages
// arrive in MessageReceived, which reads a field, updates the working copy and writes the coupled
// value into the partner field through SetValue. The job setup button copies the record to the
// caller, sets fStatus and queues a quit; the destructor then reports fStatus.
PrintOptionsWindow::PrintOptionsWindow(BPoint at, PrintOptions* options, BWindow* listener)
    : BWindow(BRect(at.x, at.y, at.x + 300, at.y + 200), "Print Options", B_TITLED_WINDOW_LOOK,
              B_MODAL_SUBSET_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      fOptions(options), fCurrentOptions(*options), fListener(listener), fStatus(B_ERROR),
      fZoomFactorText(nullptr), fDPIText(nullptr), fWidthText(nullptr), fHeightText(nullptr)
{
	// The subset feel blocks only windows in the subset, so without this call the listener would
	// still take input.
	AddToSubset(listener);
	Setup();
	Show();
}

PrintOptionsWindow::~PrintOptionsWindow()
{
	BMessage message(MSG_PRINT);
	message.AddInt32("status", fStatus);
	// The infinite timeout waits for room in the listener's queue instead of dropping the report.
	// The cast picks the reply-handler overload, since a bare nullptr would also match the
	// reply-message one.
	fListener.SendMessage(&message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void PrintOptionsWindow::Setup()
{
	// The layout cursor: the Add helpers take it by reference and move its y below the control
	// they made.
	BPoint at(5, 5);
	BBox* panel = new BBox(Bounds(), "top_panel", B_FOLLOW_ALL,
	                       B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_PLAIN_BORDER);
	AddChild(panel);
	int32 option = fCurrentOptions.Option();

	AddRadioButton(panel, at, "fit_to_page", "Fit Image to Page", MSG_PRINT_OPTION_FIT_TO_PAGE,
	               option == kFitToPage);

	// A radio button with its number field on the same row; the next row
	// starts below whichever of the two is taller.
	auto row = [&](const char* name, const char* label, uint32 what, bool selected,
	               const char* fieldName, float value, uint32 changed) {
		// AddRadioButton moves the cursor down, so the top of the row is kept for the field beside
		// it.
		BPoint rowAt = at;
		BRadioButton* radio = AddRadioButton(panel, at, name, label, what, selected);
		BPoint fieldAt(rowAt.x + radio->Bounds().Width(), rowAt.y);
		BTextControl* field = AddTextControl(panel, fieldAt, fieldName, "", value, 0, changed);
		at.y = std::max(at.y, fieldAt.y);
		return field;
	};
	fZoomFactorText = row("zoom_factor", "Zoom Factor in %: ", MSG_PRINT_OPTION_ZOOM_FACTOR,
	                      option == kZoomFactor, "zoom_factor_text",
	                      fCurrentOptions.ZoomFactor() * 100, MSG_PRINT_OPTION_ZOOM_FACTOR_CHANGED);
	fDPIText = row("dpi", "DPI: ", MSG_PRINT_OPTION_DPI, option == kDPI, "dpi_text",
	               fCurrentOptions.DPI(), MSG_PRINT_OPTION_DPI_CHANGED);
	AddRadioButton(panel, at, "width_and_height",
	               "Resize To (in 1/72 Inches):", MSG_PRINT_OPTION_WIDTH_AND_HEIGHT,
	               option == kWidth || option == kHeight);

	at.x += 15;
	// The width field moves this copy, so the height field starts on the same row and then moves
	// the real cursor below both.
	BPoint widthAt = at;
	fWidthText = AddTextControl(panel, widthAt, "width", "Width: ", fCurrentOptions.Width(), 40,
	                            MSG_PRINT_OPTION_WIDTH_CHANGED);
	at.x = fWidthText->Frame().right + 5;
	fHeightText = AddTextControl(panel, at, "height", "Height: ", fCurrentOptions.Height(), 40,
	                             MSG_PRINT_OPTION_HEIGHT_CHANGED);

	BBox* separator = new BBox(BRect(3, at.y, 297, at.y + 1), nullptr, B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                           B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
	panel->AddChild(separator);

	BRect windowBounds = Bounds();
	BButton* button = new BButton(
	        BRect(0, at.y + 10, windowBounds.Width(), at.y + 10 + windowBounds.Height()),
	        "job setup", "Job Setup", new BMessage(MSG_PRINT_OPTION_JOB_SETUP),
	        B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	panel->AddChild(button);
	button->ResizeToPreferred();
	SetDefaultButton(button);

	ResizeTo(fHeightText->Frame().right + 5, button->Frame().bottom + 5);
	// Centring needs the final widths, so it follows both resizes: a window 200 wide and a button
	// 80 wide give x = 60.
	float x = (Bounds().Width() - button->Bounds().Width()) * 0.5f;
	button->MoveTo(x, button->Frame().top);
}

BRadioButton* PrintOptionsWindow::AddRadioButton(BView* parent, BPoint& at, const char* name,
                                                 const char* label, uint32 what, bool selected)
{
	BRect frame(0, 0, 100, 20);
	frame.OffsetTo(at);
	BRadioButton* button =
	        new BRadioButton(frame, name, label, new BMessage(what), B_FOLLOW_LEFT | B_FOLLOW_TOP,
	                         B_WILL_DRAW | B_NAVIGABLE);
	parent->AddChild(button);
	// The cursor step below uses the height this sets, so the resize has to come first.
	button->ResizeToPreferred();
	at.y += button->Bounds().Height() + 5;
	button->SetValue(selected ? B_CONTROL_ON : B_CONTROL_OFF);
	return button;
}

BTextControl* PrintOptionsWindow::AddTextControl(BView* parent, BPoint& at, const char* name,
                                                 const char* label, float value, float divider,
                                                 uint32 what)
{
	BRect frame(0, 0, divider + 45, 20);
	frame.OffsetTo(at);
	BTextControl* control =
	        new BTextControl(frame, name, label, "", new BMessage(what),
	                         B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	parent->AddChild(control);
	// The same code serves for committing the text and for each edit; MessageReceived ignores a
	// repeat whose value is already stored.
	control->SetModificationMessage(new BMessage(what));
	control->SetDivider(divider);
	control->SetAlignment(B_ALIGN_LEFT, B_ALIGN_RIGHT);
	SetValue(control, value);
	at.y += control->Bounds().Height() + 5;
	return control;
}

void PrintOptionsWindow::SetValue(BTextControl* control, float value)
{
	// Setting the text counts as an edit: without its change message for
	// the moment, the partner field does not answer back.
	BMessage* modification = control->ModificationMessage();
	// Setting a new modification message deletes the old one, so it is copied before it is
	// cleared.
	BMessage* copy = modification != nullptr ? new BMessage(*modification) : nullptr;
	control->SetModificationMessage(nullptr);
	char text[64];
	// Only the display is rounded: a zoom of 0.33 gives 218.18 DPI, shown as 218, while the record
	// keeps the fraction.
	snprintf(text, sizeof(text), "%0.0f", value);
	control->SetText(text);
	control->SetModificationMessage(copy);
}

// Reads the leading number and ignores what follows it, so "150 dpi" gives 150.
bool PrintOptionsWindow::GetValue(BTextControl* control, float* value)
{
	*value = static_cast<float>(strtod(control->Text(), nullptr));
	return true;
}

// Width and height share one radio button, so choosing it gives kWidth; a stored kHeight lasts
// only until a button is chosen.
int32 PrintOptionsWindow::MsgToOption(uint32 what)
{
	switch (what) {
	case MSG_PRINT_OPTION_ZOOM_FACTOR:
		return kZoomFactor;
	case MSG_PRINT_OPTION_DPI:
		return kDPI;
	case MSG_PRINT_OPTION_WIDTH_AND_HEIGHT:
		return kWidth;
	default:
		return kFitToPage;
	}
}

void PrintOptionsWindow::MessageReceived(BMessage* message)
{
	float value = 0;
	switch (message->what) {
	case MSG_PRINT_OPTION_FIT_TO_PAGE:
	case MSG_PRINT_OPTION_ZOOM_FACTOR:
	case MSG_PRINT_OPTION_DPI:
	case MSG_PRINT_OPTION_WIDTH_AND_HEIGHT:
		// Only the radio buttons change the option; typing in a field changes its numbers and
		// leaves the choice alone.
		fCurrentOptions.SetOption(MsgToOption(message->what));
		break;
	case MSG_PRINT_OPTION_ZOOM_FACTOR_CHANGED:
		// The field shows percent and the record a factor: 50 is stored as 0.5, and the DPI field
		// then shows 72 / 0.5 = 144.
		if (GetValue(fZoomFactorText, &value) && value / 100 != fCurrentOptions.ZoomFactor()) {
			fCurrentOptions.SetZoomFactor(value / 100);
			SetValue(fDPIText, fCurrentOptions.DPI());
		}
		break;
	case MSG_PRINT_OPTION_DPI_CHANGED:
		if (GetValue(fDPIText, &value) && value != fCurrentOptions.DPI()) {
			fCurrentOptions.SetDPI(value);
			SetValue(fZoomFactorText, fCurrentOptions.ZoomFactor() * 100);
		}
		break;
	case MSG_PRINT_OPTION_WIDTH_CHANGED:
		// The partner follows the image's ratio: for 800 x 600 pixels, a width of 400 sets the
		// height to 600 * 400 / 800 = 300.
		if (GetValue(fWidthText, &value) && value != fCurrentOptions.Width()) {
			fCurrentOptions.SetWidth(value);
			SetValue(fHeightText, fCurrentOptions.Height());
		}
		break;
	case MSG_PRINT_OPTION_HEIGHT_CHANGED:
		if (GetValue(fHeightText, &value) && value != fCurrentOptions.Height()) {
			fCurrentOptions.SetHeight(value);
			SetValue(fWidthText, fCurrentOptions.Width());
		}
		break;
	case MSG_PRINT_OPTION_JOB_SETUP:
		// The caller reads its record only once MSG_PRINT arrives, which the
		// destructor sends after this write. Its close box is not kept from
		// it by this dialog: the record is written only while the window
		// exists, and held locked so that it stays.
		if (fListener.LockTarget()) {
			BLooper* looper = nullptr;
			// LockTarget does not hand back the looper it locked, so it is fetched here for the
			// matching Unlock.
			fListener.Target(&looper);
			*fOptions = fCurrentOptions;
			if (looper != nullptr)
				looper->Unlock();
		}
		fStatus = B_OK;
		// The quit is queued, so this handler finishes before the window is deleted.
		PostMessage(B_QUIT_REQUESTED);
		break;
	default:
		BWindow::MessageReceived(message);
	}
}
