// BFilePanel: the window in which the user picks files to open, or a folder
// and a name to save under.
#pragma once

#include "Entry.h"
#include "Messenger.h"
#include "StorageDefs.h"
#include "SupportDefs.h"

class BDirectory;
class BMessage;
class BNode;
class BWindow;
struct stat;

enum file_panel_mode
{
	B_OPEN_PANEL,
	B_SAVE_PANEL,
};

enum file_panel_button
{
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON,
};

// The node flavors (B_FILE_NODE, B_SYMLINK_NODE, B_DIRECTORY_NODE of
// StorageDefs.h) say which kinds of entry an open panel lets the user
// choose; 0 means files.

// Decides which entries a panel lists (hidden ones, with a leading dot, are
// never listed). Called on the panel window's thread for each entry each
// time the folder is listed: node is nullptr when the entry cannot be
// opened, st its stat (of what a link leads to; of the link itself when it
// leads nowhere), mimeType
// its type from the node's attribute or "" when it has none.
class BRefFilter
{
public:
	virtual ~BRefFilter() = default;
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
	                    const char* mimeType) = 0;
};

namespace Tracker {
class PanelWindow;
}

// A file panel. Its window exists from construction on (it counts among the
// application's windows, shown or hidden, and starts in the home folder
// unless given another). It shows the folder's path (Up, Home, and a field
// to type a path into), the folder's entries (folders first, then files, by
// name ignoring case, with size and modification date), in save mode a name
// field, and Cancel and Open or Save. An open panel sends its message
// (B_REFS_RECEIVED unless another is given) with one entry_ref "refs" value
// per chosen entry; a save panel sends its message (B_SAVE_REQUESTED unless
// another is given) with entry_ref "directory" and string "name", after
// asking before an existing file is replaced, and writes nothing itself.
// Every closing of the panel (Cancel, Escape, the close box, Hide, being
// done with hide-when-done on, deleting a shown panel) sends B_CANCEL, after
// the choice. Without a target the messages go to the application.
//
// Called from any thread, except that the first Show must come from the
// thread that constructed the panel (its window stays locked by that thread
// until then, as every window's does). The window runs on its own thread
// once shown. Owns its window (quit with the panel, unless the application
// quit it first), its message and its filter.
class BFilePanel
{
public:
	// Takes ownership of message and filter; target is copied.
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
	           const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
	           bool allowMultipleSelection = true, BMessage* message = nullptr,
	           BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	BFilePanel(const BFilePanel&) = delete;
	BFilePanel& operator=(const BFilePanel&) = delete;

	void Show();
	void Hide();
	bool IsShowing() const;
	// The panel's window, or nullptr once the application has quit it.
	BWindow* Window() const;

	// An invalid messenger means the application.
	void SetTarget(BMessenger target);
	BMessenger Messenger() const;
	// Takes ownership of message (nullptr: the default message).
	void SetMessage(BMessage* message);
	// A folder that does not exist (or is no folder) leaves the panel where
	// it is.
	void SetPanelDirectory(const entry_ref* directory);
	void SetPanelDirectory(const BEntry* directory);
	void SetPanelDirectory(const BDirectory* directory);
	void SetPanelDirectory(const char* directory);
	void GetPanelDirectory(entry_ref* directory) const;
	void SetSaveText(const char* text);
	// The label of Cancel (B_CANCEL_BUTTON) or of Open/Save (B_DEFAULT_BUTTON).
	void SetButtonLabel(file_panel_button button, const char* label);
	// Takes ownership of filter (nullptr: every entry is listed) and lists
	// the folder again.
	void SetRefFilter(BRefFilter* filter);
	BRefFilter* RefFilter() const;
	void SetHideWhenDone(bool hideWhenDone);
	bool HidesWhenDone() const;
	// Lists the folder again.
	void Refresh();

	// The entries selected in the list now, in list order: Rewind starts
	// over, GetNextSelectedRef gives one per call and B_ENTRY_NOT_FOUND
	// after the last.
	void Rewind();
	status_t GetNextSelectedRef(entry_ref* ref);

	file_panel_mode PanelMode() const { return fMode; }

private:
	// Runs fn with the window locked when it still exists.
	template <typename Function> bool WithWindow(Function fn) const;

	file_panel_mode fMode;
	Tracker::PanelWindow* fWindow;
	BMessenger fWindowMessenger;
	int32 fSelectedIndex = 0;
};
