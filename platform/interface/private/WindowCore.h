// The inside of a BWindow: its display window and pixels, the update and
// dirty regions, input routing state and shortcuts. Kept out of Window.h so
// that the public header names no backend type.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Message.h"
#include "Messenger.h"
#include "Raster.h"
#include "Region.h"
#include "Window.h"
#include "display/Backend.h"

class BBitmap;
class BView;

namespace Interface {

// Internal message codes of a window.
enum : uint32
{
	kMsgUpdate = 'vUPD',      // run the pending update
	kMsgExpose = 'vEXP',      // present "rect" again
	kMsgMouseExited = 'vMEX', // the pointer left the window
	kMsgDragEnded = 'vDRE',   // a drag the window started is over ("accepted")
};

// A pointer sample the event sink saw, for GetMouse's queue check.
struct PointerSample
{
	int64 sequence = 0;
	BPoint where; // window coordinates
	uint32 buttons = 0;
};

// One keyboard shortcut: Command + key (+ modifiers) posts message.
struct Shortcut
{
	uint32 key = 0;
	uint32 modifiers = 0;
	std::unique_ptr<BMessage> message;
	BHandler* target = nullptr; // null: the window's preferred handler
};

// A view that gets pointer events wherever the pointer is.
struct MaskedView
{
	BView* view = nullptr;
	bool untilMouseUp = false;
};

// The window's state behind BWindow. Lives on the window's thread (or with
// the window locked), except DispatchEvent, which the display calls on its
// own thread and which only posts messages and appends pointer samples
// under fSampleLock. Owns the top view (through BWindow's teardown), the
// display window and the shortcut messages; borrows the backend.
class WindowCore : public Display::EventSink
{
public:
	WindowCore(BWindow* window, Display::Backend* backend, BBitmap* bitmap);
	~WindowCore() override;

	// ---- The sink (display thread) ----
	void DispatchEvent(const Display::Event& event) override;

	// ---- Pixels ----
	// The surface views draw into; bits null when there is none.
	Raster::Surface Surface();
	void EnsureFramebuffer();
	// Window coordinates of the pixels drawn since the last present.
	void AddDirty(const clipping_rect& rect);
	void PresentDirty();

	// ---- Geometry ----
	// Pixel size of the content.
	int32 PixelWidth() const;
	int32 PixelHeight() const;
	BRect Bounds() const;
	// Applies a new frame: the views follow a size change and everything
	// is redrawn. Calls the window's hooks when it came from the display.
	void ApplyFrame(BRect frame, bool moved, bool resized, bool fromDisplay);
	Display::IntRect DisplayFrame(BRect frame) const;
	void ClampToLimits(float* width, float* height) const;

	// ---- Views ----
	// The visible region of view in window pixels: its frame within its
	// parents, less its shown children's frames.
	const BRegion& VisibleRegion(BView* view);
	// The same without taking the children out.
	BRegion AreaRegion(BView* view);
	void GeometryChanged() { fVisible.clear(); }
	BView* ViewAt(BPoint where) const;
	static BView* DeepestAt(BView* view, BPoint point);
	void DrawTree(BView* view, const BRegion& region);
	void ViewDetached(BView* view);
	void SetFocus(BView* view);

	// ---- Updates ----
	void Invalidate(const BRegion& region);
	void ScheduleUpdate();
	void InvalidateAll();
	// After view scrolled by (dx, dy): moves what it shows (children too) by
	// (-dx, -dy) in the pixels and redraws only what came into sight.
	void ScrollContents(BView* view, int32 dx, int32 dy);
	void Update();
	// The clip of view while it is drawing: inside its Draw the update part,
	// else its visible region.
	const BRegion& DrawClip(BView* view);

	// ---- Input (window thread) ----
	void HandleMouse(BMessage* message);
	void HandleWheel(BMessage* message);
	void HandleKey(BMessage* message);
	void HandleActivated(BMessage* message);
	void HandlePulse();
	void HandleFrame(BMessage* message);
	void HandleExpose(BMessage* message);
	void DropSamplesUpTo(int64 sequence);
	void DeliverMouse(BView* view, BMessage* message, BPoint where, uint32 transit);
	bool TakePointerSample(PointerSample* sample);
	void SetMouseMask(BView* view, uint32 mask, bool untilMouseUp);
	// A drag this window started is over. When no other program took the
	// drop, the dragged message goes to the view under the pointer, in
	// whichever of the application's windows that is.
	void HandleDragEnded(BMessage* message);
	// A dropped message that reached this window: given to the view under
	// its drop point; true when there was one.
	bool DeliverDrop(BMessage* message);
	bool HandleShortcut(BMessage* message);
	// Enter that no focused view takes: invokes the default button if there
	// is one and it is enabled; true when it did.
	bool PressDefaultButton();
	void AddDefaultShortcuts();
	// Moves the focus to the next (or previous) shown B_NAVIGABLE view.
	void NavigateFocus(bool backwards);
	// Calls hook on every attached view, parents first; views that a hook
	// removes are skipped.
	template <typename Hook> void ForEachView(Hook hook);

	BWindow* fWindow;
	Display::Backend* fBackend;                      // null for an off-screen window
	std::shared_ptr<Display::Backend> fBackendOwner; // keeps the display open
	BBitmap* fBitmap;                                // the target of an off-screen window
	Display::WindowId fId = Display::kNoWindow;
	BMessenger fSelf; // the window's own handler, for the sink
	BView* fTopView = nullptr;

	BRect fFrame;
	std::string fTitle;
	window_look fLook = B_TITLED_WINDOW_LOOK;
	window_feel fFeel = B_NORMAL_WINDOW_FEEL;
	window_type fType = B_TITLED_WINDOW;
	uint32 fFlags = 0;
	uint32 fWorkspaces = B_CURRENT_WORKSPACE;
	float fMinWidth = 0, fMaxWidth = 32767, fMinHeight = 0, fMaxHeight = 32767;
	std::vector<BWindow*> fSubset;
	bool fPopup = false;

	Display::Framebuffer fBuffer;
	int32 fShowLevel = 1; // hidden while > 0
	bool fActive = false;
	bool fDisplayShown = false;

	BRegion fInvalid;
	BRegion fDirty;
	// When the last present of the whole framebuffer began, and its size.
	bigtime_t fWholePresentTime = 0;
	clipping_rect fWholePresentBounds = {0, 0, -1, -1};
	bool fUpdatePending = false;
	bool fUpdateQueued = false;
	int32 fUpdatesDisabled = 0;
	BView* fDrawingView = nullptr; // the view whose Draw runs
	BRegion fDrawingClip;
	std::map<BView*, BRegion> fVisible;

	BView* fFocus = nullptr;
	BView* fLastMouseView = nullptr;
	std::vector<MaskedView> fMasked;
	uint32 fButtons = 0;
	BButton* fDefaultButton = nullptr;
	BMenuBar* fKeyMenuBar = nullptr;
	std::vector<Shortcut> fShortcuts;
	bigtime_t fPulseRate = 0;

	// The drag this window has running: the dragged message, who answers
	// the drop target, and where the pointer holds the drag image.
	struct PendingDrag
	{
		BMessage message;
		BMessenger replyTo;
		BPoint offset;
	};
	std::unique_ptr<PendingDrag> fDrag;

	std::mutex fSampleLock;
	std::deque<PointerSample> fSamples;
	std::atomic<int64> fNextSequence{1};
	int64 fConsumedSequence = 0;
};

} // namespace Interface
