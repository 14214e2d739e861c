// The page setup dialog: paper size, orientation and margins.
#pragma once

#include <vector>

#include "DialogWindow.h"

class BMenu;
class BRadioButton;

namespace Printing {

// Offers the destination's media, or else the standard sizes.
class PageSetupWindow : public DialogWindow
{
public:
	PageSetupWindow(const PageSettings& settings, std::vector<PaperSize> sizes);

	void MessageReceived(BMessage* message) override;

protected:
	bool Collect() override;

private:
	size_t CurrentPaper() const;

	std::vector<PaperSize> fSizes;
	BMenu* fPaperMenu = nullptr;
	BRadioButton* fPortrait = nullptr;
	BRadioButton* fLandscape = nullptr;
	BTextControl* fMargins[4] = {};
};

} // namespace Printing
