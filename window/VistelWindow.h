// VistelWindow: the document window around one image view, with its menus,
// scroll bars and status bar.
#pragma once

#include <Point.h>
#include <Rect.h>
#include <Window.h>

#include "PrintOptions.h"
#include "VistelViewMenuBuilder.h"

class BBitmap;
class BFilePanel;
class BMenu;
class BMenuBar;
class BMenuItem;
class BMessage;
class VistelStatusView;
class VistelView;
struct entry_ref;

// One image window. Built on the application thread, which also runs its
// first load and, when that fails, its alert; once shown it lives on its own
// thread. Owns its child views (menu bar, scroll view with the image view,
// scroll bars, status bar), its save panel while one is open, and its page
// setup message; holds its print options by value.
class VistelWindow : public BWindow, public VistelViewMenuBuilder
{
public:
	explicit VistelWindow(const entry_ref* ref);
	~VistelWindow() override;

	void MessageReceived(BMessage* message) override;
	void Quit() override;
	bool QuitRequested() override;
	void FrameResized(float width, float height) override;

	status_t InitCheck();
	void UpdateTitle();
	void LoadMenus(BMenuBar* bar);
	void BuildViewMenu(BMenu* menu) override;
	BMenuItem* AddItemMenu(BMenu* menu, const char* label, uint32 command, char shortcut,
	                       uint32 modifiers, char target, bool enabled);
	BMenuItem* AddDelayItem(BMenu* menu, const char* label, float delay);
	void MarkMenuItem(BMenu* menu, uint32 command, bool marked);
	void EnableMenuItem(BMenu* menu, uint32 command, bool enabled);
	void UpdateRecentDocumentsMenu();
	void LoadSettings();
	void WindowRedimension(BBitmap* bitmap);
	bool CanQuit();

	void ResizeToWindow(bool shrink, uint32 command);
	void ToggleFullScreen();

	void SaveAs(BMessage* message);
	void SaveToFile(BMessage* message);

	void SavePrintOptions();
	bool PageSetup();
	void PrepareForPrint();
	void Print(BMessage* message);

private:
	void BuildLayout();
	// The commands that the view carries out; false for any other code.
	bool DispatchToView(uint32 what);
	void StartOrStopSlideShow();
	void UpdateStatus(BMessage* message);
	void UpdatePageList(int32 pageCount, int32 currentPage);
	void GoToPage(BMessage* message);
	void SetSlideShowDelay(BMessage* message);
	void ShowCaption();
	// Flips the mark of the menu bar's item for command; the new mark, or
	// false when there is no such item.
	bool ToggleMenuItem(uint32 command);
	// Scrolls the image view back within its scroll bars' ranges.
	void ScrollViewIntoRange();

	BFilePanel* fSavePanel;
	BMenuBar* fBar;
	BMenu* fOpenMenu;
	BMenu* fBrowseMenu;
	BMenu* fGoToPageMenu;
	BMenu* fDelayMenu;
	VistelView* fImageView;
	VistelStatusView* fStatusView;
	bool fFullScreen;
	BRect fWindowFrame;
	// The image view's scroll position when full screen mode was entered.
	BPoint fWindowScroll;
	bool fFullScreenCaption;
	BMessage* fPrintSettings;
	PrintOptions fPrintOptions;
};
