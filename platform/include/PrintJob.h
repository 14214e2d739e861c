// BPrintJob: page setup and print dialogs, and one print job that records
// views' drawing into a PDF and prints it with CUPS or saves it as a file.
#pragma once

#include <memory>
#include <string>

#include "Rect.h"
#include "SupportDefs.h"

class BMessage;
class BView;

namespace Printing {
struct Recording;
}

// The orientations of the "orientation" field of the settings.
enum
{
	B_PORTRAIT_ORIENTATION = 0,
	B_LANDSCAPE_ORIENTATION = 1,
};

// One print job. Page setup (ConfigPage) picks the paper, orientation and
// margins; the print dialog (ConfigJob) a CUPS destination or a PDF file,
// and the copies; both dialogs are modal, drawn by the platform, and return
// once the user has answered (B_OK, or B_CANCELED). The settings message
// holds both choices; all lengths are in points (1/72 inch) on the page,
// whose left-top is (0, 0).
//
// BeginJob opens a PDF; DrawView records a view's Draw into it (the view's
// IsPrinting is true meanwhile; bitmaps go in at their own pixel size);
// SpoolPage ends a page; CommitJob hands the PDF to CUPS, or writes the
// chosen file in one step so that no half-written file is ever seen.
//
// Used on one thread at a time; DrawView on the view's window's thread with
// the window locked. Owns its settings message.
class BPrintJob
{
public:
	explicit BPrintJob(const char* jobName);
	virtual ~BPrintJob();
	BPrintJob(const BPrintJob&) = delete;
	BPrintJob& operator=(const BPrintJob&) = delete;

	status_t ConfigPage();
	status_t ConfigJob();

	// A new copy of the settings; the caller owns it.
	BMessage* Settings();
	// Takes ownership of message; values out of range are replaced by the
	// defaults.
	void SetSettings(BMessage* message);
	bool IsSettingsMessageValid(BMessage* message) const;

	// The paper, and the part of it that is printed on (inside the margins),
	// in points: a width of w points is a rectangle from x to x + w - 1.
	BRect PaperRect();
	BRect PrintableRect();
	void GetResolution(int32* xdpi, int32* ydpi);

	void BeginJob();
	// Draws the part rect (view coordinates) of view and its children with
	// rect's left-top at where on the page, scaled by the view's scale.
	void DrawView(BView* view, BRect rect, BPoint where);
	status_t SpoolPage();
	// False before BeginJob, after CancelJob, or once recording failed.
	bool CanContinue();
	void CommitJob();
	void CancelJob();

private:
	void EnsureSettings();

	std::string fName;
	BMessage* fSettings = nullptr;
	void DrawViewTree(BView* view, BRect rect);
	void EndRecording();

	std::unique_ptr<Printing::Recording> fRecording;
};
