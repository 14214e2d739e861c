// The file panel's window: laying out its controls, moving between folders,
// and confirming a choice (refs in open mode, folder and name in save mode,
// after asking before a file is replaced).
#include "PanelWindow.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "Alert.h"
#include "AppDefs.h"
#include "Application.h"
#include "Button.h"
#include "EntryListView.h"
#include "FindDirectory.h"
#include "Invoker.h"
#include "Path.h"
#include "ScrollBar.h"
#include "TextControl.h"

namespace Tracker {

namespace {

// Keeps one current folder and its rows, and turns a confirmed choice into a message for the
// target. SetDirectory and Refresh read a folder into fEntries, and the selection and the list
// view work on those same rows by pointer, so row indexes hold only until the rows are replaced.
// Buttons and fields post messages that MessageReceived dispatches, while the list calls in
// directly. Replacing an existing entry takes two steps: AskReplace opens an alert and returns,
// and the answer arrives later as kMsgReplaceAnswer.
std::string HomeFolder()
{
	BPath path;
	return find_directory(B_USER_DIRECTORY, &path) == B_OK ? path.Path() : "/";
}

// A text field whose Enter sends its own message only, so that confirming
// a typed path does not also press the panel's default button.
class EnterField : public BTextControl
{
public:
	using BTextControl::BTextControl;

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && bytes[0] == B_ENTER) {
			Invoke();
			return;
		}
		BTextControl::KeyDown(bytes, numBytes);
	}
};

// A name the save panel can create in its folder: one entry, no path.
bool IsPlainName(const std::string& name)
{
	// The length is counted in bytes, not characters, and must stay below B_FILE_NAME_LENGTH,
	// which leaves room for the terminating null.
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
	       name.size() < B_FILE_NAME_LENGTH;
}

} // namespace

// Takes ownership of message and filter. Zero nodeFlavors means files only, and multiple selection
// is ignored in save mode, where a single name is the result.
PanelWindow::PanelWindow(file_panel_mode mode, const BMessenger* target, uint32 nodeFlavors,
                         bool multipleSelection, BMessage* message, BRefFilter* filter, bool modal,
                         bool hideWhenDone)
    : BWindow(BRect(120, 100, 679, 499), mode == B_OPEN_PANEL ? "Open" : "Save", B_TITLED_WINDOW,
              B_NOT_ZOOMABLE | B_CLOSE_ON_ESCAPE),
      fMode(mode), fNodeFlavors(nodeFlavors == 0 ? uint32(B_FILE_NODE) : nodeFlavors),
      fMessage(message), fFilter(filter), fHideWhenDone(hideWhenDone), fSelection(&fEntries)
{
	if (target != nullptr)
		SetTarget(*target);
	fSelection.SetMultiple(multipleSelection && mode == B_OPEN_PANEL);
	if (modal)
		SetFeel(B_MODAL_APP_WINDOW_FEEL);
	SetSizeLimits(380, 100000, 260, 100000);
	// Must come before the path is set below, because it creates fPath.
	BuildViews();
	// The folder is read when the panel shows (BFilePanel::Show refreshes
	// it): an application's panel made at start reads nothing until then.
	if (!Folder(HomeFolder(), &fDirectory))
		Folder("/", &fDirectory);
	fPath->SetText(fDirectory.c_str());
}

PanelWindow::~PanelWindow() = default;

void PanelWindow::BuildViews()
{
	BView* background = new BView(Bounds(), "background", B_FOLLOW_ALL, B_WILL_DRAW);
	background->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	AddChild(background);
	BRect bounds = Bounds();
	background->AddChild(new BButton(BRect(8, 8, 58, 30), "up", "Up", new BMessage(kMsgGoUp)));
	background->AddChild(
	        new BButton(BRect(64, 8, 124, 30), "home", "Home", new BMessage(kMsgGoHome)));
	fPath = new EnterField(BRect(132, 8, bounds.right - 8, 30), "path", nullptr, "",
	                       new BMessage(kMsgPathEntered), B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	background->AddChild(fPath);

	// Save mode needs room below the list for the name field and the buttons, open mode for the
	// buttons alone: with the starting bottom of 399 the list ends at 319 or 353.
	float listBottom = bounds.bottom - (fMode == B_SAVE_PANEL ? 80 : 46);
	float listRight = bounds.right - 8 - B_V_SCROLL_BAR_WIDTH;
	background->AddChild(new ColumnHeadView(BRect(8, 38, listRight, 56)));
	fList = new EntryListView(BRect(8, 57, listRight, listBottom), this, &fEntries, &fSelection);
	background->AddChild(fList);
	fScrollBar =
	        new BScrollBar(BRect(listRight + 1, 38, listRight + B_V_SCROLL_BAR_WIDTH, listBottom),
	                       "scroll", fList, 0, 0, B_VERTICAL);
	fScrollBar->SetResizingMode(B_FOLLOW_RIGHT | B_FOLLOW_TOP_BOTTOM);
	background->AddChild(fScrollBar);

	// fName stays null in open mode, and other methods test it to tell the modes apart.
	if (fMode == B_SAVE_PANEL) {
		fName = new EnterField(BRect(8, bounds.bottom - 70, bounds.right - 8, bounds.bottom - 48),
		                       "name", "Name:", "", new BMessage(kMsgConfirm),
		                       B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		background->AddChild(fName);
	}
	BRect button(bounds.right - 96, bounds.bottom - 34, bounds.right - 8, bounds.bottom - 10);
	fDefault = new BButton(button, "default", fMode == B_OPEN_PANEL ? "Open" : "Save",
	                       new BMessage(kMsgConfirm), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	background->AddChild(fDefault);
	// The button is 88 wide, so moving it by 96 leaves a gap of 8: 463 to 551 becomes 367 to 455.
	button.OffsetBy(-96, 0);
	fCancel = new BButton(button, "cancel", "Cancel", new BMessage(kMsgCancel),
	                      B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	background->AddChild(fCancel);
	SetDefaultButton(fDefault);
	if (fName != nullptr)
		fName->MakeFocus(true);
	else
		fList->MakeFocus(true);
}

void PanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMsgConfirm:
		Confirm();
		break;
	case kMsgCancel:
		Close();
		break;
	case kMsgGoUp:
		GoUp();
		break;
	case kMsgGoHome:
		SetDirectory(HomeFolder());
		break;
	case kMsgPathEntered:
		PathEntered();
		break;
	case kMsgReplaceAnswer: {
		// Cleared whatever the answer, or Confirm would ignore the panel's button from then on.
		// Button 1 is Replace, by the label order in AskReplace; a missing index counts as Cancel.
		// An answer that comes after the panel was closed saves nothing.
		fAsking = false;
		int32 which = 0;
		const char* name = nullptr;
		if (message->FindInt32("which", &which) == B_OK && which == 1 &&
		    message->FindString("name", &name) == B_OK && !IsHidden())
			SendSave(name);
		break;
	}
	default:
		BWindow::MessageReceived(message);
	}
}

bool PanelWindow::QuitRequested()
{
	// The close box and Escape (on this window's own thread) only close the
	// panel; the application quitting is let through.
	if (find_thread(nullptr) == Thread()) {
		Close();
		// Refusing to quit keeps the window and its thread, so the panel can be shown again.
		return false;
	}
	return true;
}

void PanelWindow::Close()
{
	// A second call while hidden does nothing, so the target gets one B_CANCEL for each closing.
	if (IsHidden())
		return;
	Hide();
	Target().SendMessage(B_CANCEL);
}

void PanelWindow::SetTarget(const BMessenger& target)
{
	fTarget = target;
	fHasTarget = target.IsValid();
}

BMessenger PanelWindow::Target() const
{
	// A target that has gone stays the target: its messages fail rather
	// than reach the application instead.
	return fHasTarget ? fTarget : be_app_messenger;
}

void PanelWindow::SetMessage(BMessage* message)
{
	// The previous message is deleted. With null, SendRefs and SendSave fall back to their
	// standard message codes.
	fMessage.reset(message);
}

void PanelWindow::SetFilter(BRefFilter* filter)
{
	// The old filter is deleted here, and the new one must be in place before Refresh, which
	// passes it to ListFolder.
	fFilter.reset(filter);
	Refresh();
}

void PanelWindow::SetSaveText(const char* text)
{
	if (fName == nullptr)
		return;
	fName->SetText(text != nullptr ? text : "");
}

void PanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
	BButton* target = button == B_CANCEL_BUTTON ? fCancel : fDefault;
	target->SetLabel(label != nullptr ? label : "");
}

// The normalized path of the folder at path, if there is one.
bool PanelWindow::Folder(const std::string& path, std::string* folder)
{
	// Links are resolved both in the path and in the entry, so a link to a folder is accepted. The
	// result is written only on success, leaving the caller's string as it was on failure.
	BPath normalized;
	if (normalized.SetTo(path.c_str(), nullptr, true) != B_OK)
		return false;
	BEntry entry(normalized.Path(), true);
	if (!entry.IsDirectory())
		return false;
	*folder = normalized.Path();
	return true;
}

bool PanelWindow::SetDirectory(const std::string& path)
{
	// The folder is read into local variables first, so a failure leaves the path, rows and
	// selection untouched. Reload runs last because it fits the scroll bar to the new rows.
	std::string folder;
	if (!Folder(path, &folder))
		return false;
	std::vector<PanelEntry> entries;
	if (ListFolder(folder, fFilter.get(), &entries) != B_OK)
		return false;
	fDirectory = folder;
	ShowDirectory(std::move(entries));
	fSelection.Reset();
	fList->Reload();
	return true;
}

void PanelWindow::ShowDirectory(std::vector<PanelEntry>&& entries)
{
	fEntries = std::move(entries);
	fPath->SetText(fDirectory.c_str());
}

void PanelWindow::Refresh()
{
	std::vector<PanelEntry> entries;
	if (ListFolder(fDirectory, fFilter.get(), &entries) != B_OK) {
		// The folder went away: show the nearest one that is still there.
		BPath path(fDirectory.c_str());
		BPath parent;
		// If /a/b/c is gone, this tries /a/b, then /a, then /, and stops at the first that can be
		// listed. GetParent fails at the root, which ends the loop.
		while (path.GetParent(&parent) == B_OK) {
			if (SetDirectory(parent.Path()))
				return;
			path = parent;
		}
		SetDirectory(HomeFolder());
		return;
	}
	// The selection is carried over by name, since an added or removed entry shifts the indexes.
	std::set<std::string> selected;
	for (const PanelEntry& entry : fEntries) {
		if (entry.selected)
			selected.insert(entry.name);
	}
	int32 cursor = fSelection.Cursor();
	std::string cursorName =
	        cursor >= 0 && cursor < int32(fEntries.size()) ? fEntries[cursor].name : std::string();
	ShowDirectory(std::move(entries));
	// Restoring the cursor with SelectOnly also changes which rows are selected, so the saved
	// flags must be written after it. A cursor row that had been toggled off thus ends up
	// unselected again.
	fSelection.Reset();
	for (int32 i = 0; i < int32(fEntries.size()); i++) {
		if (fEntries[i].name == cursorName)
			fSelection.SelectOnly(i);
	}
	for (PanelEntry& entry : fEntries)
		entry.selected = selected.count(entry.name) > 0;
	fList->Invalidate();
	fList->FrameResized(fList->Bounds().Width(), fList->Bounds().Height());
}

void PanelWindow::GoUp()
{
	if (fDirectory == "/")
		return;
	// Taken before SetDirectory overwrites fDirectory: /home/me gives the child "me" to look for
	// in /home.
	std::string child = fDirectory.substr(fDirectory.rfind('/') + 1);
	BPath parent;
	if (BPath(fDirectory.c_str()).GetParent(&parent) != B_OK || !SetDirectory(parent.Path()))
		return;
	// Coming back up lands on the folder one came from.
	for (int32 i = 0; i < int32(fEntries.size()); i++) {
		if (fEntries[i].name == child) {
			fSelection.SelectOnly(i);
			fList->ShowCursor();
			fList->Invalidate();
			break;
		}
	}
}

void PanelWindow::StartPath(const char* start)
{
	fPath->MakeFocus(true);
	fPath->SetText(start);
}

std::vector<entry_ref> PanelWindow::SelectedRefs() const
{
	// Lists the selected rows in display order without asking Choosable, so it can hold refs that
	// ConfirmOpen would leave out.
	std::vector<entry_ref> refs;
	for (const PanelEntry& entry : fEntries) {
		if (entry.selected)
			refs.push_back(entry.ref);
	}
	return refs;
}

void PanelWindow::SelectionChanged()
{
	// In save mode a chosen file's name is offered as the name to save under.
	if (fName == nullptr)
		return;
	// A selected folder, or several rows, leaves the name already typed alone.
	std::vector<int32> selected = fSelection.Selected();
	if (selected.size() == 1 && !fEntries[selected[0]].isDirectory)
		fName->SetText(fEntries[selected[0]].name.c_str());
}

void PanelWindow::EntryInvoked(int32 index)
{
	if (index < 0 || index >= int32(fEntries.size()))
		return;
	// This refers into fEntries, which SetDirectory replaces, so the entry must not be used after
	// that call.
	const PanelEntry& entry = fEntries[index];
	if (entry.isDirectory) {
		SetDirectory(fDirectory + "/" + entry.name);
		return;
	}
	if (fMode == B_SAVE_PANEL) {
		fName->SetText(entry.name.c_str());
		ConfirmSave();
		return;
	}
	ConfirmOpen();
}

void PanelWindow::ListInvoked()
{
	std::vector<int32> selected = fSelection.Selected();
	// A single row goes through EntryInvoked, so a folder is entered even when the panel could
	// choose it; the default button would send it instead.
	if (selected.size() == 1)
		EntryInvoked(selected[0]);
	else if (!selected.empty())
		Confirm();
}

void PanelWindow::Confirm()
{
	// While a replace question is open, confirming again would put up a second alert.
	if (IsHidden() || fAsking)
		return;
	if (fMode == B_OPEN_PANEL)
		ConfirmOpen();
	else
		ConfirmSave();
}

bool PanelWindow::Choosable(const PanelEntry& entry) const
{
	// A link passes either as a link or as what it leads to. With B_FILE_NODE alone, a link to a
	// folder is refused because isDirectory is set; adding B_SYMLINK_NODE accepts it.
	if (entry.isSymLink && (fNodeFlavors & B_SYMLINK_NODE) != 0)
		return true;
	return (fNodeFlavors & (entry.isDirectory ? B_DIRECTORY_NODE : B_FILE_NODE)) != 0;
}

void PanelWindow::ConfirmOpen()
{
	std::vector<int32> selected = fSelection.Selected();
	// A lone folder that cannot be the answer is entered instead, so the Open button also
	// navigates.
	if (selected.size() == 1 && fEntries[selected[0]].isDirectory &&
	    !Choosable(fEntries[selected[0]])) {
		SetDirectory(fDirectory + "/" + fEntries[selected[0]].name);
		return;
	}
	std::vector<entry_ref> refs;
	// Rows of the wrong kind are dropped silently: two files and a folder selected in a files-only
	// panel send two refs. If nothing remains, no message goes out and the panel stays.
	for (int32 index : selected) {
		if (Choosable(fEntries[index]))
			refs.push_back(fEntries[index].ref);
	}
	// A panel for folders chooses the folder shown when nothing is selected.
	entry_ref folder;
	if (selected.empty() && (fNodeFlavors & B_DIRECTORY_NODE) != 0 &&
	    BEntry(fDirectory.c_str()).GetRef(&folder) == B_OK)
		refs.push_back(folder);
	if (!refs.empty())
		SendRefs(refs);
}

void PanelWindow::ConfirmSave()
{
	std::string name = fName->Text();
	if (!IsPlainName(name))
		return;
	// This lookup follows links, so a link to a folder counts as a folder. The later one looks at
	// the name itself, so a link whose target is gone still brings up the question.
	BEntry existing((fDirectory + "/" + name).c_str(), true);
	if (existing.IsDirectory()) {
		// A folder's name goes into that folder, as a double click would.
		if (SetDirectory(fDirectory + "/" + name))
			fName->SetText("");
		return;
	}
	BEntry entry((fDirectory + "/" + name).c_str());
	if (entry.Exists())
		AskReplace(name);
	else
		SendSave(name);
}

void PanelWindow::AskReplace(const std::string& name)
{
	std::string text = "A file named \"" + name + "\" already exists. Do you want to replace it?";
	BAlert* alert = new BAlert("Replace", text.c_str(), "Cancel", "Replace", nullptr,
	                           B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	BMessage* answer = new BMessage(kMsgReplaceAnswer);
	// The name travels with the question, because the field may hold another one by the time the
	// answer comes.
	answer->AddString("name", name.c_str());
	fAsking = true;
	// Go with an invoker returns at once, so this window's thread keeps handling messages while
	// the alert is open.
	alert->Go(new BInvoker(answer, BMessenger(this)));
}

void PanelWindow::PathEntered()
{
	std::string typed = fPath->Text();
	if (typed.empty())
		return;
	// With the home folder /home/me, "~/src" becomes /home/me/src. "~x" has no slash after the
	// tilde and is taken as a name in the current folder.
	if (typed[0] == '~' && (typed.size() == 1 || typed[1] == '/'))
		typed = HomeFolder() + typed.substr(1);
	else if (typed[0] != '/')
		typed = fDirectory + "/" + typed;
	if (SetDirectory(typed))
		return;
	BEntry entry(typed.c_str(), true);
	BPath path(typed.c_str(), nullptr, true);
	BPath parent;
	// The last part need not exist: save mode takes it as the new name, while open mode confirms
	// only an existing entry.
	if (path.InitCheck() == B_OK && path.GetParent(&parent) == B_OK &&
	    SetDirectory(parent.Path())) {
		// A file's path opens its folder with the file selected (open mode)
		// or named (save mode).
		std::string leaf = path.Leaf();
		for (int32 i = 0; i < int32(fEntries.size()); i++) {
			if (fEntries[i].name == leaf)
				fSelection.SelectOnly(i);
		}
		fList->ShowCursor();
		fList->Invalidate();
		if (fName != nullptr)
			fName->SetText(leaf.c_str());
		else if (entry.Exists())
			ConfirmOpen();
		return;
	}
	// Nowhere to go: the field shows where the panel still is.
	fPath->SetText(fDirectory.c_str());
}

void PanelWindow::SendRefs(const std::vector<entry_ref>& refs)
{
	// A copy is filled in, so the refs of one choice do not pile up in fMessage for the next.
	BMessage message(fMessage != nullptr ? *fMessage : BMessage(B_REFS_RECEIVED));
	for (const entry_ref& ref : refs)
		message.AddRef("refs", &ref);
	Target().SendMessage(&message);
	Done();
}

void PanelWindow::SendSave(const std::string& name)
{
	entry_ref directory;
	if (BEntry(fDirectory.c_str()).GetRef(&directory) != B_OK)
		return;
	BMessage message(fMessage != nullptr ? *fMessage : BMessage(B_SAVE_REQUESTED));
	// Adding appends to a field, so values already in the application's message would be found
	// ahead of the panel's own.
	message.RemoveName("directory");
	message.RemoveName("name");
	message.AddRef("directory", &directory);
	message.AddString("name", name.c_str());
	Target().SendMessage(&message);
	Done();
}

void PanelWindow::Done()
{
	// Runs after the choice was sent, so the target hears of the choice before the B_CANCEL from
	// Close.
	if (fHideWhenDone)
		Close();
}

} // namespace Tracker
