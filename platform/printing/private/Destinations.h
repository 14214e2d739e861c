// The CUPS destinations a job can go to, their media, and submitting a PDF.
#pragma once

#include <string>
#include <vector>

#include "PrintSettings.h"
#include "SupportDefs.h"

namespace Printing {

struct Destination
{
	std::string name; // "queue" or "queue/instance"
	bool isDefault = false;
};

// What cupsGetDests finds; none without a CUPS server.
std::vector<Destination> ListDestinations();
// The paper sizes the destination (the default one when name is empty)
// offers; none when it offers none or cannot be asked.
std::vector<PaperSize> DestinationMedia(const std::string& name);
// Submits the PDF at path with cupsPrintFile; on failure, error holds
// CUPS's reason.
status_t SubmitFile(const std::string& destination, const std::string& path,
                    const std::string& title, const PageSettings& settings, std::string* error);

} // namespace Printing
