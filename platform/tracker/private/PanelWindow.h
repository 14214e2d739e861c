// The window of a file panel: the folder's entries, a name field and the
// panel's two buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Entry.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "Window.h"

class BButton;
class BScrollBar;
class BTextControl;

namespace Tracker {

class EntryListView;

// One listed entry of the panel's folder.
struct PanelEntry
{
	std::string name;
	entry_ref ref;
	bool isDirectory = false;
	bool selected = false;
};

// The panel's window. Lives on its own thread once shown (before, on the
// thread that built it); the panel calls it locked. Owns its views, the
// panel's message and filter.
class PanelWindow : public BWindow
{
public:
	PanelWindow(file_panel_mode mode, const BMessenger& target, uint32 nodeFlavors,
			bool multipleSelection, BMessage* message, BRefFilter* filter, bool hideWhenDone);
	~PanelWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Hides the window and tells the target with B_CANCEL, when shown.
	void Close();
	void SetTarget(const BMessenger& target) { fTarget = target; }
	void SetMessage(BMessage* message);
	void SetDirectory(const std::string& path);
	const std::string& Directory() const { return fDirectory; }
	void SetSaveText(const char* text);
	void SetHideWhenDone(bool hide) { fHideWhenDone = hide; }
	bool HidesWhenDone() const { return fHideWhenDone; }
	void Refresh();

	std::vector<entry_ref> SelectedRefs() const;

	// The entry list's callbacks.
	void EntryInvoked(int32 index);
	bool MultipleSelection() const { return fMultipleSelection; }

private:
	void BuildViews();
	void Confirm();
	void ConfirmOpen();
	void ConfirmSave();
	void SendRefs(const std::vector<entry_ref>& refs);
	bool Accepts(const PanelEntry& entry) const;
	BMessenger Target() const;

	file_panel_mode fMode;
	BMessenger fTarget;
	uint32 fNodeFlavors;
	bool fMultipleSelection;
	std::unique_ptr<BMessage> fMessage;
	std::unique_ptr<BRefFilter> fFilter;
	bool fHideWhenDone;
	std::string fDirectory;
	std::vector<PanelEntry> fEntries;
	EntryListView* fList = nullptr;
	BScrollBar* fScrollBar = nullptr;
	BTextControl* fName = nullptr;
	BButton* fDefault = nullptr;
};

} // namespace Tracker
