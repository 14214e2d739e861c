// VistelWindow's menus: the menu bar's File, Edit, Browse and Image menus,
// the View menu (also the view's pop-up menu), the recent documents, and the
// helpers that build and mark items.
#include "VistelWindow.h"

#include <Application.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <MenuItem.h>
#include <Message.h>
#include <Roster.h>
#include <StorageDefs.h>
#include <TranslationDefs.h>
#include <TranslationUtils.h>

#include "VistelConstants.h"
#include "VistelResources.h"
#include "VistelView.h"

namespace {

// Fills the window's menus from constant row tables and keeps their marks and enabled states in
// step with the view. LoadMenus builds the bar's File, Edit, Browse and Image menus and keeps
// pointers to the submenus that are refilled later. BuildViewMenu can run for more than one menu
// and takes its marks from the view and the window's own flags, so fImageView must exist by then.
// MarkMenuItem and EnableMenuItem find items by command code, not by position, so rows can move
// without breaking them.
constexpr int32 kMaxRecentDocuments = 20;

// One row of a menu table; a null label is a separator.
struct MenuRow
{
	const char* label;
	uint32 command;
	// Zero for an item without a shortcut key.
	char shortcut;
	uint32 modifiers;
	// 'A' sends the command to the application; other letters, 'W' in these tables, send it to the
	// window.
	char target;
	// The starting state; EnableMenuItem can change it later.
	bool enabled;
};

struct DelayRow
{
	const char* label;
	float seconds;
};

const MenuRow kFileRowsAfterOpen[] = {
        {"Close", MSG_CLOSE, 'W', 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Page Setup\u2026", MSG_PAGE_SETUP, 0, 0, 'W', true},
        {"Print\u2026", MSG_PREPARE_PRINT, 0, 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"About Vistel\u2026", B_ABOUT_REQUESTED, 0, 0, 'A', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Quit", B_QUIT_REQUESTED, 'Q', 0, 'A', true},
};

// Cut, Copy and Clear start disabled until a MSG_SELECTION message reports a selection, and Paste
// until MSG_CLIPBOARD_CHANGED reports data.
const MenuRow kEditRows[] = {
        {"Undo", B_UNDO, 'Z', 0, 'W', false},   {nullptr, 0, 0, 0, 0, false},
        {"Cut", B_CUT, 'X', 0, 'W', false},     {"Copy", B_COPY, 'C', 0, 'W', false},
        {"Paste", B_PASTE, 'V', 0, 'W', false}, {"Clear", MSG_CLEAR_SELECT, 0, 0, 'W', false},
        {nullptr, 0, 0, 0, 0, false},           {"Select All", MSG_SELECT_ALL, 'A', 0, 'W', true},
};

// A plain arrow moves by one page, and Shift makes it jump to the end. UpdateStatus disables all
// four rows while the image has a single page.
const MenuRow kBrowsePageRows[] = {
        {"First Page", MSG_PAGE_FIRST, B_LEFT_ARROW, B_SHIFT_KEY, 'W', true},
        {"Last Page", MSG_PAGE_LAST, B_RIGHT_ARROW, B_SHIFT_KEY, 'W', true},
        {"Next Page", MSG_PAGE_NEXT, B_RIGHT_ARROW, 0, 'W', true},
        {"Previous Page", MSG_PAGE_PREV, B_LEFT_ARROW, 0, 'W', true},
};

const MenuRow kBrowseFileRows[] = {
        {nullptr, 0, 0, 0, 0, false},
        {"Next File", MSG_FILE_NEXT, B_DOWN_ARROW, 0, 'W', true},
        {"Previous File", MSG_FILE_PREV, B_UP_ARROW, 0, 'W', true},
};

// Turning by -90 degrees is sent as a turn by 270, so the view's Rotate gets no negative angle
// from here.
const MenuRow kImageRows[] = {
        {"Dither Image", MSG_DITHER_IMAGE, 0, 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Rotate +90\u00b0", MSG_ROTATE_90, ']', 0, 'W', true},
        {"Rotate -90\u00b0", MSG_ROTATE_270, '[', 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Mirror Vertical", MSG_MIRROR_VERTICAL, 0, 0, 'W', true},
        {"Mirror Horizontal", MSG_MIRROR_HORIZONTAL, 0, 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Invert", MSG_INVERT, 0, 0, 'W', true},
};

const MenuRow kViewZoomRows[] = {
        {nullptr, 0, 0, 0, 0, false},
        {"Original Size", MSG_ORIGINAL_SIZE, 0, 0, 'W', true},
        {"Zoom In", MSG_ZOOM_IN, '+', 0, 'W', true},
        {"Zoom Out", MSG_ZOOM_OUT, '-', 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Scale Bilinear", MSG_SCALE_BILINEAR, 0, 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Shrink to Window", MSG_SHRINK_TO_WINDOW, 0, 0, 'W', true},
        {"Zoom to Window", MSG_ZOOM_TO_WINDOW, 0, 0, 'W', true},
        {nullptr, 0, 0, 0, 0, false},
        {"Full Screen", MSG_FULL_SCREEN, B_ENTER, 0, 'W', true},
        {"Show Caption in Full Screen Mode", MSG_SHOW_CAPTION, 0, 0, 'W', true},
};

// Whole seconds are exact as floats, which the == comparisons in AddDelayItem and
// SetSlideShowDelay rely on.
const DelayRow kDelayRows[] = {
        {"Three Seconds", 3.0f}, {"Four Seconds", 4.0f},  {"Five Seconds", 5.0f},
        {"Six Seconds", 6.0f},   {"Seven Seconds", 7.0f}, {"Eight Seconds", 8.0f},
        {"Nine Seconds", 9.0f},  {"Ten Seconds", 10.0f},  {"Twenty Seconds", 20.0f},
};

} // namespace

// The item takes over the new message, and the menu takes over the item; the returned pointer is
// for further setup, such as the mark BuildViewMenu sets on Slide Show.
BMenuItem* VistelWindow::AddItemMenu(BMenu* menu, const char* label, uint32 command, char shortcut,
                                     uint32 modifiers, char target, bool enabled)
{
	BMenuItem* item = new BMenuItem(label, new BMessage(command), shortcut, modifiers);
	if (target == 'A')
		item->SetTarget(be_app);
	else
		item->SetTarget(this);
	item->SetEnabled(enabled);
	menu->AddItem(item);
	return item;
}

BMenuItem* VistelWindow::AddDelayItem(BMenu* menu, const char* label, float delay)
{
	BMessage* message = new BMessage(MSG_SLIDE_SHOW_DELAY);
	message->AddFloat("value", delay);
	BMenuItem* item = new BMenuItem(label, message, 0, 0);
	item->SetTarget(this);
	// The view's value is in tenths of a second: 30 gives 3.0 and marks "Three Seconds", while 35
	// gives 3.5 and marks none of the rows.
	if (float(fImageView->SlideShowDelay() / 10.0) == delay)
		item->SetMarked(true);
	menu->AddItem(item);
	return item;
}

namespace {

// Taking the array by reference lets the compiler work out N, so a table can grow without a count
// to update.
template <size_t N> void AddRows(VistelWindow* window, BMenu* menu, const MenuRow (&rows)[N])
{
	for (const MenuRow& row : rows) {
		if (row.label == nullptr)
			menu->AddSeparatorItem();
		else
			window->AddItemMenu(menu, row.label, row.command, row.shortcut, row.modifiers,
			                    row.target, row.enabled);
	}
}

} // namespace

void VistelWindow::LoadMenus(BMenuBar* bar)
{
	BMenu* file = new BMenu("File", B_ITEMS_IN_COLUMN);
	fOpenMenu = new BMenu("Open", B_ITEMS_IN_COLUMN);
	// A submenu item with a message of its own: choosing "Open" itself sends MSG_FILE_OPEN to the
	// application, while its submenu offers the recent documents.
	BMenuItem* open = new BMenuItem(fOpenMenu, nullptr);
	open->SetTrigger('O');
	open->SetMessage(new BMessage(MSG_FILE_OPEN));
	open->SetTarget(be_app);
	open->SetShortcut('O', 0);
	file->AddItem(open);
	file->AddSeparatorItem();
	BMenu* saveAs = new BMenu("Save As\u2026", B_ITEMS_IN_COLUMN);
	// The translation kit adds an item for each format that can be written from a bitmap. Choosing
	// one sends B_TRANSLATION_MENU, whose translator and type SaveAs reads.
	BTranslationUtils::AddTranslationItems(saveAs, B_TRANSLATOR_BITMAP);
	file->AddItem(saveAs);
	AddRows(this, file, kFileRowsAfterOpen);
	bar->AddItem(file);

	BMenu* edit = new BMenu("Edit", B_ITEMS_IN_COLUMN);
	AddRows(this, edit, kEditRows);
	bar->AddItem(edit);

	fBrowseMenu = new BMenu("Browse", B_ITEMS_IN_COLUMN);
	AddRows(this, fBrowseMenu, kBrowsePageRows);
	// Stays empty here; UpdatePageList fills it once the page count is known.
	fGoToPageMenu = new BMenu("Go To Page", B_ITEMS_IN_COLUMN);
	fBrowseMenu->AddItem(fGoToPageMenu);
	AddRows(this, fBrowseMenu, kBrowseFileRows);
	bar->AddItem(fBrowseMenu);

	BMenu* image = new BMenu("Image", B_ITEMS_IN_COLUMN);
	AddRows(this, image, kImageRows);
	bar->AddItem(image);

	// Must come after fOpenMenu is created, since it refills that menu.
	UpdateRecentDocumentsMenu();
}

void VistelWindow::BuildViewMenu(BMenu* menu)
{
	AddItemMenu(menu, "Slide Show", MSG_SLIDE_SHOW, 0, 0, 'W', true)
	        ->SetMarked(fImageView->SlideShow());
	BMenu* delay = new BMenu("Slide Delay", B_ITEMS_IN_COLUMN);
	// The first submenu built is kept for SetSlideShowDelay. The menu bar's View menu must
	// therefore be built before a pop-up, whose items do not outlive it.
	if (fDelayMenu == nullptr)
		fDelayMenu = delay;
	// Radio mode unmarks the old delay when another is marked, so SetSlideShowDelay has to mark
	// just the new one.
	delay->SetRadioMode(true);
	for (const DelayRow& row : kDelayRows)
		AddDelayItem(delay, row.label, row.seconds);
	menu->AddItem(delay);
	AddRows(this, menu, kViewZoomRows);

	MarkMenuItem(menu, MSG_SCALE_BILINEAR, fImageView->GetScaleBilinear());
	MarkMenuItem(menu, MSG_SHRINK_TO_WINDOW, fImageView->GetShrinkToBounds());
	MarkMenuItem(menu, MSG_ZOOM_TO_WINDOW, fImageView->GetZoomToBounds());
	MarkMenuItem(menu, MSG_FULL_SCREEN, fFullScreen);
	MarkMenuItem(menu, MSG_SHOW_CAPTION, fFullScreenCaption);
	// While the image is fitted to the window its size is not the user's to choose. With shrinking
	// on and zooming off this is false, and the three manual zoom items are disabled.
	bool zoomItems = !fImageView->GetShrinkToBounds() && !fImageView->GetZoomToBounds();
	EnableMenuItem(menu, MSG_ORIGINAL_SIZE, zoomItems);
	EnableMenuItem(menu, MSG_ZOOM_IN, zoomItems);
	EnableMenuItem(menu, MSG_ZOOM_OUT, zoomItems);
}

// FindItem also searches submenus, so passing the whole menu bar works. A command the menu lacks
// is ignored.
void VistelWindow::MarkMenuItem(BMenu* menu, uint32 command, bool marked)
{
	BMenuItem* item = menu->FindItem(command);
	if (item != nullptr && item->IsMarked() != marked)
		item->SetMarked(marked);
}

void VistelWindow::EnableMenuItem(BMenu* menu, uint32 command, bool enabled)
{
	BMenuItem* item = menu->FindItem(command);
	if (item != nullptr && item->IsEnabled() != enabled)
		item->SetEnabled(enabled);
}

// Works on the menu bar even when the command came from the pop-up menu, whose marks are set
// afresh when it is built.
bool VistelWindow::ToggleMenuItem(uint32 command)
{
	BMenuItem* item = fBar->FindItem(command);
	if (item == nullptr)
		return false;
	item->SetMarked(!item->IsMarked());
	return item->IsMarked();
}

void VistelWindow::UpdateRecentDocumentsMenu()
{
	// Deletes the old items as well as removing them, so the method can run again whenever the
	// list changes.
	fOpenMenu->RemoveItems(0, fOpenMenu->CountItems(), true);
	BMessage documents;
	be_roster->GetRecentDocuments(&documents, kMaxRecentDocuments, nullptr, kAppSignature);
	entry_ref ref;
	// The loop ends at the first index without a ref; an entry whose name can't be read is
	// skipped, and the rest still get items.
	for (int32 i = 0; documents.FindRef("refs", i, &ref) == B_OK; i++) {
		// Without traversal, a symbolic link is listed under its own name.
		BEntry entry(&ref, false);
		char name[B_FILE_NAME_LENGTH];
		if (entry.GetName(name) != B_OK)
			continue;
		// The same message the application gets for files opened from the desktop, so a recent
		// document takes the same path.
		BMessage* message = new BMessage(B_REFS_RECEIVED);
		message->AddRef("refs", &ref);
		BMenuItem* item = new BMenuItem(name, message, 0, 0);
		item->SetTarget(be_app);
		fOpenMenu->AddItem(item);
	}
}
