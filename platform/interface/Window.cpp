// BWindow: construction and teardown, showing, the views, geometry and
// properties; the core's update and input work lives in WindowCore*.cpp.
#include "Window.h"

#include <algorithm>
#include <cmath>

#include "Application.h"
#include "Autolock.h"
#include "Bitmap.h"
#include "DisplayLink.h"
#include "DisplayText.h"
#include "LooperPrivate.h"
#include "ModalWindows.h"
#include "Screen.h"
#include "ScrollBar.h"
#include "View.h"
#include "ViewPrivate.h"
#include "WindowCore.h"
#include "WindowPrivate.h"

using Interface::WindowCore;

namespace {

// Types with no case of their own, B_TITLED_WINDOW among them, get the titled look. The
// constructor that takes a type and SetType() both use this mapping, so a type means the same look
// in either place.
window_look LookFor(window_type type)
{
	switch (type) {
	case B_DOCUMENT_WINDOW:
		return B_DOCUMENT_WINDOW_LOOK;
	case B_MODAL_WINDOW:
		return B_MODAL_WINDOW_LOOK;
	case B_BORDERED_WINDOW:
		return B_BORDERED_WINDOW_LOOK;
	case B_FLOATING_WINDOW:
		return B_FLOATING_WINDOW_LOOK;
	case B_UNTYPED_WINDOW:
		return B_NO_BORDER_WINDOW_LOOK;
	default:
		return B_TITLED_WINDOW_LOOK;
	}
}

// Only modal and floating types get a feel of their own, and both at application scope. The subset
// and all-application feels can't be reached through a type; they need SetFeel() or the
// constructor that takes a feel.
window_feel FeelFor(window_type type)
{
	switch (type) {
	case B_MODAL_WINDOW:
		return B_MODAL_APP_WINDOW_FEEL;
	case B_FLOATING_WINDOW:
		return B_FLOATING_APP_WINDOW_FEEL;
	default:
		return B_NORMAL_WINDOW_FEEL;
	}
}

// The display's flags for the window's look, feel and flags.
uint32 DisplayFlags(const WindowCore& core)
{
	// Built from zero on each call, so a bit cleared in fFlags, or a feel that is no longer modal,
	// drops out of the result. Callers pass on the whole set, not a change to it.
	uint32 flags = 0;
	if (core.fFlags & B_NOT_MOVABLE)
		flags |= Display::kNotMovable;
	if (core.fFlags & (B_NOT_RESIZABLE))
		flags |= Display::kNotResizable;
	if (core.fFlags & B_NOT_ZOOMABLE)
		flags |= Display::kNotZoomable;
	if (core.fFlags & B_NOT_CLOSABLE)
		flags |= Display::kNotClosable;
	if (core.fFlags & B_NOT_MINIMIZABLE)
		flags |= Display::kNotMinimizable;
	if (core.fFlags & B_AVOID_FOCUS)
		flags |= Display::kAvoidFocus;
	// The display flag is the same for the subset, application and all scopes. For modal feels the
	// scope reaches the registry instead, through UpdateModal().
	switch (core.fFeel) {
	case B_MODAL_SUBSET_WINDOW_FEEL:
	case B_MODAL_APP_WINDOW_FEEL:
	case B_MODAL_ALL_WINDOW_FEEL:
		flags |= Display::kModal;
		break;
	case B_FLOATING_SUBSET_WINDOW_FEEL:
	case B_FLOATING_APP_WINDOW_FEEL:
	case B_FLOATING_ALL_WINDOW_FEEL:
		flags |= Display::kFloating;
		break;
	default:
		break;
	}
	// A borderless window that never takes the focus is a menu's surface.
	if (core.fPopup || (core.fLook == B_NO_BORDER_WINDOW_LOOK && (core.fFlags & B_AVOID_FOCUS)))
		flags |= Display::kPopup | Display::kAvoidFocus;
	return flags;
}

// Makes (or, for a window never shown, makes again) the display window,
// owned by parent when it is a dialog, palette or pop-up of another window.
void CreateDisplayWindow(WindowCore& core, Display::WindowId parent)
{
	// The id and framebuffer belong to the window being destroyed, so both are reset before a new
	// one is requested.
	if (core.fId != Display::kNoWindow) {
		core.fBackend->DestroyWindow(core.fId);
		core.fId = Display::kNoWindow;
		core.fBuffer = Display::Framebuffer();
	}
	// A BRect's width is right minus left, one less than the pixels it covers, hence the + 1: a
	// limit of 99 becomes 100 pixels and 0 becomes 1. Clamping before the cast keeps a huge "no
	// limit" value within int32, at 32768.
	auto pixels = [](float size) {
		return static_cast<int32>(std::clamp(std::round(size) + 1, 1.0f, 32768.0f));
	};
	// The request is read entirely from the core, so frame, title, look, feel, flags and limits
	// must be set before this function is called.
	Display::WindowSpec request;
	request.frame = core.DisplayFrame(core.fFrame);
	request.title = Interface::DisplayText(core.fTitle);
	request.flags = DisplayFlags(core);
	request.parent = parent;
	request.limits = {pixels(core.fMinWidth), pixels(core.fMaxWidth), pixels(core.fMinHeight),
	                  pixels(core.fMaxHeight)};
	// A failed creation leaves the window without a display window. Callers test for kNoWindow
	// before they use the backend, so the BWindow still keeps its state.
	if (core.fBackend->CreateWindow(request, &core, &core.fId) != B_OK)
		core.fId = Display::kNoWindow;
	// The framebuffer comes when the window is shown or first draws (see
	// ApplyFrame).
}

bool IsModal(window_feel feel)
{
	return feel == B_MODAL_SUBSET_WINDOW_FEEL || feel == B_MODAL_APP_WINDOW_FEEL ||
	       feel == B_MODAL_ALL_WINDOW_FEEL;
}

// Tells the registry of modal windows that window shows (or not).
void UpdateModal(BWindow* window, const WindowCore& core)
{
	// A window is registered only while it is modal, shown (level 0) and has a display window.
	// Call this after a change to any of those or to the subset; the other branch also runs for
	// windows that were not registered. The third argument is false only for the subset feel,
	// where fSubset names the windows concerned.
	if (IsModal(core.fFeel) && core.fShowLevel == 0 && core.fId != Display::kNoWindow) {
		Interface::RegisterModal(window, core.fId, core.fFeel != B_MODAL_SUBSET_WINDOW_FEEL,
		                         core.fSubset);
	} else
		Interface::UnregisterModal(window);
}

// The root of a window's views. A document window leaves the square between
// its scroll bars to the top view; there it shows the resize corner in the
// panel colour with a faint diagonal grip, so that the square does not look
// like an unpainted hole. Lives on the window's thread.
class TopView : public BView
{
public:
	explicit TopView(BRect frame) : BView(frame, "top view", B_FOLLOW_ALL, B_WILL_DRAW) {}

	// The corner in the top view's (the window's) coordinates.
	static BRect CornerOf(BRect bounds)
	{
		// BRect edges are inclusive, so the + 1 makes the square exactly as wide as the bar: with
		// a width of 14 and a right edge of 199, it covers columns 186 to 199.
		return BRect(bounds.right - B_V_SCROLL_BAR_WIDTH + 1,
		             bounds.bottom - B_H_SCROLL_BAR_HEIGHT + 1, bounds.right, bounds.bottom);
	}

	void Draw(BRect update) override
	{
		// The look is checked at each draw, so SetLook() only has to invalidate the corner to make
		// the grip appear or vanish.
		if (Window() == nullptr || Window()->Look() != B_DOCUMENT_WINDOW_LOOK)
			return;
		BRect corner = CornerOf(Bounds());
		if (!corner.Intersects(update))
			return;
		rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		// The saved state keeps the copy mode and the grip's colours from leaking into later
		// drawing; PopState() below must match it.
		PushState();
		SetDrawingMode(B_OP_COPY);
		SetHighColor(panel);
		FillRect(corner);
		// Three diagonal rows of dots toward the corner, each with a lit
		// pixel below-right, as a grip that stays quiet on the panel.
		rgb_color dark = tint_color(panel, B_DARKEN_2_TINT);
		rgb_color light = tint_color(panel, B_LIGHTEN_2_TINT);
		// Row r holds r + 1 dots, 4 pixels apart. Row 0 is one dot at (right - 3, bottom - 3); row
		// 2 runs from (right - 11, bottom - 3) through (right - 7, bottom - 7) to (right - 3,
		// bottom - 11).
		for (int32 row = 0; row < 3; row++) {
			for (int32 dot = 0; dot <= row; dot++) {
				float x = corner.right - 3 - 4 * (row - dot);
				float y = corner.bottom - 3 - 4 * dot;
				SetHighColor(dark);
				// A rectangle whose edges coincide covers one pixel, again because edges are
				// inclusive.
				FillRect(BRect(x, y, x, y));
				SetHighColor(light);
				FillRect(BRect(x + 1, y + 1, x + 1, y + 1));
			}
		}
		PopState();
	}
};

// Each edge is rounded by itself, so the size can change slightly: 0.4 to 10.6 becomes 0 to 11,
// and the width goes from 10.2 to 11.
BRect WholePixels(BRect frame)
{
	return BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
	             std::round(frame.bottom));
}

} // namespace

// ---- Construction and teardown ----

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BLooper(title)
{
	InitWindow(frame, title, LookFor(type), FeelFor(type), flags, workspace);
	// InitWindow() creates fCore, so the type can only be stored afterwards. The display window
	// doesn't need it; its flags come from look and feel.
	fCore->fType = type;
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
                 uint32 workspace)
    : BLooper(title)
{
	InitWindow(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BBitmap* bitmap) : BLooper("offscreen window")
{
	// The null backend is what marks an offscreen window: IsOffscreenWindow() tests it, and Show()
	// returns at once because of it. The bitmap must not be null, since its bounds give the frame.
	fCore = std::make_unique<WindowCore>(this, nullptr, bitmap);
	BRect bounds = bitmap->Bounds();
	fCore->fFrame = bounds.OffsetToCopy(0, 0);
	fCore->fTopView = new BView(fCore->fFrame, "top view", B_FOLLOW_ALL, 0);
	fCore->fTopView->fIsTopView = true;
	// With a transparent view colour the top view has no background to fill, so it doesn't paint
	// over what the bitmap already holds.
	fCore->fTopView->SetViewColor(B_TRANSPARENT_COLOR);
	fCore->fTopView->AttachTo(this);
}

void BWindow::InitWindow(BRect frame, const char* title, window_look look, window_feel feel,
                         uint32 flags, uint32 workspace)
{
	// The core takes over the shared pointer below, which keeps the backend alive for as long as
	// the raw pointer beside it is in use.
	std::shared_ptr<Display::Backend> owner = Interface::SharedDisplayBackend();
	Display::Backend* backend = owner.get();
	fCore = std::make_unique<WindowCore>(this, backend, nullptr);
	WindowCore& core = *fCore;
	core.fBackendOwner = std::move(owner);
	core.fFrame = WholePixels(frame);
	core.fTitle = title != nullptr ? title : "";
	core.fLook = look;
	core.fFeel = feel;
	core.fFlags = flags;
	core.fWorkspaces = workspace;
	core.fSelf = BMessenger(this, this);

	// Must follow the assignments above, which it reads. There is no parent yet; AddToSubset() or
	// SetPopup() makes the window again when one becomes known before the loop runs.
	CreateDisplayWindow(core, Display::kNoWindow);

	core.fTopView = new TopView(Bounds());
	// Set before attaching, so that the view is already marked as the root when AttachTo() runs.
	core.fTopView->fIsTopView = true;
	core.fTopView->AttachTo(this);
	core.AddDefaultShortcuts();
	BLooper::Private(this).SetWindow(this);
}

BWindow::~BWindow()
{
	WindowCore& core = *fCore;
	Interface::UnregisterModal(this);
	BLooper::Private(this).SetWindow(nullptr);
	// No more events once the display window is gone; then the views go.
	if (core.fBackend != nullptr && core.fId != Display::kNoWindow)
		core.fBackend->DestroyWindow(core.fId);
	// Cleared before the views are detached, so a hook that calls back into the window finds no
	// display window to act on.
	core.fId = Display::kNoWindow;
	if (core.fTopView != nullptr) {
		BView* top = core.fTopView;
		// The detach hooks run while the views are still attached and can reach their window. Only
		// then is the tree cut loose, and the core's pointer is cleared before the delete.
		top->CallDetached();
		top->CallAllDetached();
		top->DetachFromWindow();
		core.fTopView = nullptr;
		delete top;
	}
}

void BWindow::Quit()
{
	// BLooper::Quit() must be called with the looper locked; a caller that already holds the lock
	// keeps it.
	if (!IsLocked())
		Lock();
	// The window disappears from the screen right away, even if its deletion has to wait for the
	// current message to end.
	if (fCore->fBackend != nullptr && fCore->fId != Display::kNoWindow && fCore->fDisplayShown) {
		fCore->fBackend->Hide(fCore->fId);
		fCore->fDisplayShown = false;
	}
	Interface::UnregisterModal(this);
	// From its own thread the window is deleted only after this message;
	// it stops counting as one of the application's windows now.
	BLooper::Private(this).SetWindow(nullptr);
	// Has to stay the last statement: the call may delete this window, so no member may be touched
	// after it.
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

thread_id BWindow::Run()
{
	return BLooper::Run();
}

// ---- Hooks ----

void BWindow::FrameMoved(BPoint /*newPosition*/) {}
void BWindow::FrameResized(float /*newWidth*/, float /*newHeight*/) {}
void BWindow::WindowActivated(bool /*active*/) {}
void BWindow::MenusBeginning() {}
void BWindow::MenusEnded() {}
void BWindow::Zoom(BPoint /*origin*/, float /*width*/, float /*height*/) {}
void BWindow::Minimize(bool /*minimize*/) {}
void BWindow::ScreenChanged(BRect /*screenFrame*/, color_space /*depth*/) {}
// SetWorkspaces() calls this after storing the new mask, so an override that asks Workspaces()
// already gets the new value.
void BWindow::WorkspacesChanged(uint32 /*oldWorkspaces*/, uint32 /*newWorkspaces*/) {}

// ---- Showing ----

void BWindow::Show()
{
	if (fCore->fBackend == nullptr)
		return;
	// A negative thread id means the loop has not been started.
	if (Thread() < 0) {
		// The first Show starts the loop; the constructor's lock passes to it.
		if (!IsLocked())
			Lock();
		Run();
	}
	BAutolock lock(this);
	// The level counts outstanding hides, and only reaching 0 shows the window. From shown (0),
	// two Hide() calls give 2; the first Show() brings it to 1 and returns, the second to 0 and
	// goes on.
	if (--fCore->fShowLevel != 0)
		return;
	fCore->fDisplayShown = true;
	// Needs the level already lowered to 0, or the window would be unregistered instead.
	UpdateModal(this, *fCore);
	fCore->InvalidateAll();
	if (fCore->fId != Display::kNoWindow) {
		// The first window to show ends the launch that is waiting for one.
		if (!fCore->fPopup)
			Interface::ClaimStartup(*fCore->fBackend, fCore->fId);
		fCore->fBackend->Show(fCore->fId);
	}
}

void BWindow::Hide()
{
	BAutolock lock(this);
	// Only the step from 0 to 1 hides the window; further calls just deepen the count.
	if (fCore->fShowLevel++ != 0)
		return;
	if (fCore->fBackend != nullptr && fCore->fId != Display::kNoWindow)
		fCore->fBackend->Hide(fCore->fId);
	fCore->fDisplayShown = false;
	UpdateModal(this, *fCore);
}

bool BWindow::IsHidden() const
{
	return fCore->fShowLevel > 0;
}

void BWindow::Activate(bool active)
{
	// Only activation is passed on; Activate(false) has no effect.
	if (fCore->fBackend == nullptr || fCore->fId == Display::kNoWindow || !active)
		return;
	if (!IsHidden())
		fCore->fBackend->Activate(fCore->fId);
}

bool BWindow::IsActive() const
{
	return fCore->fActive;
}

// ---- Views ----

void BWindow::AddChild(BView* child, BView* before)
{
	fCore->fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fCore->fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fCore->fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fCore->fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	return fCore->fTopView->FindView(name);
}

BView* BWindow::FindView(BPoint point) const
{
	BView* view = fCore->ViewAt(point);
	// The top view is internal, so a point over no other view gives null rather than exposing it.
	return view == fCore->fTopView ? nullptr : view;
}

BView* BWindow::CurrentFocus() const
{
	return fCore->fFocus;
}

BView* BWindow::LastMouseMovedView() const
{
	return fCore->fLastMouseView;
}

BView* BWindow::ChildrenRoot() const
{
	return fCore->fTopView;
}

// ---- Geometry ----

BRect BWindow::Frame() const
{
	return fCore->fFrame;
}

BRect BWindow::Bounds() const
{
	return fCore->Bounds();
}

void BWindow::MoveBy(float dx, float dy)
{
	// MoveTo() rounds the target, so small steps don't add up: from left 10, moving by 0.4 gives
	// 10.4, which rounds back to 10.
	MoveTo(fCore->fFrame.left + dx, fCore->fFrame.top + dy);
}

void BWindow::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BWindow::MoveTo(float x, float y)
{
	BRect frame = fCore->fFrame.OffsetToCopy(std::round(x), std::round(y));
	if (frame == fCore->fFrame)
		return;
	// The core takes the new frame before the display is told of it, and the early return above
	// spares both when nothing changes.
	fCore->ApplyFrame(frame, true, false, false);
	if (fCore->fBackend != nullptr && fCore->fId != Display::kNoWindow)
		fCore->fBackend->SetFrame(fCore->fId, fCore->DisplayFrame(frame));
}

void BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fCore->fFrame.Width() + dx, fCore->fFrame.Height() + dy);
}

void BWindow::ResizeTo(float width, float height)
{
	// Limits apply before rounding and comparing, so a request beyond a limit the window already
	// sits at ends as no change. Callers need not clamp first.
	fCore->ClampToLimits(&width, &height);
	BRect frame = fCore->fFrame;
	frame.right = frame.left + std::round(width);
	frame.bottom = frame.top + std::round(height);
	if (frame == fCore->fFrame)
		return;
	fCore->ApplyFrame(frame, false, true, false);
	if (fCore->fBackend != nullptr && fCore->fId != Display::kNoWindow)
		fCore->fBackend->SetFrame(fCore->fId, fCore->DisplayFrame(frame));
}

void BWindow::CenterOnScreen()
{
	BRect screen = BScreen(this).Frame();
	BRect frame = Frame();
	// On a screen from 0 to 1919, a frame of width 399 goes to (1919 - 399) / 2 = 760. With width
	// 400 the result is 759.5, and the floor leaves the odd pixel on the right.
	MoveTo(std::floor(screen.left + (screen.Width() - frame.Width()) / 2),
	       std::floor(screen.top + (screen.Height() - frame.Height()) / 2));
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	WindowCore& core = *fCore;
	// Minimums are at least 0 and maximums at least their minimum, so the range is never inverted:
	// a request for 200 to 100 is stored as 200 to 200.
	core.fMinWidth = std::max(0.0f, minWidth);
	core.fMaxWidth = std::max(core.fMinWidth, maxWidth);
	core.fMinHeight = std::max(0.0f, minHeight);
	core.fMaxHeight = std::max(core.fMinHeight, maxHeight);
	if (core.fBackend != nullptr && core.fId != Display::kNoWindow) {
		// Same conversion as in CreateDisplayWindow(); the two must agree, or limits would shift
		// when a window is made again.
		auto pixels = [](float size) {
			return static_cast<int32>(std::clamp(std::round(size) + 1, 1.0f, 32768.0f));
		};
		Display::SizeLimits limits{pixels(core.fMinWidth), pixels(core.fMaxWidth),
		                           pixels(core.fMinHeight), pixels(core.fMaxHeight)};
		core.fBackend->SetSizeLimits(core.fId, limits);
	}
	// The current size may fall outside the new limits; the window is resized only if clamping
	// changes it.
	float width = Frame().Width();
	float height = Frame().Height();
	core.ClampToLimits(&width, &height);
	if (width != Frame().Width() || height != Frame().Height())
		ResizeTo(width, height);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                            float* maxHeight) const
{
	// Each pointer may be null when the caller doesn't want that value.
	if (minWidth != nullptr)
		*minWidth = fCore->fMinWidth;
	if (maxWidth != nullptr)
		*maxWidth = fCore->fMaxWidth;
	if (minHeight != nullptr)
		*minHeight = fCore->fMinHeight;
	if (maxHeight != nullptr)
		*maxHeight = fCore->fMaxHeight;
}

void BWindow::SetZoomLimits(float /*maxWidth*/, float /*maxHeight*/) {}

void BWindow::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	// The frame's left top is the window's origin on the screen: with the frame at (100, 50),
	// window point (5, 5) is screen point (105, 55). The other conversions follow the same offset,
	// and rectangles keep their size.
	return point + fCore->fFrame.LeftTop();
}

void BWindow::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fCore->fFrame.LeftTop();
}

void BWindow::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fCore->fFrame.LeftTop());
}

void BWindow::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

BRect BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fCore->fFrame.LeftTop());
}

// ---- Properties ----

void BWindow::SetTitle(const char* title)
{
	fCore->fTitle = title != nullptr ? title : "";
	// The looper's name follows the title. Title() returns the text as given, while the display
	// gets the form DisplayText() makes of it.
	SetName(fCore->fTitle.c_str());
	if (fCore->fBackend != nullptr && fCore->fId != Display::kNoWindow)
		fCore->fBackend->SetTitle(fCore->fId, Interface::DisplayText(fCore->fTitle).c_str());
}

const char* BWindow::Title() const
{
	return fCore->fTitle.c_str();
}

status_t BWindow::SetFlags(uint32 flags)
{
	// Stored even if the backend then reports an error. Without a display window the result is
	// B_OK, and the flags are read when one is made.
	fCore->fFlags = flags;
	if (fCore->fBackend != nullptr && fCore->fId != Display::kNoWindow)
		return fCore->fBackend->SetFlags(fCore->fId, DisplayFlags(*fCore));
	return B_OK;
}

uint32 BWindow::Flags() const
{
	return fCore->fFlags;
}

status_t BWindow::SetType(window_type type)
{
	fCore->fType = type;
	// The look goes first because SetLook() sends nothing to the display; the SetFlags() inside
	// SetFeel() then sends flags computed from both new values.
	SetLook(LookFor(type));
	return SetFeel(FeelFor(type));
}

window_type BWindow::Type() const
{
	return fCore->fType;
}

status_t BWindow::SetLook(window_look look)
{
	// Worked out before fLook is overwritten, since leaving the document look must repaint the
	// corner just as taking it on does.
	bool corner = look == B_DOCUMENT_WINDOW_LOOK || fCore->fLook == B_DOCUMENT_WINDOW_LOOK;
	fCore->fLook = look;
	// The resize corner comes or goes with the document look.
	if (corner && fCore->fTopView != nullptr)
		fCore->fTopView->Invalidate(TopView::CornerOf(Bounds()));
	return B_OK;
}

window_look BWindow::Look() const
{
	return fCore->fLook;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fCore->fFeel = feel;
	UpdateModal(this, *fCore);
	// The flags themselves are unchanged, but DisplayFlags() derives the modal and floating bits
	// from the feel, so they have to be sent again.
	return SetFlags(fCore->fFlags);
}

window_feel BWindow::Feel() const
{
	return fCore->fFeel;
}

status_t BWindow::AddToSubset(BWindow* window)
{
	if (window == nullptr || window == this)
		return B_BAD_VALUE;
	if (fCore->fFeel != B_MODAL_SUBSET_WINDOW_FEEL && fCore->fFeel != B_FLOATING_SUBSET_WINDOW_FEEL)
		return B_BAD_VALUE;
	// Adding a window twice succeeds without a second entry, so one RemoveFromSubset() is enough
	// to take it out.
	if (std::find(fCore->fSubset.begin(), fCore->fSubset.end(), window) != fCore->fSubset.end())
		return B_OK;
	fCore->fSubset.push_back(window);
	// The display knows one owner, given when the window is made: a window
	// not yet shown is made again for its first subset window.
	if (fCore->fSubset.size() == 1 && Thread() < 0 && fCore->fBackend != nullptr)
		CreateDisplayWindow(*fCore, window->fCore->fId);
	// Comes after the possible remaking above, which changes the id that gets registered.
	UpdateModal(this, *fCore);
	return B_OK;
}

status_t BWindow::RemoveFromSubset(BWindow* window)
{
	auto it = std::find(fCore->fSubset.begin(), fCore->fSubset.end(), window);
	// Null ends here too, because AddToSubset() doesn't let it into the list.
	if (it == fCore->fSubset.end())
		return B_BAD_VALUE;
	fCore->fSubset.erase(it);
	UpdateModal(this, *fCore);
	return B_OK;
}

void BWindow::SetWorkspaces(uint32 workspaces)
{
	uint32 old = fCore->fWorkspaces;
	fCore->fWorkspaces = workspaces;
	if (old != workspaces)
		WorkspacesChanged(old, workspaces);
}

uint32 BWindow::Workspaces() const
{
	return fCore->fWorkspaces;
}

void BWindow::SetPulseRate(bigtime_t rate)
{
	// Zero and negative rates are both stored as 0, and the looper gets the same value that
	// PulseRate() reports.
	fCore->fPulseRate = rate > 0 ? rate : 0;
	BLooper::Private(this).SetPulseRate(fCore->fPulseRate);
}

bigtime_t BWindow::PulseRate() const
{
	return fCore->fPulseRate;
}

bool BWindow::IsOffscreenWindow() const
{
	return fCore->fBackend == nullptr;
}

// ---- Private ----

Display::WindowId BWindow::Private::DisplayId() const
{
	return fWindow->fCore->fId;
}

void BWindow::Private::SetPopup(BWindow* parent)
{
	WindowCore& core = *fWindow->fCore;
	// Set before either branch below, as both compute the display flags from it. Show() also reads
	// it, so that a pop-up doesn't end the wait for the first window.
	core.fPopup = true;
	if (core.fBackend == nullptr)
		return;
	// A parent can only be given at creation, so a window whose loop hasn't started is made again;
	// one already running just gets new flags and parent is not used.
	if (fWindow->Thread() < 0)
		CreateDisplayWindow(core, parent != nullptr ? parent->fCore->fId : Display::kNoWindow);
	else if (core.fId != Display::kNoWindow)
		core.fBackend->SetFlags(core.fId, DisplayFlags(core));
}

void BWindow::Private::FlushNow()
{
	// Pending drawing has to be done first, so that the presenting step after it includes the
	// result.
	fWindow->UpdateIfNeeded();
	fWindow->fCore->PresentDirty();
}
