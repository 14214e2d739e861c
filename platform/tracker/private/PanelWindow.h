// The window of a file panel: the folder's path with Up and Home, the list
// of its entries, in save mode a name field, and the panel's two buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Entry.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "PanelEntries.h"
#include "Window.h"

class BButton;
class BScrollBar;
class BTextControl;

namespace Tracker {

class EntryListView;

// Messages of the panel's own controls (also for tests that drive them).
enum : uint32
{
	kMsgConfirm = 'fpOK',
	kMsgCancel = 'fpCN',
	kMsgGoUp = 'fpUP',
	kMsgGoHome = 'fpHM',
	kMsgPathEntered = 'fpPA',
	kMsgReplaceAnswer = 'fpRP',
};

// The panel's window. Lives on its own thread once shown (before, on the
// thread that built it); BFilePanel calls it locked. Owns its views, the
// rows they show, the panel's message and filter.
class PanelWindow : public BWindow
{
public:
	PanelWindow(file_panel_mode mode, const BMessenger* target, uint32 nodeFlavors,
	            bool multipleSelection, BMessage* message, BRefFilter* filter, bool modal,
	            bool hideWhenDone);
	~PanelWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Hides the window and tells the target with B_CANCEL, when shown.
	void Close();
	// An invalid messenger means the application.
	void SetTarget(const BMessenger& target);
	BMessenger Target() const;
	void SetMessage(BMessage* message);
	// False (and the panel stays) when path is no folder that can be listed.
	static bool Folder(const std::string& path, std::string* folder);
	bool SetDirectory(const std::string& path);
	const std::string& Directory() const { return fDirectory; }
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
	bool HidesWhenDone() const { return fHideWhenDone; }
	void SetFilter(BRefFilter* filter);
	BRefFilter* Filter() const { return fFilter.get(); }
	// Lists the folder again, keeping the selected names selected.
	void Refresh();

	std::vector<entry_ref> SelectedRefs() const;
	const std::vector<PanelEntry>& Entries() const { return fEntries; }

	// The list's callbacks.
	void EntryInvoked(int32 index);
	void ListInvoked();
	void SelectionChanged();
	void GoUp();
	// Moves the focus to the path field, which then holds start alone.
	void StartPath(const char* start);

private:
	void BuildViews();
	void Confirm();
	void ConfirmOpen();
	void ConfirmSave();
	void PathEntered();
	void AskReplace(const std::string& name);
	void SendRefs(const std::vector<entry_ref>& refs);
	void SendSave(const std::string& name);
	void Done();
	bool Choosable(const PanelEntry& entry) const;
	void ShowDirectory(std::vector<PanelEntry>&& entries);

	file_panel_mode fMode;
	BMessenger fTarget;
	bool fHasTarget = false;
	uint32 fNodeFlavors;
	std::unique_ptr<BMessage> fMessage;
	std::unique_ptr<BRefFilter> fFilter;
	bool fHideWhenDone;
	bool fAsking = false; // a replace confirmation is open
	std::string fDirectory;
	std::vector<PanelEntry> fEntries;
	PanelSelection fSelection;
	EntryListView* fList = nullptr;
	BScrollBar* fScrollBar = nullptr;
	BTextControl* fPath = nullptr;
	BTextControl* fName = nullptr;
	BButton* fDefault = nullptr;
	BButton* fCancel = nullptr;
};

} // namespace Tracker
