// Laying out the print dialog and reading the chosen destination back.
#include "PrintDialogWindow.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sys/stat.h>

#include "Box.h"
#include "Message.h"
#include "RadioButton.h"
#include "TextControl.h"

namespace Printing {

namespace {

constexpr uint32 kMsgChoice = 'pdDS';
constexpr uint32 kMsgFileEdited = 'pdFE';
constexpr float kWidth = 380;
constexpr float kMargin = 10;

// The PDF's default name: the job's name without its extension, in $HOME.
std::string DefaultFile(const std::string& jobName)
{
	std::string base = jobName.substr(0, jobName.rfind('.'));
	if (base.empty() || base.find('/') != std::string::npos)
		base = "document";
	return ResolveFileName(base + ".pdf");
}

bool IsFolder(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

PrintDialogWindow::PrintDialogWindow(const PageSettings& settings,
                                     std::vector<Destination> destinations,
                                     const std::string& jobName)
    : DialogWindow("Print", settings), fDestinations(std::move(destinations))
{
	BBox* panel = new BBox(Bounds(), "panel", B_FOLLOW_ALL,
	                       B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_PLAIN_BORDER);
	AddChild(panel);

	// The earlier choice when it is still there, else CUPS's default
	// destination, else the first, else the file.
	size_t chosen = fDestinations.size();
	for (size_t i = 0; i < fDestinations.size(); i++) {
		bool earlier = fSettings.jobChosen && fSettings.destination == fDestinations[i].name;
		bool byDefault = !fSettings.jobChosen && fDestinations[i].isDefault;
		if (earlier || (byDefault && chosen == fDestinations.size()))
			chosen = i;
	}
	if (chosen == fDestinations.size() && !fSettings.jobChosen && !fDestinations.empty())
		chosen = 0;

	float y = kMargin;
	for (size_t i = 0; i <= fDestinations.size(); i++) {
		const char* label =
		        i < fDestinations.size() ? fDestinations[i].name.c_str() : "Save as PDF…";
		BMessage* message = new BMessage(kMsgChoice);
		BRadioButton* choice =
		        new BRadioButton(BRect(kMargin, y, kWidth - kMargin, y + 20),
		                         i < fDestinations.size() ? "destination" : "pdf", label, message);
		panel->AddChild(choice);
		choice->ResizeToPreferred();
		choice->SetValue(i == chosen ? B_CONTROL_ON : B_CONTROL_OFF);
		fChoices.push_back(choice);
		y = choice->Frame().bottom + 5;
	}
	std::string file = !fSettings.file.empty() ? fSettings.file : DefaultFile(jobName);
	fFile = AddField(panel, kMargin + 20, y, kWidth - 2 * kMargin - 20, 40, "file",
	                 "File:", file.c_str(), kMsgFileEdited);
	y = fFile->Frame().bottom + kMargin;
	std::string copies = std::to_string(fSettings.copies);
	fCopies = AddField(panel, kMargin, y, 120, 60, "copies", "Copies:", copies.c_str());
	y = fCopies->Frame().bottom;
	AddButtons(panel, y, kWidth, "Print");
	// Typing goes to the file's name when that is the choice.
	if (chosen == fDestinations.size())
		fFile->MakeFocus(true);
}

void PrintDialogWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgChoice:
		break;
	case kMsgFileEdited:
		// Editing the name means the file is wanted.
		if (fFile->IsFocus() && fChoices.back()->Value() != B_CONTROL_ON)
			fChoices.back()->SetValue(B_CONTROL_ON);
		break;
	default:
		DialogWindow::MessageReceived(message);
	}
}

// A file name whose folder does not exist, or copies that are not a whole
// number from 1 to 999, keep the dialog open with that field selected.
bool PrintDialogWindow::Collect()
{
	double copies = 0;
	if (!FieldNumber(fCopies, &copies) || copies < 1 || copies > 999 ||
	    copies != std::floor(copies)) {
		fCopies->MakeFocus(true);
		return false;
	}
	size_t chosen = 0;
	while (chosen < fChoices.size() && fChoices[chosen]->Value() != B_CONTROL_ON)
		chosen++;
	if (chosen == fChoices.size())
		return false;
	PageSettings result = fSettings;
	result.copies = int32(copies);
	result.jobChosen = true;
	if (chosen < fDestinations.size()) {
		result.destination = fDestinations[chosen].name;
	} else {
		std::string path = ResolveFileName(fFile->Text());
		std::string folder = path.substr(0, path.rfind('/'));
		if (path.empty() || path.back() == '/' || IsFolder(path) ||
		    !IsFolder(folder.empty() ? "/" : folder)) {
			fFile->MakeFocus(true);
			return false;
		}
		result.destination.clear();
		result.file = path;
	}
	fSettings = result;
	return true;
}

} // namespace Printing
