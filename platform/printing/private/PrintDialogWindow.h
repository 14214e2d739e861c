// The print dialog: a CUPS destination or a PDF file, and the copies.
#pragma once

#include <string>
#include <vector>

#include "Destinations.h"
#include "DialogWindow.h"

class BRadioButton;

namespace Printing {

// Without destinations (no CUPS server) it offers the PDF file alone.
class PrintDialogWindow : public DialogWindow
{
public:
	PrintDialogWindow(const PageSettings& settings, std::vector<Destination> destinations,
	                  const std::string& jobName);

	void MessageReceived(BMessage* message) override;

protected:
	bool Collect() override;

private:
	std::vector<Destination> fDestinations;
	std::vector<BRadioButton*> fChoices; // the destinations', then the file's
	BTextControl* fFile = nullptr;
	BTextControl* fCopies = nullptr;
};

} // namespace Printing
