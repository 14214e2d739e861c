// Reading and writing the print settings message, with the defaults that
// stand in for anything missing or out of range.
#include "PrintSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "Message.h"

namespace Printing {

namespace {

// Turns a print job's settings message into a PageSettings and back, and derives the page
// rectangles from it. ReadSettings starts from the default paper and replaces values only when
// those in the message pass their checks, so a null message still yields a full set. WriteSettings
// stores the fields and adds the two rectangles, which ReadSettings does not read back. Width and
// height stay as stored whatever the orientation; PaperRect swaps them for landscape.
constexpr float kMinimumPaper = 72;
constexpr float kMaximumPaper = 72 * 200;
constexpr float kMinimumPrintable = 72;

// Both limits are included; NaN and infinity fail.
bool InRange(float value, float low, float high)
{
	return std::isfinite(value) && value >= low && value <= high;
}

std::string Lower(std::string text)
{
	// The lambda takes unsigned char because tolower is undefined for most negative values, which
	// a plain char can hold for non-ASCII bytes.
	std::transform(text.begin(), text.end(), text.begin(),
	               [](unsigned char c) { return char(std::tolower(c)); });
	return text;
}

std::string Trimmed(const std::string& text)
{
	size_t first = text.find_first_not_of(" \t\r\n");
	size_t last = text.find_last_not_of(" \t\r\n");
	return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

} // namespace

const std::vector<PaperSize>& StandardPaperSizes()
{
	// Letter has to stay first, since DefaultPaper falls back to the front of this list.
	static const std::vector<PaperSize> sizes = {
	        {"Letter", "Letter (8.5 × 11 in)", 612, 792},
	        {"Legal", "Legal (8.5 × 14 in)", 612, 1008},
	        {"Tabloid", "Tabloid (11 × 17 in)", 792, 1224},
	        {"Executive", "Executive (7.25 × 10.5 in)", 522, 756},
	        {"A3", "A3 (297 × 420 mm)", 842, 1191},
	        {"A4", "A4 (210 × 297 mm)", 595, 842},
	        {"A5", "A5 (148 × 210 mm)", 420, 595},
	        {"B5", "B5 (176 × 250 mm)", 499, 709},
	};
	return sizes;
}

const PaperSize* FindPaper(const std::vector<PaperSize>& sizes, const std::string& name)
{
	for (const PaperSize& size : sizes) {
		if (Lower(size.name) == Lower(name))
			return &size;
	}
	return nullptr;
}

PaperSize DefaultPaper()
{
	std::string name;
	if (const char* fromEnvironment = getenv("PAPERSIZE"))
		name = Trimmed(fromEnvironment);
	// A blank PAPERSIZE counts as unset and the file is read, but an unknown name there does not:
	// it goes straight to the fallback below.
	if (name.empty()) {
		std::ifstream file("/etc/papersize");
		std::string line;
		while (name.empty() && std::getline(file, line)) {
			line = Trimmed(line);
			if (!line.empty() && line[0] != '#')
				name = line;
		}
	}
	const PaperSize* found = FindPaper(StandardPaperSizes(), name);
	return found != nullptr ? *found : StandardPaperSizes().front();
}

PageSettings ReadSettings(const BMessage* message)
{
	PageSettings settings;
	PaperSize paper = DefaultPaper();
	settings.paper = paper.name;
	settings.width = paper.width;
	settings.height = paper.height;
	if (message == nullptr)
		return settings;

	float width = 0, height = 0;
	// Width and height are taken only as a pair, and the name along with them, so the default
	// paper's name is never left on a size from the message.
	if (message->FindFloat("paper_width", &width) == B_OK &&
	    message->FindFloat("paper_height", &height) == B_OK &&
	    InRange(width, kMinimumPaper, kMaximumPaper) &&
	    InRange(height, kMinimumPaper, kMaximumPaper)) {
		settings.width = width;
		settings.height = height;
		const char* name = nullptr;
		settings.paper = message->FindString("paper", &name) == B_OK ? name : "";
	}
	int32 orientation = 0;
	if (message->FindInt32("orientation", &orientation) == B_OK &&
	    (orientation == 0 || orientation == 1))
		settings.orientation = orientation;

	static const char* const kMarginNames[4] = {"margin_left", "margin_top", "margin_right",
	                                            "margin_bottom"};
	float margins[4];
	bool haveMargins = true;
	for (int i = 0; i < 4; i++) {
		// Once one margin fails, the && skips the remaining lookups and leaves their slots unset;
		// haveMargins then keeps the array from being used.
		haveMargins = haveMargins && message->FindFloat(kMarginNames[i], &margins[i]) == B_OK &&
		              InRange(margins[i], 0, kMaximumPaper);
	}
	// Size and orientation must be settled by now, because margins are checked against the turned
	// page. Letter in landscape is 792 wide, so left 400 and right 320 leave 72 and pass; in
	// portrait, 612 wide, they would not.
	BRect paperRect = PaperRect(settings);
	if (haveMargins && paperRect.Width() - margins[0] - margins[2] >= kMinimumPrintable &&
	    paperRect.Height() - margins[1] - margins[3] >= kMinimumPrintable)
		std::copy(margins, margins + 4, settings.margins);

	const char* text = nullptr;
	// The presence of the field marks the job as chosen, even when the string is empty, as it is
	// for a PDF file.
	if (message->FindString("destination", &text) == B_OK) {
		settings.destination = text;
		settings.jobChosen = true;
	}
	if (message->FindString("file", &text) == B_OK)
		settings.file = text;
	int32 copies = 1;
	if (message->FindInt32("copies", &copies) == B_OK && copies >= 1 && copies <= 999)
		settings.copies = copies;
	return settings;
}

void WriteSettings(const PageSettings& settings, BMessage* message)
{
	// Whatever else the caller had in the message is lost here.
	message->MakeEmpty();
	message->AddString("paper", settings.paper.c_str());
	message->AddFloat("paper_width", settings.width);
	message->AddFloat("paper_height", settings.height);
	message->AddInt32("orientation", settings.orientation);
	message->AddFloat("margin_left", settings.margins[0]);
	message->AddFloat("margin_top", settings.margins[1]);
	message->AddFloat("margin_right", settings.margins[2]);
	message->AddFloat("margin_bottom", settings.margins[3]);
	message->AddRect("paper_rect", PaperRect(settings));
	message->AddRect("printable_rect", PrintableRect(settings));
	// Written even when empty, so that jobChosen survives a round trip through ReadSettings.
	if (settings.jobChosen)
		message->AddString("destination", settings.destination.c_str());
	if (!settings.file.empty())
		message->AddString("file", settings.file.c_str());
	message->AddInt32("copies", settings.copies);
}

bool IsValidSettings(const BMessage* message)
{
	if (message == nullptr)
		return false;
	float width = 0, height = 0;
	// The same test under which ReadSettings takes the message's paper size instead of the
	// default.
	return message->FindFloat("paper_width", &width) == B_OK &&
	       message->FindFloat("paper_height", &height) == B_OK &&
	       InRange(width, kMinimumPaper, kMaximumPaper) &&
	       InRange(height, kMinimumPaper, kMaximumPaper);
}

BRect PaperRect(const PageSettings& settings)
{
	bool landscape = settings.orientation == 1;
	float width = landscape ? settings.height : settings.width;
	float height = landscape ? settings.width : settings.height;
	return BRect(0, 0, width, height);
}

BRect PrintableRect(const PageSettings& settings)
{
	BRect paper = PaperRect(settings);
	// The right and bottom edges of a BRect are inclusive, hence the 1 taken off. Letter with
	// margins of 36 gives (36, 36, 575, 755), which covers 540 by 720 points.
	return BRect(settings.margins[0], settings.margins[1], paper.right - settings.margins[2] - 1,
	             paper.bottom - settings.margins[3] - 1);
}

std::string ResolveFileName(const std::string& typed)
{
	std::string name = Trimmed(typed);
	if (name.empty())
		return name;
	const char* homeValue = getenv("HOME");
	// A HOME that is unset or not absolute is replaced by the root, so home is never empty and
	// back() below is valid.
	std::string home = homeValue != nullptr && homeValue[0] == '/' ? homeValue : "/";
	if (name == "~")
		return home;
	// Keeps the slash: with HOME=/home/u, "~/a.pdf" becomes "/home/u" plus "/a.pdf". A name like
	// "~bob/a.pdf" is not expanded and counts as relative.
	if (name.rfind("~/", 0) == 0)
		return home + name.substr(1);
	if (name[0] != '/')
		return home + (home.back() == '/' ? "" : "/") + name;
	return name;
}

} // namespace Printing
