// BPrintJob: the dialogs, the settings, and one job from BeginJob to the
// PDF handed to CUPS or written to its file.
#include "PrintJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Alert.h"
#include "Destinations.h"
#include "Message.h"
#include "PageSetupWindow.h"
#include "PdfDocument.h"
#include "PrintDialogWindow.h"
#include "PrintSettings.h"
#include "View.h"
#include "ViewPrivate.h"

namespace Printing {

// A job between BeginJob and CommitJob or CancelJob: the PDF being
// recorded into a temporary file, and where it goes.
struct Recording
{
	~Recording()
	{
		document.reset();
		if (fd >= 0)
			close(fd);
		if (!path.empty())
			unlink(path.c_str());
	}

	std::unique_ptr<PdfDocument> document;
	int fd = -1;
	std::string path; // the temporary file, removed unless renamed
	PageSettings settings;
	int32 pages = 0;
	bool pageDrawn = false;
};

} // namespace Printing

using namespace Printing;

namespace {

// Tells the user why the job reached neither its printer nor its file; the
// caller's thread goes on at once.
void ReportFailure(const std::string& text)
{
	BAlert* alert = new BAlert("Print", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
	                           B_WARNING_ALERT);
	alert->Go(nullptr);
}

// The file being recorded: beside the chosen PDF, so that the finished
// one replaces it with a rename, or in the temporary folder for CUPS.
std::string TemporaryPattern(const PageSettings& settings)
{
	if (settings.destination.empty()) {
		size_t slash = settings.file.rfind('/');
		return settings.file.substr(0, slash + 1) + "." + settings.file.substr(slash + 1) +
		       ".XXXXXX";
	}
	const char* tmp = getenv("TMPDIR");
	std::string folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
	return folder + "/print-job-XXXXXX";
}

} // namespace

BPrintJob::BPrintJob(const char* jobName) : fName(jobName != nullptr ? jobName : "") {}

BPrintJob::~BPrintJob()
{
	CancelJob();
	delete fSettings;
}

void BPrintJob::EnsureSettings()
{
	if (fSettings != nullptr)
		return;
	fSettings = new BMessage();
	WriteSettings(ReadSettings(nullptr), fSettings);
}

status_t BPrintJob::ConfigPage()
{
	EnsureSettings();
	PageSettings settings = ReadSettings(fSettings);
	std::vector<PaperSize> sizes = DestinationMedia(settings.destination);
	if (sizes.empty())
		sizes = StandardPaperSizes();
	status_t status = (new PageSetupWindow(settings, std::move(sizes)))->Go(&settings);
	if (status == B_OK)
		WriteSettings(settings, fSettings);
	return status;
}

status_t BPrintJob::ConfigJob()
{
	EnsureSettings();
	PageSettings settings = ReadSettings(fSettings);
	status_t status = (new PrintDialogWindow(settings, ListDestinations(), fName))->Go(&settings);
	if (status == B_OK)
		WriteSettings(settings, fSettings);
	return status;
}

BMessage* BPrintJob::Settings()
{
	EnsureSettings();
	return new BMessage(*fSettings);
}

void BPrintJob::SetSettings(BMessage* message)
{
	PageSettings settings = ReadSettings(message);
	delete message;
	EnsureSettings();
	WriteSettings(settings, fSettings);
}

bool BPrintJob::IsSettingsMessageValid(BMessage* message) const
{
	return IsValidSettings(message);
}

BRect BPrintJob::PaperRect()
{
	EnsureSettings();
	return Printing::PaperRect(ReadSettings(fSettings));
}

BRect BPrintJob::PrintableRect()
{
	EnsureSettings();
	return Printing::PrintableRect(ReadSettings(fSettings));
}

void BPrintJob::GetResolution(int32* xdpi, int32* ydpi)
{
	// A PDF has no device pixels; its unit is the point.
	if (xdpi != nullptr)
		*xdpi = 72;
	if (ydpi != nullptr)
		*ydpi = 72;
}

void BPrintJob::BeginJob()
{
	CancelJob();
	EnsureSettings();
	auto recording = std::make_unique<Recording>();
	recording->settings = ReadSettings(fSettings);
	const PageSettings& settings = recording->settings;
	// Without a destination from the print dialog there is nowhere to go.
	if (!settings.jobChosen || (settings.destination.empty() && settings.file.empty()))
		return;
	std::string pattern = TemporaryPattern(settings);
	recording->fd = mkstemp(pattern.data());
	if (recording->fd < 0) {
		ReportFailure("The document could not be printed: " + std::string(strerror(errno)) + ".");
		return;
	}
	recording->path = pattern;
	BRect paper = Printing::PaperRect(settings);
	recording->document = PdfDocument::Create(recording->fd, paper.Width(), paper.Height());
	if (recording->document == nullptr)
		return;
	fRecording = std::move(recording);
}

bool BPrintJob::CanContinue()
{
	return fRecording != nullptr && !fRecording->document->Failed();
}

void BPrintJob::DrawView(BView* view, BRect rect, BPoint where)
{
	if (view == nullptr || !CanContinue())
		return;
	float scale = view->Scale();
	BRect clip(where.x, where.y, where.x + (rect.Width() + 1) * scale,
	           where.y + (rect.Height() + 1) * scale);
	fRecording->document->Place(view, rect.LeftTop(), where, clip);
	DrawViewTree(view, rect);
	fRecording->pageDrawn = true;
}

// The view, then its children over it, each placed where its frame lies
// within its parent on the page.
void BPrintJob::DrawViewTree(BView* view, BRect rect)
{
	PdfDocument* document = fRecording->document.get();
	BView::Private(view).SetPrintTarget(document);
	view->Draw(rect);
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		if (child->IsHidden(view))
			continue;
		BPoint page = document->ToPage(view, child->Frame().LeftTop());
		document->Place(child, child->Bounds().LeftTop(), page, BRect());
		DrawViewTree(child, child->Bounds());
		document->Unplace(child);
	}
	view->DrawAfterChildren(rect);
	BView::Private(view).SetPrintTarget(nullptr);
}

status_t BPrintJob::SpoolPage()
{
	if (!CanContinue())
		return B_ERROR;
	fRecording->document->ShowPage();
	fRecording->pages++;
	fRecording->pageDrawn = false;
	return CanContinue() ? B_OK : B_ERROR;
}

void BPrintJob::CommitJob()
{
	if (fRecording == nullptr)
		return;
	if (fRecording->pages == 0 || fRecording->pageDrawn)
		SpoolPage();
	EndRecording();
}

// Finishes the PDF and sends it on; the recording is gone afterwards.
void BPrintJob::EndRecording()
{
	std::unique_ptr<Recording> recording = std::move(fRecording);
	bool written = recording->document->Finish() && fsync(recording->fd) == 0;
	int error = errno;
	recording->document.reset();
	close(recording->fd);
	recording->fd = -1;
	const PageSettings& settings = recording->settings;
	if (!written) {
		ReportFailure("The document could not be printed: " + std::string(strerror(error)) + ".");
		return;
	}
	if (settings.destination.empty()) {
		// Readable as any new file of the user's would be.
		mode_t mask = umask(0);
		umask(mask);
		chmod(recording->path.c_str(), 0666 & ~mask);
		if (rename(recording->path.c_str(), settings.file.c_str()) != 0) {
			ReportFailure("The PDF file could not be written: " + std::string(strerror(errno)) +
			              ".");
			return;
		}
		recording->path.clear();
		return;
	}
	std::string reason;
	if (SubmitFile(settings.destination, recording->path, fName, settings, &reason) != B_OK)
		ReportFailure("The document could not be printed: " + reason + ".");
}

void BPrintJob::CancelJob()
{
	fRecording.reset();
}
