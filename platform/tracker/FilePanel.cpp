// BFilePanel: the panel object, which keeps its window and reaches it only
// through a messenger, so a window the application already quit is never
// touched.
#include "FilePanel.h"

#include "Directory.h"
#include "PanelWindow.h"
#include "Path.h"

// Forwards the application's calls to a panel window that runs its own message loop. Most methods
// go through WithWindow, which locks the window by its messenger and runs a small function on it.
// If the window has gone, setters do nothing to it and getters return the default they started
// with. The panel object itself holds the position used to step through the selected entries.
BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
                       uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message,
                       BRefFilter* filter, bool modal, bool hideWhenDone)
    : fMode(mode)
{
	fWindow = new Tracker::PanelWindow(mode, target, nodeFlavors, allowMultipleSelection, message,
	                                   filter, modal, hideWhenDone);
	// Has to exist before SetPanelDirectory is called, as WithWindow reaches the window only
	// through it.
	fWindowMessenger = BMessenger(fWindow);
	if (directory != nullptr)
		SetPanelDirectory(directory);
	// The window runs hidden from now on, so that what is sent to it (every
	// window of the application hears broadcasts) is handled, not queued.
	fWindow->Hide();
	// Show starts the window's message loop. Hide and Show calls are counted, so this one only
	// makes up for the Hide above and the window stays off the screen.
	fWindow->Show();
}

BFilePanel::~BFilePanel()
{
	// Going away while shown is one more closing the target hears of.
	if (fWindowMessenger.LockTarget()) {
		fWindow->Close();
		// Quit must be called with the window locked. It destroys the window and its lock, so no
		// Unlock follows.
		fWindow->Quit();
	}
}

template <typename Function> bool BFilePanel::WithWindow(Function fn) const
{
	// fWindow may be used only after this succeeds. The function then runs with the lock held, and
	// must neither release it nor quit the window, because Unlock follows.
	if (!fWindowMessenger.LockTarget())
		return false;
	fn(fWindow);
	fWindow->Unlock();
	return true;
}

void BFilePanel::Show()
{
	WithWindow([](Tracker::PanelWindow* window) {
		// Show calls are counted, so a window already on screen is only activated; a second Show
		// would upset the balance with Hide.
		if (window->IsHidden()) {
			window->Refresh();
			window->Show();
		}
		window->Activate();
	});
}

void BFilePanel::Hide()
{
	WithWindow([](Tracker::PanelWindow* window) { window->Close(); });
}

bool BFilePanel::IsShowing() const
{
	bool showing = false;
	WithWindow([&](Tracker::PanelWindow* window) { showing = !window->IsHidden(); });
	return showing;
}

BWindow* BFilePanel::Window() const
{
	// The window is returned unlocked, so a caller has to lock it before using it.
	return fWindowMessenger.IsValid() ? fWindow : nullptr;
}

void BFilePanel::SetTarget(BMessenger target)
{
	WithWindow([&](Tracker::PanelWindow* window) { window->SetTarget(target); });
}

BMessenger BFilePanel::Messenger() const
{
	BMessenger target;
	WithWindow([&](Tracker::PanelWindow* window) { target = window->Target(); });
	return target;
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	// The caller gives the filter away. If there is no window to take it, it is deleted here, so
	// the caller must not delete it in either case.
	if (!WithWindow([&](Tracker::PanelWindow* window) { window->SetFilter(filter); }))
		delete filter;
}

BRefFilter* BFilePanel::RefFilter() const
{
	BRefFilter* filter = nullptr;
	WithWindow([&](Tracker::PanelWindow* window) { filter = window->Filter(); });
	return filter;
}

void BFilePanel::SetMessage(BMessage* message)
{
	// Ownership passes as in SetRefFilter: a message the window can't take is deleted here.
	if (!WithWindow([&](Tracker::PanelWindow* window) { window->SetMessage(message); }))
		delete message;
}

void BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
	// The overloads for refs, entries and directories all reduce to a path for the const char*
	// version. If no path can be had, the panel stays in its current folder.
	BPath path(directory);
	if (path.InitCheck() == B_OK)
		SetPanelDirectory(path.Path());
}

void BFilePanel::SetPanelDirectory(const BEntry* directory)
{
	BPath path;
	if (directory != nullptr && directory->GetPath(&path) == B_OK)
		SetPanelDirectory(path.Path());
}

void BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
	if (directory != nullptr && directory->InitCheck() == B_OK)
		SetPanelDirectory(directory->PathName());
}

void BFilePanel::SetPanelDirectory(const char* directory)
{
	if (directory == nullptr)
		return;
	std::string path = directory;
	WithWindow([&](Tracker::PanelWindow* window) { window->SetDirectory(path); });
}

void BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
	WithWindow([&](Tracker::PanelWindow* window) {
		// The true follows a symbolic link, so the ref names the folder it leads to. If the window
		// has gone, the caller's ref is left untouched.
		BEntry entry(window->Directory().c_str(), true);
		entry.GetRef(directory);
	});
}

void BFilePanel::SetSaveText(const char* text)
{
	WithWindow([&](Tracker::PanelWindow* window) { window->SetSaveText(text); });
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	WithWindow([&](Tracker::PanelWindow* window) { window->SetButtonLabel(button, label); });
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	WithWindow([&](Tracker::PanelWindow* window) { window->SetHideWhenDone(hideWhenDone); });
}

bool BFilePanel::HidesWhenDone() const
{
	bool hides = true;
	WithWindow([&](Tracker::PanelWindow* window) { hides = window->HidesWhenDone(); });
	return hides;
}

void BFilePanel::Refresh()
{
	WithWindow([](Tracker::PanelWindow* window) { window->Refresh(); });
}

void BFilePanel::Rewind()
{
	fSelectedIndex = 0;
}

status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	status_t status = B_ENTRY_NOT_FOUND;
	WithWindow([&](Tracker::PanelWindow* window) {
		// The selection is fetched anew on each call and fSelectedIndex only counts into it. With
		// two entries selected, two calls succeed and the third gives B_ENTRY_NOT_FOUND until
		// Rewind. A selection changed in between is continued at the same position.
		std::vector<entry_ref> selected = window->SelectedRefs();
		if (fSelectedIndex >= 0 && fSelectedIndex < int32(selected.size())) {
			*ref = selected[fSelectedIndex++];
			status = B_OK;
		}
	});
	return status;
}
