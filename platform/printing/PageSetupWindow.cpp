// Laying out the page setup dialog and reading its choices back.
#include "PageSetupWindow.h"

#include <cmath>
#include <cstdio>

#include "Box.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "RadioButton.h"
#include "TextControl.h"

namespace Printing {

namespace {

constexpr uint32 kMsgPaper = 'psPP';
constexpr uint32 kMsgOrientation = 'psOR';
constexpr float kWidth = 320;
constexpr float kMargin = 10;

std::string Points(float value)
{
	char text[32];
	// Rounded to hundredths, and %g drops trailing zeros: 36 shows as "36", 28.346 as "28.35".
	snprintf(text, sizeof(text), "%g", std::round(value * 100) / 100);
	return text;
}

} // namespace

PageSetupWindow::PageSetupWindow(const PageSettings& settings, std::vector<PaperSize> sizes)
    : DialogWindow("Page Setup", settings), fSizes(std::move(sizes))
{
	// Follows all sides, so the panel grows with the window when AddButtons finally resizes it.
	BBox* panel = new BBox(Bounds(), "panel", B_FOLLOW_ALL,
	                       B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_PLAIN_BORDER);
	AddChild(panel);

	// A one-menu bar stands in for a pop-up field: its label is the paper.
	BMenuBar* bar = new BMenuBar(BRect(kMargin, kMargin, kWidth - kMargin, kMargin + 20),
	                             "paper_bar", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, false);
	// Titled with the current paper: the title follows later choices.
	size_t current = CurrentPaper();
	// With no papers offered CurrentPaper returns 0, which is not below the size, and the plain
	// title is used.
	fPaperMenu = new BMenu(current < fSizes.size() ? fSizes[current].label.c_str() : "Paper",
	                       B_ITEMS_IN_COLUMN);
	fPaperMenu->SetRadioMode(true);
	fPaperMenu->SetLabelFromMarked(true);
	for (size_t i = 0; i < fSizes.size(); i++) {
		BMessage* message = new BMessage(kMsgPaper);
		message->AddInt32("index", int32(i));
		fPaperMenu->AddItem(new BMenuItem(fSizes[i].label.c_str(), message));
	}
	// Null when no papers are offered, and the settings then keep their paper. Otherwise they take
	// over the marked paper's name and size, even if it was matched by size or is just the first,
	// so confirming without a choice yields the paper shown.
	if (BMenuItem* item = fPaperMenu->ItemAt(int32(current))) {
		item->SetMarked(true);
		fSettings.paper = fSizes[current].name;
		fSettings.width = fSizes[current].width;
		fSettings.height = fSizes[current].height;
	}
	bar->AddItem(fPaperMenu);
	panel->AddChild(bar);
	// Comes after the loop because it reaches only the items already in the menu.
	fPaperMenu->SetTargetForItems(this);

	float y = bar->Frame().bottom + kMargin;
	fPortrait = new BRadioButton(BRect(kMargin, y, 150, y + 20), "portrait", "Portrait",
	                             new BMessage(kMsgOrientation));
	panel->AddChild(fPortrait);
	fPortrait->ResizeToPreferred();
	fLandscape = new BRadioButton(BRect(160, y, kWidth - kMargin, y + 20), "landscape", "Landscape",
	                              new BMessage(kMsgOrientation));
	panel->AddChild(fLandscape);
	fLandscape->ResizeToPreferred();
	(fSettings.orientation == 1 ? fLandscape : fPortrait)->SetValue(B_CONTROL_ON);

	y = fPortrait->Frame().bottom + kMargin;
	// Left, top, right, bottom is the index order of PageSettings::margins; Collect relies on it
	// when it pairs 0 with 2 and 1 with 3.
	static const char* const kNames[4] = {"margin_left", "margin_top", "margin_right",
	                                      "margin_bottom"};
	static const char* const kLabels[4] = {
	        "Left margin (pt):", "Top margin (pt):", "Right margin (pt):", "Bottom margin (pt):"};
	for (int i = 0; i < 4; i++) {
		fMargins[i] = AddField(panel, kMargin, y, kWidth - 2 * kMargin, 140, kNames[i], kLabels[i],
		                       Points(fSettings.margins[i]).c_str());
		y = fMargins[i]->Frame().bottom + 5;
	}
	// Last, as y now lies below the final field and the window's height follows from it.
	AddButtons(panel, y, kWidth, "OK");
}

// The offered paper named as the settings' one, else the one of its size
// (a destination names its media its own way), else the first.
size_t PageSetupWindow::CurrentPaper() const
{
	// The whole list is searched by name first, so that a paper of equal size earlier in it cannot
	// win over the exact name.
	for (size_t i = 0; i < fSizes.size(); i++) {
		if (fSizes[i].name == fSettings.paper)
			return i;
	}
	for (size_t i = 0; i < fSizes.size(); i++) {
		// A point of tolerance absorbs rounding: 595.28 by 841.89 matches 595 by 842. The sides
		// are not swapped, so 792 by 612 does not match 612 by 792.
		if (std::fabs(fSizes[i].width - fSettings.width) <= 1 &&
		    std::fabs(fSizes[i].height - fSettings.height) <= 1)
			return i;
	}
	// Also the result for an empty list, so the index must be checked before use.
	return 0;
}

void PageSetupWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgPaper: {
		int32 index = -1;
		// The index stays -1 if the message carries none, and the settings then remain as they
		// were. Name, width and height change together, to describe one paper.
		if (message->FindInt32("index", &index) == B_OK && index >= 0 &&
		    size_t(index) < fSizes.size()) {
			fSettings.paper = fSizes[size_t(index)].name;
			fSettings.width = fSizes[size_t(index)].width;
			fSettings.height = fSizes[size_t(index)].height;
		}
		break;
	}
	case kMsgOrientation:
		// Both buttons send this message, so the state of one of them decides.
		fSettings.orientation = fLandscape->Value() == B_CONTROL_ON ? 1 : 0;
		break;
	default:
		DialogWindow::MessageReceived(message);
	}
}

// Margins that are not numbers, are negative, or leave less than an inch
// to print on keep the dialog open with the field selected.
bool PageSetupWindow::Collect()
{
	// Works on a copy, so a rejected entry leaves fSettings untouched.
	PageSettings result = fSettings;
	result.orientation = fLandscape->Value() == B_CONTROL_ON ? 1 : 0;
	BRect paper = PaperRect(result);
	for (int i = 0; i < 4; i++) {
		double value = 0;
		// The finite test is needed for "nan", which strtod accepts and for which both comparisons
		// are false.
		if (!FieldNumber(fMargins[i], &value) || !std::isfinite(value) || value < 0 ||
		    value > paper.Width()) {
			fMargins[i]->MakeFocus(true);
			return false;
		}
		result.margins[i] = float(value);
	}
	// Each margin may fit alone while a pair does not: on a width of 612, left and right margins
	// of 270 leave exactly 72 and pass, but 271 and 270 leave 71 and fail.
	if (paper.Width() - result.margins[0] - result.margins[2] < 72 ||
	    paper.Height() - result.margins[1] - result.margins[3] < 72) {
		// No single field is at fault here, so the first one gets the focus.
		fMargins[0]->MakeFocus(true);
		return false;
	}
	fSettings = result;
	return true;
}

} // namespace Printing
