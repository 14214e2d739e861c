// VistelWindow's message handling: the notifications that keep its menus,
// page list, status text and title in step with the view, and the commands
// that call the view.
#include "VistelWindow.h"

#include <Application.h>
#include <FilePanel.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <TranslationUtils.h>

#include "VistelConstants.h"
#include "VistelStatusView.h"
#include "VistelView.h"

// Receives the window's messages and turns them into calls on the view or changes to the menus.
// DispatchToView gets the first look and takes the commands that need nothing but their code; the
// switch handles those that carry data or touch window state. Notifications such as
// MSG_UPDATE_STATUS and MSG_SELECTION flow the other way, bringing menus, page list, status text
// and title up to date. The menu bar must be complete before these arrive, since the handlers use
// its items and fGoToPageMenu without checking those pointers.
void VistelWindow::MessageReceived(BMessage* message)
{
	if (DispatchToView(message->what))
		return;
	switch (message->what) {
	case B_TRANSLATION_MENU:
		// One save panel at a time: a second choice is ignored.
		if (fSavePanel == nullptr)
			SaveAs(message);
		break;
	case MSG_SAVE_PANEL:
		SaveToFile(message);
		break;
	case B_CANCEL:
		// The panel sends B_CANCEL whenever it closes, after a save too. Clearing the pointer is
		// what lets the next Save As open a panel.
		delete fSavePanel;
		fSavePanel = nullptr;
		break;
	case MSG_CLOSE:
		// Quit ends the window at once, so CanQuit has to be asked first.
		if (CanQuit())
			Quit();
		break;
	case B_UNDO:
		break;
	case MSG_GOTO_PAGE:
		GoToPage(message);
		break;
	case MSG_DITHER_IMAGE:
		ToggleMenuItem(MSG_DITHER_IMAGE);
		break;
	case MSG_SLIDE_SHOW:
		StartOrStopSlideShow();
		break;
	case MSG_SLIDE_SHOW_DELAY:
		SetSlideShowDelay(message);
		break;
	case MSG_SCALE_BILINEAR:
		// The new mark becomes the view's setting, so the two change together.
		fImageView->SetScaleBilinear(ToggleMenuItem(MSG_SCALE_BILINEAR));
		break;
	case MSG_SHRINK_TO_WINDOW:
		ResizeToWindow(true, MSG_SHRINK_TO_WINDOW);
		break;
	case MSG_ZOOM_TO_WINDOW:
		ResizeToWindow(false, MSG_ZOOM_TO_WINDOW);
		break;
	case MSG_FULL_SCREEN:
		ToggleFullScreen();
		break;
	case MSG_SHOW_CAPTION:
		ShowCaption();
		break;
	case MSG_UPDATE_STATUS:
		UpdateStatus(message);
		break;
	case MSG_SELECTION: {
		bool hasSelection = false;
		// A message without the field leaves the items as they are, instead of disabling them on a
		// default value.
		if (message->FindBool("has_selection", &hasSelection) != B_OK)
			break;
		EnableMenuItem(fBar, B_CUT, hasSelection);
		EnableMenuItem(fBar, B_COPY, hasSelection);
		EnableMenuItem(fBar, MSG_CLEAR_SELECT, hasSelection);
		break;
	}
	case MSG_CLIPBOARD_CHANGED: {
		bool available = false;
		if (message->FindBool("data_available", &available) == B_OK)
			EnableMenuItem(fBar, B_PASTE, available);
		break;
	}
	case MSG_PAGE_SETUP:
		PageSetup();
		break;
	case MSG_PREPARE_PRINT:
		PrepareForPrint();
		break;
	case MSG_PRINT:
		Print(message);
		break;
	case MSG_UPDATE_RECENT_DOCUMENTS:
		UpdateRecentDocumentsMenu();
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

// Runs before the switch in MessageReceived, so a code added here never reaches a case there. Only
// the code is passed in; a command that needs fields from its message belongs in the switch.
bool VistelWindow::DispatchToView(uint32 what)
{
	switch (what) {
	case B_CUT:
		fImageView->Cut();
		break;
	case B_COPY:
		fImageView->CopySelectionToClipboard();
		break;
	case B_PASTE:
		fImageView->Paste();
		break;
	case MSG_CLEAR_SELECT:
		fImageView->ClearSelection();
		break;
	case MSG_SELECT_ALL:
		fImageView->SelectAll();
		break;
	case MSG_PAGE_FIRST:
		fImageView->FirstPage();
		break;
	case MSG_PAGE_LAST:
		fImageView->LastPage();
		break;
	case MSG_PAGE_NEXT:
		fImageView->NextPage();
		break;
	case MSG_PAGE_PREV:
		fImageView->PrevPage();
		break;
	case MSG_FILE_NEXT:
		fImageView->NextFile();
		break;
	case MSG_FILE_PREV:
		fImageView->PrevFile();
		break;
	case MSG_ROTATE_90:
		fImageView->Rotate(90);
		break;
	case MSG_ROTATE_270:
		fImageView->Rotate(270);
		break;
	case MSG_MIRROR_VERTICAL:
		fImageView->Mirror(true);
		break;
	case MSG_MIRROR_HORIZONTAL:
		fImageView->Mirror(false);
		break;
	case MSG_INVERT:
		fImageView->Invert();
		break;
	case MSG_ORIGINAL_SIZE:
		fImageView->SetZoom(1.0);
		break;
	case MSG_ZOOM_IN:
		fImageView->ZoomIn();
		break;
	case MSG_ZOOM_OUT:
		fImageView->ZoomOut();
		break;
	default:
		return false;
	}
	return true;
}

// The toggle comes first and its result decides: an unmarked item becomes marked and the show
// starts. Without such an item the result is false and the show is stopped.
void VistelWindow::StartOrStopSlideShow()
{
	// The menu bar's mark is the state, whichever menu sent the command.
	if (ToggleMenuItem(MSG_SLIDE_SHOW))
		fImageView->StartSlideShow();
	else
		fImageView->StopSlideShow();
}

void VistelWindow::SetSlideShowDelay(BMessage* message)
{
	float delay = 0;
	if (message->FindFloat("value", &delay) != B_OK)
		return;
	// The view takes the delay even when no menu row matches it.
	fImageView->SetSlideShowDelay(delay);
	// The pop-up menu's items are gone once it closes: the menu bar's
	// submenu shows the delay, whichever menu it was chosen in.
	if (fDelayMenu == nullptr)
		return;
	for (int32 i = 0; i < fDelayMenu->CountItems(); i++) {
		BMenuItem* item = fDelayMenu->ItemAt(i);
		float value = 0;
		if (item == nullptr || item->Message() == nullptr ||
		    item->Message()->FindFloat("value", &value) != B_OK)
			continue;
		// Both values are floats stored by AddDelayItem, so equality is exact: choosing 5.0 finds
		// the "Five Seconds" row. Without a match the old mark stays.
		if (value == delay) {
			if (!item->IsMarked())
				item->SetMarked(true);
			return;
		}
	}
}

void VistelWindow::UpdateStatus(BMessage* message)
{
	// Page numbers come from the view, not the message, so they are current even if several
	// notifications were queued.
	int32 pageCount = fImageView->PageCount();
	int32 currentPage = fImageView->CurrentPage();
	bool pages = pageCount > 1;
	EnableMenuItem(fBar, MSG_PAGE_FIRST, pages);
	EnableMenuItem(fBar, MSG_PAGE_LAST, pages);
	EnableMenuItem(fBar, MSG_PAGE_NEXT, pages);
	EnableMenuItem(fBar, MSG_PAGE_PREV, pages);
	UpdatePageList(pageCount, currentPage);

	const char* status = nullptr;
	if (message->FindString("status", &status) == B_OK) {
		// The string belongs to the message, so the text is copied before it is handed on.
		BString text(status);
		fStatusView->SetText(text);
	}
	UpdateTitle();
}

void VistelWindow::UpdatePageList(int32 pageCount, int32 currentPage)
{
	// Items differ only by page number, so a list of the right length is reused, even for another
	// file. Pages count from 1 and items from 0: page 3 is item 2.
	if (fGoToPageMenu->CountItems() == pageCount) {
		BMenuItem* current = fGoToPageMenu->ItemAt(currentPage - 1);
		if (current != nullptr && !current->IsMarked()) {
			// This menu is not in radio mode, so the old mark must be cleared by hand.
			for (int32 i = 0; i < fGoToPageMenu->CountItems(); i++)
				fGoToPageMenu->ItemAt(i)->SetMarked(false);
			current->SetMarked(true);
		}
		return;
	}
	fGoToPageMenu->RemoveItems(0, fGoToPageMenu->CountItems(), true);
	for (int32 page = 1; page <= pageCount; page++) {
		BMessage* message = new BMessage(MSG_GOTO_PAGE);
		message->AddInt32("page", page);
		// Pages 1 to 9 get their own digit, page 10 gets '0', and later pages have no shortcut;
		// page 7 gives '0' + 7, which is '7'.
		char shortcut = page < 10 ? char('0' + page) : page == 10 ? '0' : 0;
		BString label;
		label << page;
		BMenuItem* item = new BMenuItem(label.String(), message, shortcut, 0);
		item->SetMarked(page == currentPage);
		fGoToPageMenu->AddItem(item);
	}
}

void VistelWindow::GoToPage(BMessage* message)
{
	int32 page = 0;
	if (message->FindInt32("page", &page) != B_OK)
		return;
	int32 currentPage = fImageView->CurrentPage();
	if (page < 1 || page > fImageView->PageCount())
		return;
	// Both items must exist before a mark moves. If the menu has fewer items than the view has
	// pages, the request is dropped with marks and page unchanged.
	BMenuItem* from = fGoToPageMenu->ItemAt(currentPage - 1);
	BMenuItem* to = fGoToPageMenu->ItemAt(page - 1);
	if (from == nullptr || to == nullptr)
		return;
	// Unmarking first matters when the current page is chosen again: from and to are then the same
	// item, and it must end up marked.
	from->SetMarked(false);
	to->SetMarked(true);
	fImageView->GoToPage(page);
}
