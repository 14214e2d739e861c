// The choices of page setup and the print dialog, as they travel in the
// settings message of a print job, and the paper sizes on offer.
#pragma once

#include <string>
#include <vector>

#include "Rect.h"
#include "SupportDefs.h"

class BMessage;

namespace Printing {

struct PaperSize
{
	std::string name;  // the media name CUPS knows ("Letter", "A4")
	std::string label; // what the dialog shows
	float width;       // portrait, in points
	float height;
};

// A plain value. Lengths in points; margins left, top, right, bottom.
struct PageSettings
{
	std::string paper;
	float width = 612;
	float height = 792;
	int32 orientation = 0;
	float margins[4] = {36, 36, 36, 36};
	// The CUPS destination; empty for a PDF file.
	std::string destination;
	std::string file;
	int32 copies = 1;
	bool jobChosen = false;
};

// The usual ISO and US sizes.
const std::vector<PaperSize>& StandardPaperSizes();
// The user's paper: $PAPERSIZE, else /etc/papersize, else Letter.
PaperSize DefaultPaper();
const PaperSize* FindPaper(const std::vector<PaperSize>& sizes, const std::string& name);

// The settings a message holds; missing fields and values out of range
// (a paper smaller than an inch or larger than 200 inches, margins that
// leave less than an inch) take the defaults.
PageSettings ReadSettings(const BMessage* message);
void WriteSettings(const PageSettings& settings, BMessage* message);
// Whether the message holds a whole, valid page setup.
bool IsValidSettings(const BMessage* message);

// The page as oriented, and the part inside the margins.
BRect PaperRect(const PageSettings& settings);
BRect PrintableRect(const PageSettings& settings);

// Where a typed file name leads: "~/" and relative names from $HOME.
std::string ResolveFileName(const std::string& typed);

} // namespace Printing
