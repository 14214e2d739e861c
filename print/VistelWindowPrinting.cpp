// VistelWindow's printing: page setup, the print options dialog, the print
// job with the placement and scale the options ask for, and saving the
// options in the settings store.
//
// Part of the window's library (the window owns these operations) although
// it lives with the rest of printing.
#include "VistelWindow.h"

#include <Bitmap.h>
#include <Message.h>
#include <PrintJob.h>
#include <String.h>

#include "PrintOptionsWindow.h"
#include "SettingsProvider.h"
#include "VistelSettings.h"
#include "VistelView.h"

namespace {

// The same store the window's other preferences use.
VistelSettings* PrintSettingsStore()
{
	return SettingsProvider::Find();
}

// The image's printed width in points for a w x h pixel image.
float PrintedWidth(const PrintOptions& options, BRect printable, float w, float h)
{
	switch (options.Option()) {
	case kFitToPage: {
		float across = printable.right - printable.left + 1;
		float down = (printable.bottom - printable.top + 1) * w / h;
		// Equal or not comparable: the page's width.
		return down < across ? down : across;
	}
	case kZoomFactor:
		return w * options.ZoomFactor();
	case kDPI:
		return static_cast<float>(72.0 * w / options.DPI());
	case kWidth:
	case kHeight:
		return options.Width();
	default:
		return w;
	}
}

} // namespace

void VistelWindow::SavePrintOptions()
{
	VistelSettings* settings = PrintSettingsStore();
	if (settings == nullptr || !settings->Lock())
		return;
	settings->SetInt32("PO:Option", fPrintOptions.Option());
	settings->SetFloat("PO:ZoomFactor", fPrintOptions.ZoomFactor());
	settings->SetFloat("PO:DPI", fPrintOptions.DPI());
	settings->SetFloat("PO:Width", fPrintOptions.Width());
	settings->SetFloat("PO:Height", fPrintOptions.Height());
	settings->Unlock();
}

bool VistelWindow::PageSetup()
{
	BString name;
	fImageView->GetName(&name);
	BPrintJob job(name.String() != nullptr ? name.String() : "");
	if (fPrintSettings != nullptr)
		job.SetSettings(new BMessage(*fPrintSettings));
	status_t status = job.ConfigPage();
	if (status == B_OK) {
		delete fPrintSettings;
		fPrintSettings = job.Settings();
	}
	return status == B_OK;
}

void VistelWindow::PrepareForPrint()
{
	if (fPrintSettings == nullptr && !PageSetup())
		return;
	BBitmap* bitmap = fImageView->GetBitmap();
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	fPrintOptions.SetBounds(bounds);
	// The dialog's width and height start at one point per image pixel.
	fPrintOptions.SetWidth(bounds.right - bounds.left + 1);
	BRect frame = Frame();
	new PrintOptionsWindow(BPoint(frame.left + 30, frame.top + 50), &fPrintOptions, this);
}

void VistelWindow::Print(BMessage* message)
{
	int32 status = B_ERROR;
	if (message->FindInt32("status", &status) != B_OK || status != B_OK)
		return;
	// Saved before the print dialog, so a job cancelled there keeps them.
	SavePrintOptions();
	BBitmap* bitmap = fImageView->GetBitmap();
	if (bitmap == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	fPrintOptions.SetBounds(bounds);

	BString name;
	fImageView->GetName(&name);
	BPrintJob job(name.String() != nullptr ? name.String() : "");
	if (fPrintSettings != nullptr)
		job.SetSettings(new BMessage(*fPrintSettings));
	if (job.ConfigJob() != B_OK)
		return;
	BRect printable = job.PrintableRect();
	float w = bounds.right - bounds.left + 1;
	float h = bounds.bottom - bounds.top + 1;
	float width = PrintedWidth(fPrintOptions, printable, w, h);

	job.BeginJob();
	// Scaling keeps the aspect ratio: the printed height is h * width / w.
	fImageView->SetScale(width / w);
	job.DrawView(fImageView, bounds, BPoint(printable.left, printable.top));
	fImageView->SetScale(1.0);
	job.SpoolPage();
	job.CommitJob();
}
