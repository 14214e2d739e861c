// The window core's pixels, geometry, visible regions and update cycle.
#include "WindowCore.h"

#include <algorithm>
#include <cmath>

#include "Bitmap.h"
#include "FirstFrame.h"
#include "View.h"
#include "ViewPrivate.h"

namespace Interface {

namespace {

clipping_rect ToClipping(const BRect& rect)
{
	return {static_cast<int32>(std::floor(rect.left + 0.5f)),
	        static_cast<int32>(std::floor(rect.top + 0.5f)),
	        static_cast<int32>(std::floor(rect.right + 0.5f)),
	        static_cast<int32>(std::floor(rect.bottom + 0.5f))};
}

// Presenting many small rectangles costs more than one bounding box.
constexpr int32 kMaxPresentRects = 16;

} // namespace

WindowCore::WindowCore(BWindow* window, Display::Backend* backend, BBitmap* bitmap)
    : fWindow(window), fBackend(backend), fBitmap(bitmap)
{
}

WindowCore::~WindowCore() = default;

// ---- Pixels ----

Raster::Surface WindowCore::Surface()
{
	Raster::Surface surface;
	if (fBitmap != nullptr) {
		color_space space = fBitmap->ColorSpace();
		if (!fBitmap->IsValid() || (space != B_RGB32 && space != B_RGBA32))
			return surface;
		surface.bits = static_cast<uint8*>(fBitmap->Bits());
		surface.width = fBitmap->Bounds().IntegerWidth() + 1;
		surface.height = fBitmap->Bounds().IntegerHeight() + 1;
		surface.bytesPerRow = fBitmap->BytesPerRow();
		surface.format =
		        space == B_RGBA32 ? Raster::PixelFormat::kRGBA32 : Raster::PixelFormat::kRGB32;
		return surface;
	}
	EnsureFramebuffer();
	surface.bits = fBuffer.bits;
	surface.width = fBuffer.width;
	surface.height = fBuffer.height;
	surface.bytesPerRow = fBuffer.bytesPerRow;
	surface.format = Raster::PixelFormat::kRGB32;
	return surface;
}

void WindowCore::EnsureFramebuffer()
{
	if (fBackend == nullptr || fId == Display::kNoWindow)
		return;
	int32 width = PixelWidth();
	int32 height = PixelHeight();
	if (fBuffer.bits != nullptr && fBuffer.width == width && fBuffer.height == height)
		return;
	Display::Framebuffer buffer;
	if (fBackend->GetFramebuffer(fId, width, height, &buffer) == B_OK)
		fBuffer = buffer;
	else
		fBuffer = Display::Framebuffer();
}

void WindowCore::AddDirty(const clipping_rect& rect)
{
	if (fBackend != nullptr)
		fDirty.Include(rect);
}

void WindowCore::PresentDirty()
{
	// What an update on its way redraws goes out with that update: sent
	// now, it would show what the drawing is about to replace (the black of
	// a framebuffer new after a resize), at the cost of a whole present.
	if (fUpdatePending)
		fDirty.Exclude(&fInvalid);
	if (fDirty.CountRects() == 0)
		return;
	if (fBackend == nullptr || fId == Display::kNoWindow || fBuffer.bits == nullptr) {
		fDirty.MakeEmpty();
		return;
	}
	std::vector<Display::IntRect> rects;
	if (fDirty.CountRects() > kMaxPresentRects) {
		clipping_rect frame = fDirty.FrameInt();
		rects.push_back({frame.left, frame.top, frame.right, frame.bottom});
	} else {
		for (int32 i = 0; i < fDirty.CountRects(); i++) {
			clipping_rect rect = fDirty.RectAtInt(i);
			rects.push_back({rect.left, rect.top, rect.right, rect.bottom});
		}
	}
	clipping_rect whole = {0, 0, fBuffer.width - 1, fBuffer.height - 1};
	BRegion left;
	left.Include(whole);
	left.Exclude(&fDirty);
	if (left.CountRects() == 0) {
		fWholePresentTime = system_time();
		fWholePresentBounds = whole;
	}
	fDirty.MakeEmpty();
	fBackend->Present(fId, rects.data(), static_cast<int32>(rects.size()));
	Launch::NoteFirstFrame();
}

// ---- Geometry ----

int32 WindowCore::PixelWidth() const
{
	return std::max(1, static_cast<int32>(std::lround(fFrame.Width())) + 1);
}

int32 WindowCore::PixelHeight() const
{
	return std::max(1, static_cast<int32>(std::lround(fFrame.Height())) + 1);
}

BRect WindowCore::Bounds() const
{
	return BRect(0, 0, fFrame.Width(), fFrame.Height());
}

Display::IntRect WindowCore::DisplayFrame(BRect frame) const
{
	clipping_rect rect = ToClipping(frame);
	return {rect.left, rect.top, rect.right, rect.bottom};
}

void WindowCore::ClampToLimits(float* width, float* height) const
{
	*width = std::clamp(*width, fMinWidth, fMaxWidth);
	*height = std::clamp(*height, fMinHeight, fMaxHeight);
}

void WindowCore::ApplyFrame(BRect frame, bool moved, bool resized, bool fromDisplay)
{
	bool sizeChanged = frame.Width() != fFrame.Width() || frame.Height() != fFrame.Height();
	fFrame = frame;
	if (sizeChanged) {
		// Only a framebuffer there is follows the frame: a window resized
		// before it first draws (to fit its content, then by the window
		// manager) takes pixels once, at the size it shows at.
		if (fBuffer.bits != nullptr)
			EnsureFramebuffer();
		fTopView->SetFrame(Bounds());
		GeometryChanged();
		InvalidateAll();
	}
	if (!fromDisplay)
		return;
	if (moved)
		fWindow->FrameMoved(frame.LeftTop());
	if (resized)
		fWindow->FrameResized(frame.Width(), frame.Height());
}

// ---- Views ----

BRegion WindowCore::AreaRegion(BView* view)
{
	BRegion area;
	if (view->fIsTopView || view->fParent == nullptr) {
		area.Set(clipping_rect{0, 0, PixelWidth() - 1, PixelHeight() - 1});
		return area;
	}
	if (view->fHidden)
		return area;
	area = AreaRegion(view->fParent);
	area.IntersectWith(BView::Private(view).FramePixels());
	return area;
}

const BRegion& WindowCore::VisibleRegion(BView* view)
{
	auto found = fVisible.find(view);
	if (found != fVisible.end())
		return found->second;
	BRegion visible = AreaRegion(view);
	if ((view->fFlags & B_DRAW_ON_CHILDREN) == 0) {
		for (BView* child : view->fChildren) {
			if (!child->fHidden)
				visible.Exclude(BView::Private(child).FramePixels());
		}
	}
	return fVisible.emplace(view, std::move(visible)).first->second;
}

// The deepest shown view containing point, later siblings on top.
BView* WindowCore::DeepestAt(BView* view, BPoint point)
{
	for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it) {
		BView* child = *it;
		if (child->fHidden)
			continue;
		if (child->fFrame.Contains(point))
			return DeepestAt(child, child->ConvertFromParent(point));
	}
	return view;
}

BView* WindowCore::ViewAt(BPoint where) const
{
	if (fTopView == nullptr || !Bounds().Contains(where))
		return nullptr;
	return DeepestAt(fTopView, where);
}

void WindowCore::ViewDetached(BView* view)
{
	if (fFocus == view) {
		fFocus = nullptr;
		fWindow->SetPreferredHandler(nullptr);
	}
	if (fLastMouseView == view)
		fLastMouseView = nullptr;
	if (fDrawingView == view)
		fDrawingView = nullptr;
	fMasked.erase(std::remove_if(fMasked.begin(), fMasked.end(),
	                             [view](const MaskedView& masked) { return masked.view == view; }),
	              fMasked.end());
	fVisible.erase(view);
}

void WindowCore::SetFocus(BView* view)
{
	BView* previous = fFocus;
	fFocus = view;
	fWindow->SetPreferredHandler(view);
	if (previous != nullptr && previous != view)
		previous->MakeFocus(false);
}

// ---- Updates ----

void WindowCore::Invalidate(const BRegion& region)
{
	if (fBackend == nullptr || region.CountRects() == 0)
		return;
	fInvalid.Include(&region);
	ScheduleUpdate();
}

void WindowCore::ScheduleUpdate()
{
	if (fUpdatePending)
		return;
	fUpdatePending = true;
	// One update message per burst; if it cannot be queued now, the update
	// runs after the message being handled.
	if (fWindow->Thread() >= 0) {
		BMessage update(kMsgUpdate);
		fUpdateQueued = fSelf.SendMessage(&update, static_cast<BHandler*>(nullptr), 0) == B_OK;
	}
}

void WindowCore::InvalidateAll()
{
	if (fTopView != nullptr)
		Invalidate(AreaRegion(fTopView));
}

void WindowCore::ScrollContents(BView* view, int32 dx, int32 dy)
{
	GeometryChanged();
	// A view's area is its frame within its parents: one rectangle.
	BRegion area = AreaRegion(view);
	if (area.CountRects() == 0)
		return;
	clipping_rect frame = area.FrameInt();
	Raster::Surface surface =
	        fShowLevel == 0 && fUpdatesDisabled == 0 ? Surface() : Raster::Surface();
	bool copy = surface.bits != nullptr && std::abs(dx) <= frame.right - frame.left &&
	            std::abs(dy) <= frame.bottom - frame.top;
	if (!copy) {
		Invalidate(area);
		return;
	}
	// What waits to be redrawn moves with the content.
	BRegion pending = fInvalid;
	pending.IntersectWith(&area);
	fInvalid.Exclude(&area);
	pending.OffsetBy(-dx, -dy);
	pending.IntersectWith(&area);
	fInvalid.Include(&pending);

	BRegion exposed = area;
	BRegion kept = area;
	kept.OffsetBy(-dx, -dy);
	exposed.Exclude(&kept);
	fInvalid.Include(&exposed);

	// Only pixels that stay valid move: a view scrolled while all of it
	// waits to be redrawn, as on a window's resizing, copies nothing.
	BRegion moved = area;
	moved.Exclude(&fInvalid);
	if (moved.CountRects() > 0) {
		clipping_rect into = moved.FrameInt();
		Raster::IntRect pixels{frame.left, frame.top, frame.right + 1, frame.bottom + 1};
		Raster::IntRect clip{into.left, into.top, into.right + 1, into.bottom + 1};
		Raster::CopyPixels(surface, {&clip, 1}, pixels, {frame.left - dx, frame.top - dy});
		AddDirty(into);
	}
	if (fInvalid.CountRects() > 0)
		ScheduleUpdate();
}

const BRegion& WindowCore::DrawClip(BView* view)
{
	if (view == fDrawingView)
		return fDrawingClip;
	return VisibleRegion(view);
}

// Draws view and its children where they meet region, parents first.
void WindowCore::DrawTree(BView* view, const BRegion& region)
{
	WindowCore& core = *this;
	if (view->fHidden || view->fWindow == nullptr)
		return;
	BRegion clip = core.VisibleRegion(view);
	clip.IntersectWith(&region);
	bool draws = clip.CountRects() > 0;
	BRect updateRect;
	if (draws) {
		core.fDrawingView = view;
		core.fDrawingClip = clip;
		updateRect = BView::Private(view).FromWindow(clip.Frame());
		if (view->fViewColor != B_TRANSPARENT_COLOR) {
			view->PushState();
			view->SetDrawingMode(B_OP_COPY);
			view->SetHighColor(view->fViewColor);
			view->SetScale(1.0f);
			view->SetOrigin(0, 0);
			view->FillRect(view->Bounds());
			view->PopState();
		}
		if ((view->fFlags & B_WILL_DRAW) != 0)
			view->Draw(updateRect);
		core.fDrawingView = nullptr;
	}
	// A child may be removed or deleted by a Draw; walk a copy.
	std::vector<BView*> children = view->fChildren;
	for (BView* child : children) {
		if (std::find(view->fChildren.begin(), view->fChildren.end(), child) !=
		    view->fChildren.end())
			DrawTree(child, region);
	}
	if (draws &&
	    (view->fFlags & (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) == (B_WILL_DRAW | B_DRAW_ON_CHILDREN)) {
		core.fDrawingView = view;
		core.fDrawingClip = clip;
		view->DrawAfterChildren(updateRect);
		core.fDrawingView = nullptr;
	}
}

void WindowCore::Update()
{
	fUpdatePending = false;
	fUpdateQueued = false;
	// Updates disabled keep the region for EnableUpdates; a hidden window is
	// redrawn whole when shown again.
	if (fUpdatesDisabled > 0 || fTopView == nullptr)
		return;
	if (fShowLevel > 0) {
		fInvalid.MakeEmpty();
		return;
	}
	BRegion region = fInvalid;
	fInvalid.MakeEmpty();
	region.IntersectWith(clipping_rect{0, 0, PixelWidth() - 1, PixelHeight() - 1});
	EnsureFramebuffer();
	if (fBuffer.bits == nullptr)
		return;
	DrawTree(fTopView, region);
	fDirty.Include(&region);
	PresentDirty();
}

} // namespace Interface
