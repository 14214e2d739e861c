// BView: the view tree, geometry, coordinate conversion, visibility, focus
// and the hooks' defaults.
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Message.h"
#include "Region.h"
#include "ScrollBar.h"
#include "ScrollBarLink.h"
#include "ViewPrivate.h"
#include "ViewState.h"
#include "Window.h"
#include "WindowCore.h"

namespace {

// Halves go up: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3. The clamp comes
// first because converting a float beyond the int32 range is undefined.
int32 RoundEdge(float value)
{
	return static_cast<int32>(std::floor(std::clamp(value, -268435456.0f, 268435456.0f) + 0.5f));
}

// Where one edge goes when the parent grows by delta, for a resizing-mode
// nibble: 2 follows the far edge, 3 keeps the same fraction (centred).
float FollowEdge(float edge, uint32 rule, float delta)
{
	if (rule == 2)
		return edge + delta;
	if (rule == 3)
		return edge + delta / 2;
	// Other nibbles leave the edge where it is, at its old distance from the parent's left or top.
	return edge;
}

} // namespace

// ---- BView::Private ----

BPoint BView::Private::ToWindow(BPoint point) const
{
	// Each step turns a view's own coordinates into its parent's: take off the scroll position,
	// add the frame's corner. For a view scrolled to (0, 20) with its frame at (10, 30), the point
	// (5, 5) becomes (15, 15). The root's own frame and scroll position count too.
	for (const BView* view = fView; view != nullptr; view = view->fParent)
		point = point - view->fBoundsOrigin + view->fFrame.LeftTop();
	return point;
}

BRect BView::Private::ToWindow(BRect rect) const
{
	// The mapping is a pure shift with no scaling, so mapping (0, 0) gives the offset for every
	// point, and the rectangle keeps its size.
	BPoint offset = ToWindow(BPoint(0, 0));
	return rect.OffsetByCopy(offset);
}

BPoint BView::Private::FromWindow(BPoint point) const
{
	return point - ToWindow(BPoint(0, 0));
}

BRect BView::Private::FromWindow(BRect rect) const
{
	return rect.OffsetByCopy(-ToWindow(BPoint(0, 0)));
}

clipping_rect BView::Private::FramePixels() const
{
	BRect frame = fView->fFrame;
	// A frame is in the parent's coordinates, so the climb starts at the parent. Starting at the
	// view itself would count its own position and scrolling as well.
	if (fView->fParent != nullptr)
		frame = Private(fView->fParent).ToWindow(frame);
	// An invalid frame becomes the empty rectangle: edges are inclusive here, so a right edge of
	// -1 against a left edge of 0 covers no pixel.
	if (!frame.IsValid())
		return {0, 0, -1, -1};
	return {RoundEdge(frame.left), RoundEdge(frame.top), RoundEdge(frame.right),
	        RoundEdge(frame.bottom)};
}

// ---- Construction ----

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fResizingMode(resizingMode), fFlags(flags),
      fState(std::make_unique<Interface::ViewState>())
{
	// Frames sit on whole pixels, as the display shows them.
	fFrame = BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
	               std::round(frame.bottom));
}

// The steps run in order: let go of the scroll bars, leave the parent or window while the children
// are still in place, then delete the children, which the view owns. Virtual hooks called for this
// object from here reach BView's versions, since any derived part is already gone; the children
// still get their own overrides.
BView::~BView()
{
	// A bar that scrolls this view may outlive it: it must not keep the
	// pointer. (Fields only, so views need not link the scroll bar code.)
	for (BScrollBar* bar : {fHorizontalScrollBar, fVerticalScrollBar}) {
		// The bar may have been given another target since, and that link must stay.
		if (bar != nullptr && bar->fTarget == this) {
			bar->fTarget = nullptr;
			bar->fLinked = false;
		}
	}
	fHorizontalScrollBar = fVerticalScrollBar = nullptr;
	if (fParent != nullptr)
		RemoveSelf();
	else if (fWindow != nullptr) {
		// A top view whose window is going.
		CallDetached();
		DetachFromWindow();
	}
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		// With no parent, the child's destructor does not call RemoveSelf, which would look for it
		// in a child list that has already been emptied.
		child->fParent = nullptr;
		delete child;
	}
}

// ---- Hooks ----

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect /*updateRect*/) {}
void BView::DrawAfterChildren(BRect /*updateRect*/) {}
void BView::MouseDown(BPoint /*where*/) {}
void BView::MouseUp(BPoint /*where*/) {}
void BView::MouseMoved(BPoint /*where*/, uint32 /*transit*/, const BMessage* /*dragMessage*/) {}
void BView::KeyDown(const char* bytes, int32 numBytes)
{
	// Enter that the view does not use goes to the window's default button;
	// Tab moves the focus among the navigable views (Shift+Tab backwards).
	if (fWindow == nullptr || numBytes != 1)
		return;
	if (bytes[0] == B_ENTER) {
		fWindow->fCore->PressDefaultButton();
		return;
	}
	if (bytes[0] != B_TAB)
		return;
	// Without a current message this stays 0, and the focus moves forwards.
	int32 held = 0;
	if (BMessage* message = fWindow->CurrentMessage())
		message->FindInt32("modifiers", &held);
	fWindow->fCore->NavigateFocus((held & B_SHIFT_KEY) != 0);
}

void BView::KeyUp(const char* /*bytes*/, int32 /*numBytes*/) {}
void BView::Pulse() {}
void BView::FrameMoved(BPoint /*newPosition*/) {}
void BView::FrameResized(float /*newWidth*/, float /*newHeight*/) {}
void BView::WindowActivated(bool /*active*/) {}

void BView::MakeFocus(bool focus)
{
	if (fWindow == nullptr)
		return;
	Interface::WindowCore* core = fWindow->fCore.get();
	if (focus) {
		// Asking again for a focus the view already has does nothing, and giving it up counts only
		// for the view that holds it, so MakeFocus(false) cannot take the focus from another view.
		if (core->fFocus != this)
			core->SetFocus(this);
	} else if (core->fFocus == this)
		core->SetFocus(nullptr);
}

void BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

// ---- The tree ----

void BView::AddChild(BView* child, BView* before)
{
	// A refused child is left untouched and still belongs to the caller. An accepted one belongs
	// to this view, whose destructor deletes it.
	if (child == nullptr || child == this || child->fParent != nullptr || child->fWindow != nullptr)
		return;
	// If before is not among the children the search ends at end(), so the child is appended, just
	// as for a null before.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(before != nullptr ? position : fChildren.end(), child);
	child->fParent = this;
	if (fWindow == nullptr)
		return;
	// The whole subtree gets its window before the first hook runs, so an AttachedToWindow
	// override can already use the window and reach any view below it.
	child->AttachTo(fWindow);
	fWindow->fCore->GeometryChanged();
	child->CallAttached();
	child->CallAllAttached();
	child->Invalidate();
}

bool BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	// The area is taken and the hooks run while the child still has its window and its place in
	// the tree; after DetachFromWindow neither could be used.
	if (fWindow != nullptr) {
		Interface::WindowCore* core = fWindow->fCore.get();
		core->Invalidate(core->AreaRegion(child));
		child->CallDetached();
		child->CallAllDetached();
		child->DetachFromWindow();
		core->GeometryChanged();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = nullptr;
	// The child is not deleted: it belongs to the caller now, who may add it elsewhere.
	return true;
}

bool BView::RemoveSelf()
{
	return fParent != nullptr && fParent->RemoveChild(this);
}

int32 BView::CountChildren() const
{
	return static_cast<int32>(fChildren.size());
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[index];
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	// The last child has no next sibling. The search is linear, so walking a long child list this
	// way costs quadratic time.
	return it + 1 < siblings.end() ? *(it + 1) : nullptr;
}

BView* BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	auto& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	return it != siblings.begin() ? *(it - 1) : nullptr;
}

BView* BView::Parent() const
{
	// The window's top view is kept out of sight: a view directly below it reports no parent,
	// although fParent is set and coordinate conversion goes through it.
	return fParent != nullptr && fParent->fIsTopView ? nullptr : fParent;
}

BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	// Depth first: a child and everything below it are tried before the next child, so the first
	// match in that order wins. The view itself is not tested.
	for (BView* child : fChildren) {
		if (child->Name() != nullptr && std::strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

// Works from the top down. Messages a view does not handle pass to its parent, and from the root
// view to the window.
void BView::AttachTo(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	SetNextHandler(fParent != nullptr ? static_cast<BHandler*>(fParent) : window);
	// Only a window without a pulse gets this default rate; one that has been set is kept.
	if ((fFlags & B_PULSE_NEEDED) != 0 && window->PulseRate() == 0)
		window->SetPulseRate(500000);
	for (BView* child : fChildren)
		child->AttachTo(window);
}

// Works from the bottom up, the reverse of AttachTo. A view that has no window still passes the
// call to its children, then stops.
void BView::DetachFromWindow()
{
	for (BView* child : fChildren)
		child->DetachFromWindow();
	if (fWindow == nullptr)
		return;
	// The core is told first, while the view can still reach its window; fWindow is cleared last
	// because the lines between need it.
	fWindow->fCore->ViewDetached(this);
	fWindow->RemoveHandler(this);
	SetNextHandler(nullptr);
	fWindow = nullptr;
}

// A view's hook runs before those of its children. The loop goes by index and reads the size each
// round, because a hook may change the child list and so invalidate an iterator.
void BView::CallAttached()
{
	AttachedToWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAttached();
}

// Children first: when AllAttached reaches a view, everything below it has had both attach hooks.
void BView::CallAllAttached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAllAttached();
	AllAttached();
}

// Same order as CallAttached, parent before children. The window is still set, as detaching
// follows later.
void BView::CallDetached()
{
	DetachedFromWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallDetached();
}

// Children first, so a view hears AllDetached after everything below it has.
void BView::CallAllDetached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAllDetached();
	AllDetached();
}

// ---- Geometry ----

BRect BView::Bounds() const
{
	// The size comes from the frame and the corner from the scroll position: a frame of (10, 10,
	// 109, 59) scrolled to (0, 30) has the bounds (0, 30, 99, 79).
	return BRect(fBoundsOrigin.x, fBoundsOrigin.y, fBoundsOrigin.x + fFrame.Width(),
	             fBoundsOrigin.y + fFrame.Height());
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}

void BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BView::MoveTo(float x, float y)
{
	// Rounding the corner keeps frames on whole pixels, as the constructor does; the size is
	// unchanged.
	SetFrame(fFrame.OffsetToCopy(std::round(x), std::round(y)));
}

void BView::ResizeBy(float dWidth, float dHeight)
{
	ResizeTo(fFrame.Width() + dWidth, fFrame.Height() + dHeight);
}

void BView::ResizeTo(float width, float height)
{
	// Width is right minus left and edges are inclusive, so ResizeTo(99, 49) makes a view covering
	// 100 by 50 pixels.
	BRect frame = fFrame;
	frame.right = frame.left + std::round(width);
	frame.bottom = frame.top + std::round(height);
	SetFrame(frame);
}

// Moving and resizing both end here, also for children that follow their parent. An unchanged
// frame returns at once, with no redraw and no hooks.
void BView::SetFrame(BRect frame)
{
	if (frame == fFrame)
		return;
	float dWidth = frame.Width() - fFrame.Width();
	float dHeight = frame.Height() - fFrame.Height();
	bool moved = frame.LeftTop() != fFrame.LeftTop();
	bool resized = dWidth != 0 || dHeight != 0;
	Interface::WindowCore* core = fWindow != nullptr ? fWindow->fCore.get() : nullptr;
	// The old place must be invalidated before fFrame changes, since the area is worked out from
	// the current geometry. The new place follows below, once the core knows of the change.
	if (core != nullptr && !fIsTopView)
		core->Invalidate(core->AreaRegion(this));
	fFrame = frame;
	if (resized) {
		// Children are fitted first, each through its own SetFrame, so their frame hooks run
		// before this view's and FrameResized finds them in their new places.
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->ParentResized(dWidth, dHeight);
	}
	if (core != nullptr) {
		core->GeometryChanged();
		if (!fIsTopView)
			core->Invalidate(core->AreaRegion(this));
	}
	// The hooks need both a window and B_FRAME_EVENTS; without them the frame changes silently.
	if (fWindow != nullptr && (fFlags & B_FRAME_EVENTS) != 0) {
		if (moved)
			FrameMoved(fFrame.LeftTop());
		if (resized)
			FrameResized(fFrame.Width(), fFrame.Height());
	}
}

void BView::ParentResized(float dWidth, float dHeight)
{
	// One nibble for each edge, from the high end: left, top, right, bottom. If the parent grows
	// by 20, edges at 10 and 50 become 10 and 70 with nibbles 1 and 2 (the view stretches), or 20
	// and 60 with 3 and 3 (it stays centred).
	uint32 mode = fResizingMode;
	BRect frame = fFrame;
	frame.left = FollowEdge(frame.left, (mode >> 12) & 0xf, dWidth);
	frame.top = FollowEdge(frame.top, (mode >> 8) & 0xf, dHeight);
	frame.right = FollowEdge(frame.right, (mode >> 4) & 0xf, dWidth);
	frame.bottom = FollowEdge(frame.bottom, mode & 0xf, dHeight);
	// Half of an odd growth falls between pixels: a growth of 5 takes 10 to 12.5, which rounds to
	// 13.
	frame = BRect(std::round(frame.left), std::round(frame.top), std::round(frame.right),
	              std::round(frame.bottom));
	SetFrame(frame);
}

void BView::InvalidateGeometry()
{
	if (fWindow != nullptr)
		fWindow->fCore->GeometryChanged();
}

void BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fBoundsOrigin.x + dx, fBoundsOrigin.y + dy));
}

void BView::ScrollTo(float x, float y)
{
	ScrollTo(BPoint(x, y));
}

void BView::ScrollTo(BPoint where)
{
	where = BPoint(std::round(where.x), std::round(where.y));
	// The new position is stored before the scroll bars hear of it, so a call coming back with the
	// same position ends here.
	if (where == fBoundsOrigin)
		return;
	BPoint delta = where - fBoundsOrigin;
	fBoundsOrigin = where;
	// There may be no sync function, in which case the bars are left as they are.
	if (Interface::ScrollBarSync sync = Interface::GetScrollBarSync()) {
		if (fHorizontalScrollBar != nullptr)
			sync(fHorizontalScrollBar, where.x);
		if (fVerticalScrollBar != nullptr)
			sync(fVerticalScrollBar, where.y);
	}
	if (fWindow != nullptr)
		fWindow->fCore->ScrollContents(this, int32(delta.x), int32(delta.y));
}

BScrollBar* BView::ScrollBar(orientation direction) const
{
	return direction == B_HORIZONTAL ? fHorizontalScrollBar : fVerticalScrollBar;
}

// ---- Coordinate conversion ----

void BView::ConvertToParent(BPoint* point) const
{
	*point = ConvertToParent(*point);
}

BPoint BView::ConvertToParent(BPoint point) const
{
	// One step of Private::ToWindow: out of the scrolled contents, then to the frame's place in
	// the parent.
	return point - fBoundsOrigin + fFrame.LeftTop();
}

void BView::ConvertToParent(BRect* rect) const
{
	*rect = ConvertToParent(*rect);
}

BRect BView::ConvertToParent(BRect rect) const
{
	return rect.OffsetByCopy(fFrame.LeftTop() - fBoundsOrigin);
}

void BView::ConvertFromParent(BPoint* point) const
{
	*point = ConvertFromParent(*point);
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point + fBoundsOrigin - fFrame.LeftTop();
}

void BView::ConvertFromParent(BRect* rect) const
{
	*rect = ConvertFromParent(*rect);
}

BRect BView::ConvertFromParent(BRect rect) const
{
	return rect.OffsetByCopy(fBoundsOrigin - fFrame.LeftTop());
}

void BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	BPoint inWindow = Private(this).ToWindow(point);
	// Without a window the result stays in the coordinates the root view's frame is given in.
	return fWindow != nullptr ? fWindow->ConvertToScreen(inWindow) : inWindow;
}

void BView::ConvertToScreen(BRect* rect) const
{
	*rect = ConvertToScreen(*rect);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(ConvertToScreen(BPoint(0, 0)));
}

void BView::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	// Screen conversion is a shift as well, so taking away the screen position of (0, 0) reverses
	// it.
	return point - ConvertToScreen(BPoint(0, 0));
}

void BView::ConvertFromScreen(BRect* rect) const
{
	*rect = ConvertFromScreen(*rect);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-ConvertToScreen(BPoint(0, 0)));
}

// ---- Flags, visibility, focus ----

void BView::SetFlags(uint32 flags)
{
	// True only when the flag is newly set. Clearing it leaves the window's pulse rate alone.
	bool pulse = (flags & B_PULSE_NEEDED) != 0 && (fFlags & B_PULSE_NEEDED) == 0;
	// The exclusive or catches a change in either direction, on or off.
	bool drawOnChildren = ((flags ^ fFlags) & B_DRAW_ON_CHILDREN) != 0;
	fFlags = flags;
	if (fWindow != nullptr && pulse && fWindow->PulseRate() == 0)
		fWindow->SetPulseRate(500000);
	if (drawOnChildren)
		InvalidateGeometry();
}

void BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}

void BView::Show()
{
	// Showing and hiding do not count: one Show undoes any number of Hide calls.
	if (!fHidden)
		return;
	fHidden = false;
	if (fWindow != nullptr) {
		fWindow->fCore->GeometryChanged();
		Invalidate();
	}
}

void BView::Hide()
{
	if (fHidden)
		return;
	// The area is taken before fHidden is set, while the view still counts as visible.
	if (fWindow != nullptr) {
		Interface::WindowCore* core = fWindow->fCore.get();
		core->Invalidate(core->AreaRegion(this));
	}
	fHidden = true;
	InvalidateGeometry();
}

bool BView::IsHidden() const
{
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		if (view->fHidden)
			return true;
	}
	return fWindow != nullptr && fWindow->IsHidden();
}

bool BView::IsHidden(const BView* lookingFrom) const
{
	// Stops before lookingFrom, whose own state does not count. If it is not an ancestor the climb
	// goes on to the root; the window's state is not asked either way.
	for (const BView* view = this; view != nullptr && view != lookingFrom; view = view->fParent) {
		if (view->fHidden)
			return true;
	}
	return false;
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->fCore->fFocus == this;
}

// ---- Input ----

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	BPoint where;
	uint32 held = 0;
	if (fWindow != nullptr) {
		Interface::WindowCore* core = fWindow->fCore.get();
		Interface::PointerSample sample;
		// A waiting sample is preferred when the caller wants the queue, and it is in window
		// coordinates. The backend's current pointer is in screen coordinates, hence the two
		// conversions. A view without a window reports no buttons.
		if (checkMessageQueue && core->TakePointerSample(&sample)) {
			where = Private(this).FromWindow(sample.where);
			held = sample.buttons;
		} else if (core->fBackend != nullptr) {
			Display::PointerState pointer = core->fBackend->Pointer();
			where = ConvertFromScreen(BPoint(pointer.where.x, pointer.where.y));
			held = pointer.buttons;
		}
	}
	if (location != nullptr)
		*location = where;
	if (buttons != nullptr)
		*buttons = held;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	if (fWindow == nullptr)
		return B_ERROR;
	// Only while a button is down; it ends with the release.
	if (fWindow->fCore->fButtons == 0)
		return B_ERROR;
	fEventOptions = options;
	// The last argument sets this mask apart from the lasting one of SetEventMask; fEventMask is
	// not touched.
	fWindow->fCore->SetMouseMask(this, mask, true);
	return B_OK;
}

status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	// Stored even without a window; the core is told only if there is one.
	fEventMask = mask;
	fEventOptions = options;
	if (fWindow != nullptr)
		fWindow->fCore->SetMouseMask(this, mask, false);
	return B_OK;
}

// ---- Invalidation and showing ----

void BView::Invalidate(BRect rect)
{
	if (fWindow == nullptr || !rect.IsValid())
		return;
	Interface::WindowCore* core = fWindow->fCore.get();
	BRegion region(Private(this).ToWindow(rect));
	// Cutting to the view's area keeps a rectangle larger than the view from marking its
	// neighbours for redrawing.
	BRegion area = core->AreaRegion(this);
	region.IntersectWith(&area);
	core->Invalidate(region);
}

void BView::Invalidate(const BRegion* region)
{
	if (fWindow == nullptr || region == nullptr)
		return;
	Interface::WindowCore* core = fWindow->fCore.get();
	// Shifted as a copy, since the region belongs to the caller. Regions hold whole pixels, so the
	// offset is rounded first.
	BRegion inWindow(*region);
	BPoint offset = Private(this).ToWindow(BPoint(0, 0));
	inWindow.OffsetBy(RoundEdge(offset.x), RoundEdge(offset.y));
	BRegion area = core->AreaRegion(this);
	inWindow.IntersectWith(&area);
	core->Invalidate(inWindow);
}

void BView::Invalidate()
{
	if (fWindow == nullptr)
		return;
	Interface::WindowCore* core = fWindow->fCore.get();
	core->Invalidate(core->AreaRegion(this));
}

void BView::Flush() const
{
	if (fWindow != nullptr)
		fWindow->Flush();
}

void BView::Sync() const
{
	if (fWindow != nullptr)
		fWindow->Sync();
}
