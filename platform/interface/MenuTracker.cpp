// The tracking session of open menus: opening and closing menu windows,
// selection under the pointer and from the keyboard, and choosing items.
#include "private/MenuTracker.h"

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "Window.h"
#include "private/DisplayLink.h"
#include "private/MenuKeyForwarder.h"
#include "private/MenuPrivate.h"
#include "private/MenuWindow.h"
#include "private/WindowPrivate.h"

#include <cctype>
#include <chrono>
#include <cmath>

namespace Menus {

namespace {

// Keeps a stack of open menus in fLevels, with the bar or pop-up at index 0 and each submenu above
// its parent. Pointer and key events arrive from window threads, take fLock, and change the stack
// through Select(), OpenSubmenu() and CloseLevelsAbove(), which expect the lock to be held. Menus
// are told of changes by message, and a window closes on its own thread before reporting back
// through MenuWindowClosed(). Finish() ends a session once; a bar then gets a done message, while
// a pop-up completes when its last window has gone.
bool IsSeparator(BMenuItem* item)
{
	return dynamic_cast<BSeparatorItem*>(item) != nullptr;
}

} // namespace

Tracker::Tracker(RootKind kind, BMenu* root) : fKind(kind), fRoot(root) {}

Tracker::~Tracker()
{
	// Only a synchronous pop-up creates this semaphore; a negative id means there is nothing to
	// delete.
	if (fDone >= 0)
		delete_sem(fDone);
}

// The bar must be in a window, since its messenger and the screen frames of its items are taken
// here. Later hit tests work from these copied frames.
std::shared_ptr<Tracker> Tracker::StartBar(BMenu* bar, int32 index, bool pressed)
{
	std::shared_ptr<Tracker> tracker(new Tracker(RootKind::kBar, bar));
	Level level;
	level.menu = bar;
	level.menuMessenger = BMessenger(bar, bar->Window());
	level.screenFrame = bar->ConvertToScreen(bar->Bounds());
	for (int32 i = 0; i < bar->CountItems(); i++)
		level.itemFrames.push_back(bar->ConvertToScreen(bar->ItemAt(i)->Frame()));
	BMenu::Private(bar).SetTracker(tracker.get());
	BMenu::Private(bar).SetSession(tracker);
	// Held until the first submenu is open, so that events from its window wait for a complete
	// level stack.
	std::lock_guard<std::mutex> locker(tracker->fLock);
	tracker->fLevels.push_back(level);
	// A session started by a press is not armed, so the release of that same press does not choose
	// anything. One started without a press is armed at once.
	tracker->fArmed = !pressed;
	// The item's corner only stands in for the pointer when no display backend is open.
	tracker->fStartPoint = index >= 0 ? level.itemFrames[index].LeftTop() : BPoint();
	if (Display::Backend* backend = Interface::OpenedDisplayBackend()) {
		Display::PointerState pointer = backend->Pointer();
		tracker->fStartPoint = BPoint(pointer.where.x, pointer.where.y);
	}
	tracker->fLastPointer = tracker->fStartPoint;
	// The selection has to be made first, because OpenSubmenu() opens whatever item is selected in
	// the level.
	tracker->Select(0, index);
	tracker->OpenSubmenu(0, !pressed);
	return tracker;
}

std::shared_ptr<Tracker> Tracker::StartPopUp(BMenu* menu, BPoint screenWhere,
                                             const PopUpOptions& options, bool pressed)
{
	std::shared_ptr<Tracker> tracker(new Tracker(RootKind::kPopUp, menu));
	tracker->fOptions = options;
	// WaitForResult() blocks on this semaphore; an asynchronous pop-up has no waiter and goes
	// without.
	if (!options.async)
		tracker->fDone = create_sem(0, "pop-up menu");
	BMenu::Private(menu).SetRootTarget(options.caller);
	BMenu::Private(menu).SetSession(tracker);
	// Place() works from the menu's bounds, so the layout must have sized the menu before.
	BMenu::Private(menu).LayoutItems();
	Placement placement = Place(menu->Bounds().OffsetToCopy(screenWhere), -1, -1);

	BLooper* callerLooper = nullptr;
	options.caller.Target(&callerLooper);
	// Stays null when the caller's target does not live in a window.
	BWindow* parent = dynamic_cast<BWindow*>(callerLooper);

	std::lock_guard<std::mutex> locker(tracker->fLock);
	tracker->fArmed = !pressed;
	if (Display::Backend* backend = Interface::OpenedDisplayBackend()) {
		Display::PointerState pointer = backend->Pointer();
		tracker->fStartPoint = BPoint(pointer.where.x, pointer.where.y);
	}
	tracker->fLastPointer = tracker->fStartPoint;
	Level level = MakeLevel(menu, placement);
	BMenu::Private(menu).SetTracker(tracker.get());
	level.window = new MenuWindow(placement.frame, tracker, menu, parent, placement.maxScroll);
	level.menuMessenger = BMessenger(menu, level.window);
	tracker->fLevels.push_back(level);
	// Each menu window created adds one and MenuWindowClosed() takes one off; the pop-up completes
	// only at zero.
	tracker->fOpenWindows++;
	level.window->Show();
	tracker->GrabTopLevel();
	return tracker;
}

BMenuItem* Tracker::ItemOf(int32 levelIndex, int32 itemIndex) const
{
	// Only the level is range-checked here; the item index goes to ItemAt() as it is.
	if (levelIndex < 0 || levelIndex >= int32(fLevels.size()))
		return nullptr;
	return fLevels[levelIndex].menu->ItemAt(itemIndex);
}

bool Tracker::IsChoosable(BMenuItem* item) const
{
	return item != nullptr && item->IsEnabled() && !IsSeparator(item);
}

int32 Tracker::LevelAt(BPoint screenWhere) const
{
	// Searches from the top down, because a submenu may overlap the menu it was opened from.
	for (int32 i = int32(fLevels.size()) - 1; i >= 0; i--) {
		if (fLevels[i].screenFrame.Contains(screenWhere))
			return i;
	}
	return -1;
}

int32 Tracker::ItemIndexAt(const Level& level, BPoint screenWhere) const
{
	// The arrows of a scrolling menu cover the items that scrolled under them.
	if (level.maxScroll > 0 && !level.itemArea.Contains(screenWhere))
		return -1;
	for (int32 i = 0; i < int32(level.itemFrames.size()); i++) {
		// ItemFrame() applies the current scroll, so the stored frames stay as they were when the
		// level was made.
		if (ItemFrame(level, i).Contains(screenWhere))
			return i;
	}
	return -1;
}

// Records the selection in the level and posts it to the menu, whose drawing belongs to its
// window's thread. The zero timeout asks for no waiting while fLock is held. An unchanged
// selection sends nothing.
void Tracker::Select(int32 levelIndex, int32 itemIndex)
{
	Level& level = fLevels[levelIndex];
	BMenuItem* item = level.menu->ItemAt(itemIndex);
	// Separators cannot be selected; pointing at one clears the selection.
	if (item == nullptr || IsSeparator(item))
		itemIndex = -1;
	if (level.selected == itemIndex)
		return;
	level.selected = itemIndex;
	BMessage message(kMsgSelectItem);
	message.AddInt32("index", itemIndex);
	level.menuMessenger.SendMessage(&message, static_cast<BHandler*>(nullptr), 0);
}

void Tracker::GrabTopLevel()
{
	// Grabs for the highest level that has a window and stops there, even if the grab fails. The
	// bar's own level has no window and is passed over.
	for (int32 i = int32(fLevels.size()) - 1; i >= 0; i--) {
		if (fLevels[i].window != nullptr) {
			fGrabbed = fLevels[i].window->GrabPointer(true) == B_OK;
			return;
		}
	}
}

// Opens the submenu of the selected item of level levelIndex as the next
// level. A submenu whose previous window has not detached it yet opens once
// it has (MenuWindowClosed).
void Tracker::OpenSubmenu(int32 levelIndex, bool selectFirst)
{
	Level& parentLevel = fLevels[levelIndex];
	BMenuItem* item = parentLevel.menu->ItemAt(parentLevel.selected);
	if (item == nullptr || item->Submenu() == nullptr || !item->IsEnabled())
		return;
	BMenu* submenu = item->Submenu();
	// A view can be in one window at a time. Only the latest such request is remembered, and it is
	// dropped if the selection has changed by the time the window closes.
	if (submenu->Window() != nullptr) {
		fPendingOpen = submenu;
		fPendingSelectFirst = selectFirst;
		return;
	}
	BMenu::Private(submenu).LayoutItems();
	BRect itemFrame = ItemFrame(parentLevel, parentLevel.selected);
	BRect bounds = submenu->Bounds();
	Placement placement;
	if (parentLevel.menu->Layout() == B_ITEMS_IN_ROW) {
		// A bar's menu drops down, or opens upward where there is more room.
		placement = Place(bounds.OffsetToCopy(itemFrame.left, parentLevel.screenFrame.bottom + 1),
		                  -1, parentLevel.screenFrame.top - 1);
	} else {
		// Starting 2 above the item lines up the first rows, since a column's items begin at y 2:
		// for an item at 100 the submenu starts at 98 and its first item at 100. The item's left
		// edge is where the submenu flips to at the screen's right.
		placement =
		        Place(bounds.OffsetToCopy(itemFrame.right, itemFrame.top - 2), itemFrame.left, -1);
	}

	Level level = MakeLevel(submenu, placement);
	// Submenus at any depth get the same parent window: that of the root pop-up or the one holding
	// the bar.
	BWindow* parent = fLevels[0].window != nullptr ? fLevels[0].window : fRoot->Window();
	BMenu::Private(submenu).SetTracker(this);
	// The window holds a shared pointer, which keeps the tracker alive until the window has
	// reported back.
	level.window = new MenuWindow(placement.frame, shared_from_this(), submenu, parent,
	                              placement.maxScroll);
	level.menuMessenger = BMessenger(submenu, level.window);
	// This may move the vector's storage, so parentLevel must not be used from here on.
	fLevels.push_back(level);
	fOpenWindows++;
	level.window->Show();
	if (selectFirst)
		MoveSelection(int32(fLevels.size()) - 1, 1);
	GrabTopLevel();
}

// Starts the closing of one level but leaves it in fLevels; the caller removes it. The window
// detaches its menu later, when it handles the message.
void Tracker::CloseLevel(Level& level)
{
	if (level.window == nullptr) {
		// The index comes from the element's address, so level has to be a reference into fLevels,
		// not a copy.
		Select(int32(&level - fLevels.data()), -1);
		return;
	}
	level.window->GrabPointer(false);
	BMessenger(level.window).SendMessage(kMsgCloseMenu, static_cast<BHandler*>(nullptr));
}

void Tracker::CloseLevelsAbove(int32 levelIndex)
{
	bool closed = false;
	// Closes from the top down and keeps levelIndex itself: with three levels and index 0, level 2
	// goes first and then level 1. The grab then returns to the highest window left.
	while (int32(fLevels.size()) > levelIndex + 1) {
		CloseLevel(fLevels.back());
		fLevels.pop_back();
		closed = true;
	}
	if (closed)
		GrabTopLevel();
}

void Tracker::Finish(BMenuItem* chosen)
{
	// The first call decides the result; later ones, such as a cancel after a choice, change
	// nothing.
	if (fFinished)
		return;
	fFinished = true;
	fChosen = chosen;
	for (int32 i = int32(fLevels.size()) - 1; i >= 0; i--)
		CloseLevel(fLevels[i]);
	if (fKind == RootKind::kBar) {
		// Has to be sent before fLevels is cleared, as the messenger is kept in the bar's level.
		// The bar learns here what was chosen, or null.
		BMessage done(kMsgTrackingDone);
		done.AddPointer("item", chosen);
		fLevels[0].menuMessenger.SendMessage(&done, static_cast<BHandler*>(nullptr));
	}
	fLevels.clear();
}

void Tracker::Cancel()
{
	std::lock_guard<std::mutex> locker(fLock);
	Finish(nullptr);
}

// Waiting gives up fLock, which MenuWindowClosed() needs to count the windows down. Calling this
// on a menu window's own thread would run into the timeout, since that window could not handle its
// close message meanwhile.
void Tracker::CancelAndWait()
{
	std::unique_lock<std::mutex> locker(fLock);
	Finish(nullptr);
	// Bounded, so that a menu window that cannot run does not hang a quit.
	fWindowClosed.wait_for(locker, std::chrono::seconds(5), [this] { return fOpenWindows == 0; });
}

bool Tracker::IsFinished()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fFinished;
}

int32 Tracker::OpenBarIndex()
{
	std::lock_guard<std::mutex> locker(fLock);
	// Gives -1 for pop-ups and for a finished session, whose levels are cleared.
	if (fKind != RootKind::kBar || fLevels.empty())
		return -1;
	return fLevels[0].selected;
}

void Tracker::HandleMouse(uint32 what, BPoint screenWhere, uint32 buttons)
{
	(void)buttons;
	// Keeps the tracker alive for the whole call. It is declared before the lock guard so that the
	// mutex is unlocked before this reference is dropped.
	std::shared_ptr<Tracker> self = shared_from_this();
	std::lock_guard<std::mutex> locker(fLock);
	if (fFinished || fLevels.empty())
		return;
	fLastPointer = screenWhere;
	// Small jitter does not arm: from a start at x 100, a move to 102 is still in place and a move
	// to 103 arms.
	if (!fArmed && what == B_MOUSE_MOVED &&
	    (fabsf(screenWhere.x - fStartPoint.x) > 2 || fabsf(screenWhere.y - fStartPoint.y) > 2))
		fArmed = true;
	int32 levelIndex = LevelAt(screenWhere);
	int32 itemIndex = levelIndex >= 0 ? ItemIndexAt(fLevels[levelIndex], screenWhere) : -1;
	bool onBar = fKind == RootKind::kBar && levelIndex == 0;
	switch (what) {
	case B_MOUSE_DOWN:
		if (levelIndex < 0) {
			Finish(nullptr); // a click outside closes the menus
			return;
		}
		// Without fArmed, the press that began the session would count as a second click on its
		// own title.
		if (onBar && itemIndex == fLevels[0].selected && fArmed) {
			Finish(nullptr); // a click on the open title closes it
			return;
		}
		[[fallthrough]];
	case B_MOUSE_MOVED:
		if (levelIndex < 0) {
			Level& top = fLevels.back();
			if (fLevels.size() > 1 || fKind == RootKind::kPopUp) {
				// A selected item that leads to a submenu stays highlighted when the pointer
				// leaves the menus; otherwise the selection is cleared.
				if (top.menu->ItemAt(top.selected) == nullptr ||
				    top.menu->ItemAt(top.selected)->Submenu() == nullptr)
					Select(int32(fLevels.size()) - 1, -1);
			}
			return;
		}
		// A gap between titles keeps the current menu open.
		if (onBar && itemIndex < 0)
			return;
		// Staying on the same item must not close and reopen its submenu.
		if (itemIndex == fLevels[levelIndex].selected)
			return;
		// The order matters: the new submenu is pushed at the end of fLevels, so the old ones must
		// be gone, and it is taken from the selection just made.
		CloseLevelsAbove(levelIndex);
		Select(levelIndex, itemIndex);
		OpenSubmenu(levelIndex, false);
		return;
	case B_MOUSE_UP:
		MouseUp(levelIndex, itemIndex);
		return;
	}
}

void Tracker::MouseUp(int32 levelIndex, int32 itemIndex)
{
	if (!fArmed) {
		// A press that opened the menus and a release in place: stay open
		// and let the next click choose.
		fArmed = true;
		return;
	}
	if (levelIndex < 0) {
		Finish(nullptr);
		return;
	}
	// Releasing on a title leaves its menu open.
	if (fKind == RootKind::kBar && levelIndex == 0)
		return;
	ChooseOrOpen(levelIndex, itemIndex, false);
}

void Tracker::ChooseOrOpen(int32 levelIndex, int32 itemIndex, bool fromKey)
{
	BMenuItem* item = ItemOf(levelIndex, itemIndex);
	if (!IsChoosable(item))
		return;
	// An item with both a submenu and a message can be chosen itself. One with only a submenu is
	// opened by key, and only if nothing is open above its level; the pointer has already opened
	// it on entering.
	if (item->Submenu() != nullptr && item->Message() == nullptr) {
		if (fromKey && int32(fLevels.size()) == levelIndex + 1)
			OpenSubmenu(levelIndex, true);
		return;
	}
	Finish(item);
}

void Tracker::MoveSelection(int32 levelIndex, int32 direction)
{
	Level& level = fLevels[levelIndex];
	int32 count = level.menu->CountItems();
	if (count == 0)
		return;
	int32 index = level.selected;
	for (int32 step = 0; step < count; step++) {
		// Adding count keeps the remainder from going negative: moving up from 0 among 5 items
		// gives (0 - 1 + 5) % 5 = 4. Without a selection, down starts at 0 and up at the last
		// item. Disabled items can be selected; only separators are skipped, and at most count
		// steps are tried.
		index = index < 0 ? (direction > 0 ? 0 : count - 1) : (index + direction + count) % count;
		BMenuItem* item = level.menu->ItemAt(index);
		if (!IsSeparator(item)) {
			CloseLevelsAbove(levelIndex);
			Select(levelIndex, index);
			ScrollIntoView(levelIndex, index);
			return;
		}
	}
}

void Tracker::MoveBarSelection(int32 direction)
{
	// Works on the bar at level 0, so open menus close first. A title without a submenu ends up
	// merely selected.
	CloseLevelsAbove(0);
	MoveSelection(0, direction);
	OpenSubmenu(0, true);
}

bool Tracker::HandleTrigger(const char* bytes)
{
	// Only single-byte ASCII can be a trigger; a set high bit marks part of a longer UTF-8
	// character.
	if (bytes == nullptr || bytes[0] == 0 || (bytes[0] & 0x80) != 0)
		return false;
	int32 levelIndex = int32(fLevels.size()) - 1;
	BMenu* menu = fLevels[levelIndex].menu;
	if (!menu->AreTriggersEnabled())
		return false;
	char wanted = char(tolower(static_cast<unsigned char>(bytes[0])));
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		// Without an explicit trigger the first character of the label serves. Case is ignored,
		// and the first choosable match in the topmost menu wins.
		char trigger = item->Trigger() != 0 ? item->Trigger() : item->Label()[0];
		if (IsChoosable(item) && tolower(static_cast<unsigned char>(trigger)) == wanted) {
			Select(levelIndex, i);
			if (item->Submenu() != nullptr && item->Message() == nullptr)
				OpenSubmenu(levelIndex, true);
			else
				Finish(item);
			return true;
		}
	}
	return false;
}

// Returns true for every key while the session runs, matched or not, so that none reaches the
// window behind.
bool Tracker::HandleKey(const char* bytes, uint32 modifiers)
{
	(void)modifiers;
	std::shared_ptr<Tracker> self = shared_from_this();
	std::lock_guard<std::mutex> locker(fLock);
	if (fFinished || fLevels.empty() || bytes == nullptr)
		return false;
	int32 top = int32(fLevels.size()) - 1;
	bool bar = fKind == RootKind::kBar;
	bool topIsColumn = fLevels[top].menu->Layout() != B_ITEMS_IN_ROW;
	// With a bar, level 1 is the menu under a title, so Escape there ends the session and only
	// from level 2 on closes a single submenu. A pop-up's first submenu is already level 1.
	int32 firstSubLevel = bar ? 2 : 1; // the first level that Left or Escape may close alone
	switch (bytes[0]) {
	case B_ESCAPE:
		if (top >= firstSubLevel)
			CloseLevelsAbove(top - 1);
		else
			Finish(nullptr);
		return true;
	case B_UP_ARROW:
	case B_DOWN_ARROW:
		// On a row, Down opens the selected title's menu and Up is swallowed without effect.
		if (topIsColumn)
			MoveSelection(top, bytes[0] == B_DOWN_ARROW ? 1 : -1);
		else if (bytes[0] == B_DOWN_ARROW)
			OpenSubmenu(top, true);
		return true;
	case B_LEFT_ARROW:
		// In the first menu under a bar, Left goes to the previous title instead.
		if (topIsColumn && top >= firstSubLevel)
			CloseLevelsAbove(top - 1);
		else if (bar)
			MoveBarSelection(-1);
		return true;
	case B_RIGHT_ARROW: {
		BMenuItem* item = ItemOf(top, fLevels[top].selected);
		// An item without a submenu lets Right move on to the next title.
		if (topIsColumn && item != nullptr && item->Submenu() != nullptr)
			OpenSubmenu(top, true);
		else if (bar)
			MoveBarSelection(1);
		return true;
	}
	case B_HOME:
	case B_END:
		if (topIsColumn)
			SelectEnd(top, bytes[0] == B_END);
		return true;
	case B_ENTER:
	case B_SPACE:
		ChooseOrOpen(top, fLevels[top].selected, true);
		return true;
	default:
		HandleTrigger(bytes);
		return true;
	}
}

// Runs on the closing window's thread after the menu has been detached, which is what allows a
// pending submenu to go into a new window here.
void Tracker::MenuWindowClosed(MenuWindow* window, BMenu* menu)
{
	(void)window;
	std::shared_ptr<Tracker> self = shared_from_this();
	bool complete = false;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fOpenWindows--;
		fWindowClosed.notify_all();
		if (!fFinished && menu != nullptr && menu == fPendingOpen) {
			// A submenu asked for again while its old window still had it.
			fPendingOpen = nullptr;
			int32 top = int32(fLevels.size()) - 1;
			BMenuItem* item = ItemOf(top, fLevels[top].selected);
			// The submenu opens only if the selected item still leads to it; the pointer may have
			// moved on meanwhile.
			if (item != nullptr && item->Submenu() == menu)
				OpenSubmenu(top, fPendingSelectFirst);
		}
		// True once at most, because fCompleted is set under the same lock. Bars are left out, as
		// Finish() has already told them.
		complete = fFinished && fOpenWindows == 0 && fKind == RootKind::kPopUp && !fCompleted;
		if (complete)
			fCompleted = true;
	}
	// The rest runs without fLock, which is not recursive, so invoking the item or deleting the
	// menu may call back into the tracker.
	if (!complete)
		return;
	if (fKeyForwarder.IsValid())
		fKeyForwarder.SendMessage(kMsgForwarderDone, static_cast<BHandler*>(nullptr));
	// The waiting caller takes the result from WaitForResult(); the item is not invoked here.
	if (!fOptions.async) {
		release_sem(fDone);
		return;
	}
	// An asynchronous pop-up ends here, on the last menu window's thread.
	BMenuItem* chosen = fChosen;
	// Invoked before the root may be deleted, since the chosen item belongs to that menu tree.
	// self keeps the tracker alive through both.
	if (chosen != nullptr && fOptions.deliversMessage)
		chosen->Invoke();
	if (fOptions.autoDestruct)
		delete fRoot;
	else
		BMenu::Private(fRoot).SetSession(nullptr);
}

bool Tracker::SetKeyForwarder(BMessenger forwarder)
{
	std::lock_guard<std::mutex> locker(fLock);
	// Checked under the lock that sets fCompleted: a forwarder is either stored in time for the
	// done message or told that it came too late.
	if (fCompleted)
		return false;
	fKeyForwarder = forwarder;
	return true;
}

void Tracker::MenuDeleted(BMenu* menu)
{
	std::lock_guard<std::mutex> locker(fLock);
	for (size_t i = 0; i < fLevels.size(); i++) {
		if (fLevels[i].menu == menu) {
			// Forget this level and those above it; their windows close.
			while (fLevels.size() > i) {
				// A bar's level has no window, and CloseLevel() would look up items in the menu
				// being deleted, so it is just dropped.
				if (fLevels.back().window != nullptr)
					CloseLevel(fLevels.back());
				fLevels.pop_back();
			}
			break;
		}
	}
	// Losing the root level ends the session without a choice.
	if (fLevels.empty())
		fFinished = true;
}

BMenuItem* Tracker::WaitForResult(BWindow* caller)
{
	while (true) {
		// Wakes every 20000 microseconds, 50 times a second, to let the caller's window draw. A
		// timeout or an interruption continues the wait; other errors end it.
		status_t status = acquire_sem_etc(fDone, 1, B_RELATIVE_TIMEOUT, 20000);
		if (status == B_OK)
			break;
		if (status != B_TIMED_OUT && status != B_INTERRUPTED)
			break;
		// The caller's window keeps redrawing while it waits here.
		if (caller != nullptr)
			BWindow::Private(caller).FlushWhileWaiting();
	}
	// Null when the session was cancelled.
	return fChosen;
}

} // namespace Menus
