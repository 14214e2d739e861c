// The tracking session of open menus: which menus show, which item is
// selected in each, and what the mouse and keys do to them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "Messenger.h"
#include "OS.h"
#include "Rect.h"

class BMenu;
class BMenuItem;
class BMessage;
class BWindow;

namespace Menus {

class MenuWindow;

// Private message codes between the tracker, the menus and their windows.
enum : uint32
{
	kMsgSelectItem = 'mTSL',   // to a menu: int32 "index" is now selected
	kMsgCloseMenu = 'mTCL',    // to a menu window: detach the menu and quit
	kMsgTrackingDone = 'mTDN', // to a bar: pointer "item" was chosen (or none)
	kMsgScrollMenu = 'mTSR',   // to a menu window: float "offset" of "max" now shows
};

// How often a menu that does not fit scrolls while the pointer rests on one
// of its arrows, and how far each time.
constexpr bigtime_t kScrollPulseRate = 30000;
constexpr float kScrollStep = 12;
// How far one notch of the wheel scrolls a menu.
constexpr float kWheelStep = 48;

// What the session is rooted in.
enum class RootKind
{
	kBar,
	kPopUp
};

// How a pop-up session ends.
struct PopUpOptions
{
	bool deliversMessage = false;
	bool async = false;
	bool autoDestruct = false;
	BMessenger caller; // the window Go was called from, if any
};

// One session of open menus, from the press on a bar title (or a pop-up's
// Go) until an item is chosen or the menus close. Its state is guarded by its
// own lock, because input reaches it on the thread of whichever window holds
// the pointer grab (the bar's window first, then the top menu window) and
// keys arrive on the bar's window thread. It never locks another window:
// menus hear of selection changes through messages, and menu windows are
// created, shown and closed from here.
//
// Shared by the root menu and every menu window of the session.
class Tracker : public std::enable_shared_from_this<Tracker>
{
public:
	// Opens the bar menu at index (called on the bar's thread, locked).
	static std::shared_ptr<Tracker> StartBar(BMenu* bar, int32 index, bool pressed);
	// Opens a pop-up menu at a screen point (any thread).
	static std::shared_ptr<Tracker> StartPopUp(BMenu* menu, BPoint screenWhere,
	                                           const PopUpOptions& options, bool pressed);
	~Tracker();

	// Pointer input in screen coordinates: B_MOUSE_DOWN, B_MOUSE_MOVED or B_MOUSE_UP.
	void HandleMouse(uint32 what, BPoint screenWhere, uint32 buttons);
	// The wheel turned (delta > 0: downwards) with the pointer there.
	void HandleWheel(BPoint screenWhere, float delta);
	// A pulse of a menu window: its menu scrolls while the pointer rests on
	// one of its arrows.
	void Pulse(MenuWindow* window);
	// A key (the bytes of a B_KEY_DOWN); true when the menus took it.
	bool HandleKey(const char* bytes, uint32 modifiers);
	// Closes every menu without choosing.
	void Cancel();
	// Cancel, then waits until every menu window has let its menu go, so
	// that the menus may be deleted (the root's owner is going away). Never
	// call it from a menu window's thread.
	void CancelAndWait();
	bool IsFinished();
	// For a bar session: the index of the bar item whose menu is open.
	int32 OpenBarIndex();

	// For synchronous pop-ups: waits for the end (pumping the caller's
	// updates when it is a window) and gives the chosen item.
	BMenuItem* WaitForResult(BWindow* caller);

	// Where to tell that the session ended (a pop-up's key forwarder);
	// false when it has ended already.
	bool SetKeyForwarder(BMessenger forwarder);

	// Called by a menu window once it has detached its menu.
	void MenuWindowClosed(MenuWindow* window, BMenu* menu);
	// Called by a menu being deleted while the session knows it.
	void MenuDeleted(BMenu* menu);

	// True once the top menu window holds the pointer grab (for tests that
	// must not click before it does).
	bool PointerGrabbed() const { return fGrabbed; }

	RootKind Kind() const { return fKind; }
	BMenu* Root() const { return fRoot; }

private:
	struct Level
	{
		BMenu* menu = nullptr;
		MenuWindow* window = nullptr; // nullptr for a bar in its own window
		BMessenger menuMessenger;
		BRect screenFrame;
		std::vector<BRect> itemFrames; // screen coordinates, unscrolled
		int32 selected = -1;
		// A menu taller than its window scrolls: the items show in itemArea
		// (screen coordinates), scroll pixels of them hidden above.
		BRect itemArea;
		float scroll = 0;
		float maxScroll = 0;
	};

	// Where a menu window goes and whether its menu must scroll in it.
	struct Placement
	{
		BRect frame;
		float maxScroll = 0;
	};

	Tracker(RootKind kind, BMenu* root);

	static Placement Place(BRect frame, float flipLeft, float upwardBottom);
	static Level MakeLevel(BMenu* menu, const Placement& placement);
	BRect ItemFrame(const Level& level, int32 itemIndex) const;
	void ScrollLevel(int32 levelIndex, float scroll);
	void ScrollIntoView(int32 levelIndex, int32 itemIndex);
	void SelectEnd(int32 levelIndex, bool last);

	int32 LevelAt(BPoint screenWhere) const;
	int32 ItemIndexAt(const Level& level, BPoint screenWhere) const;
	void Select(int32 levelIndex, int32 itemIndex);
	void OpenSubmenu(int32 levelIndex, bool selectFirst);
	void CloseLevelsAbove(int32 levelIndex);
	void CloseLevel(Level& level);
	void Finish(BMenuItem* chosen);
	void ChooseOrOpen(int32 levelIndex, int32 itemIndex, bool fromKey);
	void MoveSelection(int32 levelIndex, int32 direction);
	void MoveBarSelection(int32 direction);
	bool HandleTrigger(const char* bytes);
	void GrabTopLevel();
	void MouseUp(int32 levelIndex, int32 itemIndex);
	bool IsChoosable(BMenuItem* item) const;
	BMenuItem* ItemOf(int32 levelIndex, int32 itemIndex) const;

	std::mutex fLock;
	std::condition_variable fWindowClosed;
	RootKind fKind;
	BMenu* fRoot;
	std::vector<Level> fLevels;
	PopUpOptions fOptions;
	bool fArmed = false; // a release now chooses (the pointer moved or was released once)
	BPoint fStartPoint;
	BPoint fLastPointer; // where the pointer was last seen over the menus
	bool fFinished = false;
	BMenuItem* fChosen = nullptr;
	int32 fOpenWindows = 0;        // menu windows not yet closed
	BMenu* fPendingOpen = nullptr; // to open once its old window lets it go
	bool fPendingSelectFirst = false;
	sem_id fDone = -1; // released when the last menu window has closed
	std::atomic<bool> fGrabbed{false};
	BMessenger fKeyForwarder;
	bool fCompleted = false;
};

// The window an open menu shows in: a pop-up surface without decorations
// that never takes the focus. It forwards the pointer, which it grabs while
// it is the top menu, to the tracker.
//
// Lives on its own thread. Borrows the menu it shows (detaching it before it
// quits); shares the tracker.
class MenuWindow;

} // namespace Menus
