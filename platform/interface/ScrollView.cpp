// BScrollView: placing the target and the bars, and drawing the border.
#include "ScrollView.h"

#include "ScrollBar.h"
#include "private/ControlLook.h"

using namespace Controls;

// Wraps a target view in a border with optional scroll bars along its right and bottom edges. The
// outer frame is computed from the target's before the base class is built; the constructor then
// moves the target inside the border and lays the bars against it. BorderSize gives the thickness
// that both steps must agree on, and Draw strokes that many one-pixel rings.
float BScrollView::BorderSize(border_style border)
{
	return border == B_FANCY_BORDER ? 2 : (border == B_PLAIN_BORDER ? 1 : 0);
}

BRect BScrollView::FrameFor(BView* target, bool horizontal, bool vertical, border_style border)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 10, 10);
	float size = BorderSize(border);
	// A negative inset grows the frame, so the target keeps its size and its place: (0, 0, 99, 99)
	// with a fancy border becomes (-2, -2, 101, 101) before room for the bars is added.
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
                         bool horizontal, bool vertical, border_style border)
    : BView(FrameFor(target, horizontal, vertical, border), name, resizingMode,
            flags | B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fBorder(border)
{
	SetViewColor(Look::Panel());
	float size = BorderSize(border);
	BRect targetFrame;
	if (target != nullptr) {
		// The same size, but placed in the scroll view's own coordinates, where the bars are
		// positioned too.
		targetFrame = target->Frame().OffsetToCopy(size, size);
		target->MoveTo(size, size);
		AddChild(target);
	}
	if (vertical) {
		// Starts one pixel past the target's inclusive right edge and is exactly
		// B_V_SCROLL_BAR_WIDTH pixels wide, the room FrameFor added.
		BRect frame(targetFrame.right + 1, targetFrame.top,
		            targetFrame.right + B_V_SCROLL_BAR_WIDTH, targetFrame.bottom);
		fVertical = new BScrollBar(frame, "_VSB_", target, 0, 100, B_VERTICAL);
		// Bars go before the target, so that deleting the scroll view
		// deletes them while the target they point at still lives.
		AddChild(fVertical, target);
	}
	if (horizontal) {
		BRect frame(targetFrame.left, targetFrame.bottom + 1, targetFrame.right,
		            targetFrame.bottom + B_H_SCROLL_BAR_HEIGHT);
		fHorizontal = new BScrollBar(frame, "_HSB_", target, 0, 100, B_HORIZONTAL);
		AddChild(fHorizontal, target);
	}
}

BScrollView::~BScrollView() = default;

BScrollBar* BScrollView::ScrollBar(orientation direction) const
{
	return direction == B_HORIZONTAL ? fHorizontal : fVertical;
}

// Changes only what Draw strokes; the target and the bars stay where the constructor put them.
void BScrollView::SetBorder(border_style border)
{
	fBorder = border;
	if (Window() != nullptr)
		Invalidate();
}

void BScrollView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	Invalidate();
}

void BScrollView::Draw(BRect)
{
	BRect bounds = Bounds();
	if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(Look::Frame());
		StrokeRect(bounds);
	} else if (fBorder == B_FANCY_BORDER) {
		SetHighColor(Look::Shadow());
		StrokeRect(bounds);
		SetHighColor(Look::Frame());
		StrokeRect(bounds.InsetByCopy(1, 1));
	}
}
