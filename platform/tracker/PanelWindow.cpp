// The file panel's window: listing a folder, choosing entries, confirming.
#include "PanelWindow.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "AppDefs.h"
#include "Application.h"
#include "Button.h"
#include "Directory.h"
#include "Path.h"
#include "ScrollBar.h"
#include "TextControl.h"
#include "View.h"

namespace Tracker {

namespace {

constexpr float kRowHeight = 16;
constexpr uint32 kConfirm = 'fpOK';
constexpr uint32 kCancelPressed = 'fpCN';

std::string HomeFolder()
{
	const char* home = getenv("HOME");
	return home != nullptr && home[0] == '/' ? home : "/";
}

} // namespace

// The folder's entries as rows: a click selects, a double click (or Enter)
// opens. Lives on the panel window's thread; borrows the window's entries.
class EntryListView : public BView
{
public:
	EntryListView(BRect frame, PanelWindow* panel, std::vector<PanelEntry>* entries)
		: BView(frame, "entries", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
		  fPanel(panel),
		  fEntries(entries)
	{
		SetViewUIColor(B_DOCUMENT_BACKGROUND_COLOR);
	}

	void Draw(BRect updateRect) override
	{
		int32 first = std::max<int32>(0, int32(updateRect.top / kRowHeight));
		int32 last = std::min<int32>(int32(fEntries->size()) - 1, int32(updateRect.bottom / kRowHeight));
		for (int32 i = first; i <= last; i++) {
			const PanelEntry& entry = (*fEntries)[i];
			BRect row(Bounds().left, i * kRowHeight, Bounds().right, (i + 1) * kRowHeight - 1);
			if (entry.selected) {
				SetHighUIColor(B_MENU_SELECTED_BACKGROUND_COLOR);
				FillRect(row);
			}
			SetHighUIColor(B_DOCUMENT_TEXT_COLOR);
			std::string label = entry.isDirectory ? entry.name + "/" : entry.name;
			DrawString(label.c_str(), BPoint(4, row.top + 12));
		}
	}

	void MouseDown(BPoint where) override
	{
		MakeFocus(true);
		int32 index = int32(where.y / kRowHeight);
		if (index < 0 || index >= int32(fEntries->size()))
			return;
		int32 clicks = 1;
		if (Window()->CurrentMessage() != nullptr)
			Window()->CurrentMessage()->FindInt32("clicks", &clicks);
		bool extend = fPanel->MultipleSelection()
				&& (modifiers() & (B_SHIFT_KEY | B_COMMAND_KEY)) != 0;
		Select(index, extend);
		if (clicks >= 2)
			fPanel->EntryInvoked(index);
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		int32 current = Current();
		switch (bytes[0]) {
		case B_UP_ARROW:
			Select(std::max<int32>(0, current - 1), false);
			break;
		case B_DOWN_ARROW:
			Select(std::min<int32>(int32(fEntries->size()) - 1, current + 1), false);
			break;
		case B_ENTER:
			if (current >= 0)
				fPanel->EntryInvoked(current);
			break;
		default:
			BView::KeyDown(bytes, numBytes);
		}
	}

	void FrameResized(float, float) override { UpdateScrollBar(); }

	void UpdateScrollBar()
	{
		BScrollBar* bar = ScrollBar(B_VERTICAL);
		if (bar == nullptr)
			return;
		float content = fEntries->size() * kRowHeight;
		float visible = Bounds().Height() + 1;
		bar->SetRange(0, std::max(0.0f, content - visible));
		bar->SetProportion(content > 0 ? std::min(1.0f, visible / content) : 1.0f);
		bar->SetSteps(kRowHeight, std::max(kRowHeight, visible - kRowHeight));
	}

private:
	int32 Current() const
	{
		for (size_t i = 0; i < fEntries->size(); i++) {
			if ((*fEntries)[i].selected)
				return int32(i);
		}
		return -1;
	}

	void Select(int32 index, bool extend)
	{
		if (index < 0 || index >= int32(fEntries->size()))
			return;
		if (extend) {
			(*fEntries)[index].selected = !(*fEntries)[index].selected;
		} else {
			for (PanelEntry& entry : *fEntries)
				entry.selected = false;
			(*fEntries)[index].selected = true;
		}
		Invalidate();
	}

	PanelWindow* fPanel;
	std::vector<PanelEntry>* fEntries;
};

PanelWindow::PanelWindow(file_panel_mode mode, const BMessenger& target, uint32 nodeFlavors,
		bool multipleSelection, BMessage* message, BRefFilter* filter, bool hideWhenDone)
	: BWindow(BRect(100, 100, 519, 419), mode == B_OPEN_PANEL ? "Open" : "Save",
			  B_TITLED_WINDOW, B_NOT_ZOOMABLE),
	  fMode(mode),
	  fTarget(target),
	  fNodeFlavors(nodeFlavors == 0 ? uint32(B_FILE_NODE) : nodeFlavors),
	  fMultipleSelection(multipleSelection && mode == B_OPEN_PANEL),
	  fMessage(message),
	  fFilter(filter),
	  fHideWhenDone(hideWhenDone)
{
	SetSizeLimits(300, 100000, 200, 100000);
	BuildViews();
	SetDirectory(HomeFolder());
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::BuildViews()
{
	BView* background = new BView(Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	AddChild(background);
	BRect bounds = Bounds();
	BRect listFrame(10, 10, bounds.right - 10 - B_V_SCROLL_BAR_WIDTH, bounds.bottom - 80);
	fList = new EntryListView(listFrame, this, &fEntries);
	background->AddChild(fList);
	fScrollBar = new BScrollBar(BRect(listFrame.right + 1, listFrame.top, listFrame.right
			+ B_V_SCROLL_BAR_WIDTH, listFrame.bottom), "scroll", fList, 0, 0, B_VERTICAL);
	background->AddChild(fScrollBar);
	fName = new BTextControl(BRect(10, bounds.bottom - 70, bounds.right - 10, bounds.bottom - 48),
			"name", "Name:", "", new BMessage(kConfirm), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	fName->SetDivider(50);
	background->AddChild(fName);
	BRect button(bounds.right - 90, bounds.bottom - 36, bounds.right - 10, bounds.bottom - 12);
	fDefault = new BButton(button, "default", fMode == B_OPEN_PANEL ? "Open" : "Save",
			new BMessage(kConfirm), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	background->AddChild(fDefault);
	button.OffsetBy(-90, 0);
	background->AddChild(new BButton(button, "cancel", "Cancel", new BMessage(kCancelPressed),
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM));
	fDefault->MakeDefault(true);
}

void PanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kConfirm:
		Confirm();
		break;
	case kCancelPressed:
		Close();
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

bool PanelWindow::QuitRequested()
{
	// The close box (on this window's own thread) only closes the panel;
	// the application quitting is let through.
	if (find_thread(nullptr) == Thread()) {
		Close();
		return false;
	}
	return true;
}

void PanelWindow::Close()
{
	if (IsHidden())
		return;
	Hide();
	Target().SendMessage(B_CANCEL);
}

BMessenger PanelWindow::Target() const
{
	return fTarget.IsValid() ? fTarget : be_app_messenger;
}

void PanelWindow::SetMessage(BMessage* message)
{
	fMessage.reset(message);
}

void PanelWindow::SetSaveText(const char* text)
{
	fName->SetText(text != nullptr ? text : "");
}

void PanelWindow::SetDirectory(const std::string& path)
{
	BPath normalized;
	if (normalized.SetTo(path.c_str(), nullptr, true) != B_OK)
		return;
	BEntry entry(normalized.Path(), true);
	if (!entry.IsDirectory())
		return;
	fDirectory = normalized.Path();
	Refresh();
}

bool PanelWindow::Accepts(const PanelEntry& entry) const
{
	if (fFilter == nullptr)
		return true;
	BEntry item(&entry.ref);
	struct stat st = {};
	item.GetStat(&st);
	return fFilter->Filter(&entry.ref, nullptr, &st, "");
}

void PanelWindow::Refresh()
{
	fEntries.clear();
	BDirectory directory(fDirectory.c_str());
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		PanelEntry item;
		char name[B_FILE_NAME_LENGTH];
		if (entry.GetName(name) != B_OK || entry.GetRef(&item.ref) != B_OK)
			continue;
		item.name = name;
		BEntry target(&item.ref, true);
		item.isDirectory = target.IsDirectory();
		if (item.name[0] != '.' && Accepts(item))
			fEntries.push_back(item);
	}
	std::sort(fEntries.begin(), fEntries.end(), [](const PanelEntry& a, const PanelEntry& b) {
		if (a.isDirectory != b.isDirectory)
			return a.isDirectory;
		return a.name < b.name;
	});
	if (fDirectory != "/") {
		PanelEntry parent;
		parent.name = "..";
		parent.isDirectory = true;
		BEntry up((fDirectory + "/..").c_str(), true);
		if (up.GetRef(&parent.ref) == B_OK)
			fEntries.insert(fEntries.begin(), parent);
	}
	fList->ScrollTo(0, 0);
	fList->UpdateScrollBar();
	fList->Invalidate();
	std::string title = std::string(fMode == B_OPEN_PANEL ? "Open: " : "Save: ") + fDirectory;
	SetTitle(title.c_str());
}

std::vector<entry_ref> PanelWindow::SelectedRefs() const
{
	std::vector<entry_ref> refs;
	for (const PanelEntry& entry : fEntries) {
		if (entry.selected && entry.name != "..")
			refs.push_back(entry.ref);
	}
	return refs;
}

void PanelWindow::EntryInvoked(int32 index)
{
	if (index < 0 || index >= int32(fEntries.size()))
		return;
	const PanelEntry& entry = fEntries[index];
	if (entry.isDirectory && (fNodeFlavors & B_DIRECTORY_NODE) == 0) {
		SetDirectory(fDirectory + "/" + entry.name);
		return;
	}
	if (fMode == B_OPEN_PANEL)
		SendRefs({entry.ref});
	else {
		fName->SetText(entry.name.c_str());
		ConfirmSave();
	}
}

void PanelWindow::Confirm()
{
	if (fMode == B_OPEN_PANEL)
		ConfirmOpen();
	else
		ConfirmSave();
}

void PanelWindow::ConfirmOpen()
{
	std::string typed = fName->Text();
	if (!typed.empty()) {
		std::string path = typed[0] == '/' ? typed : fDirectory + "/" + typed;
		BEntry entry(path.c_str(), true);
		entry_ref ref;
		if (!entry.Exists() || entry.GetRef(&ref) != B_OK)
			return;
		fName->SetText("");
		if (entry.IsDirectory() && (fNodeFlavors & B_DIRECTORY_NODE) == 0)
			SetDirectory(path);
		else
			SendRefs({ref});
		return;
	}
	std::vector<entry_ref> refs;
	for (const PanelEntry& entry : fEntries) {
		if (entry.selected)
			refs.push_back(entry.ref);
	}
	if (refs.size() == 1 && fEntries.size() > 0) {
		for (int32 i = 0; i < int32(fEntries.size()); i++) {
			if (fEntries[i].selected && fEntries[i].isDirectory
					&& (fNodeFlavors & B_DIRECTORY_NODE) == 0) {
				EntryInvoked(i);
				return;
			}
		}
	}
	if (!refs.empty())
		SendRefs(refs);
}

void PanelWindow::SendRefs(const std::vector<entry_ref>& refs)
{
	BMessage message(fMessage != nullptr ? *fMessage : BMessage(B_REFS_RECEIVED));
	for (const entry_ref& ref : refs)
		message.AddRef("refs", &ref);
	Target().SendMessage(&message);
	if (fHideWhenDone)
		Close();
}

void PanelWindow::ConfirmSave()
{
	std::string name = fName->Text();
	// A name is one entry of the listed folder: no separators, not "." or "..".
	if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
		return;
	entry_ref directory;
	BEntry folder(fDirectory.c_str(), true);
	if (folder.GetRef(&directory) != B_OK)
		return;
	BMessage message(fMessage != nullptr ? *fMessage : BMessage(B_SAVE_REQUESTED));
	message.AddRef("directory", &directory);
	message.AddString("name", name.c_str());
	Target().SendMessage(&message);
	if (fHideWhenDone)
		Close();
}

} // namespace Tracker
