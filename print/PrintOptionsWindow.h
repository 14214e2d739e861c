// PrintOptionsWindow: the modal dialog in which the user picks how an image
// is printed and edits the values before printing.
#pragma once

#include <Messenger.h>
#include <Point.h>
#include <Window.h>

#include "PrintOptions.h"

class BRadioButton;
class BTextControl;
class BView;

// The dialog's own codes, from its controls to itself; none has a field.
enum : uint32
{
	MSG_PRINT_OPTION_FIT_TO_PAGE = 'mPOX',
	MSG_PRINT_OPTION_ZOOM_FACTOR = 'mPOY',
	MSG_PRINT_OPTION_DPI = 'mPOZ',
	MSG_PRINT_OPTION_WIDTH_AND_HEIGHT = 'mPO[',
	MSG_PRINT_OPTION_ZOOM_FACTOR_CHANGED = 'mPO\\',
	MSG_PRINT_OPTION_DPI_CHANGED = 'mPO]',
	MSG_PRINT_OPTION_WIDTH_CHANGED = 'mPO^',
	MSG_PRINT_OPTION_HEIGHT_CHANGED = 'mPO_',
	MSG_PRINT_OPTION_JOB_SETUP = 'mPO`',
};

// Edits a working copy of the image window's print options and writes it
// back only on "Job Setup". Modal to that window alone; runs on its own
// thread and deletes itself when it quits, telling the image window with
// MSG_PRINT ("status" B_OK after "Job Setup", B_ERROR otherwise) exactly
// once. Borrows the caller's record, which must outlive the dialog.
class PrintOptionsWindow : public BWindow
{
public:
	// Builds the window at at and shows it.
	PrintOptionsWindow(BPoint at, PrintOptions* options, BWindow* listener);
	~PrintOptionsWindow() override;

	void MessageReceived(BMessage* message) override;

	void Setup();
	BRadioButton* AddRadioButton(BView* parent, BPoint& at, const char* name, const char* label,
	                             uint32 what, bool selected);
	BTextControl* AddTextControl(BView* parent, BPoint& at, const char* name, const char* label,
	                             float value, float divider, uint32 what);
	// Shows value without sending the field's change message.
	void SetValue(BTextControl* control, float value);
	bool GetValue(BTextControl* control, float* value);
	int32 MsgToOption(uint32 what);

private:
	PrintOptions* fOptions;
	PrintOptions fCurrentOptions;
	BMessenger fListener;
	status_t fStatus;
	BTextControl* fZoomFactorText;
	BTextControl* fDPIText;
	BTextControl* fWidthText;
	BTextControl* fHeightText;
};
