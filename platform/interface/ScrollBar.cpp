// BScrollBar: value, range and steps, the link with its target view, the
// arrows, track and thumb, and the wheel.
#include "ScrollBar.h"

#include "AppDefs.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/ScrollBarLink.h"

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace Controls;

namespace {

// Maps a value within a range to a thumb position and back, and keeps that value in step with the
// scroll position of a target view. User input goes through SetValue, which stores the value and
// then scrolls the target through ValueChanged; scrolling that starts at the target comes in
// through SyncFromTarget, which does not scroll it again. Drawing and hit testing share the same
// geometry methods, measured along the bar's axis. The bar and its target point at each other, so
// a change of target has to go through Unlink and Link.
constexpr float kMinThumbLength = 12;

uint32 DefaultResizingMode(orientation direction)
{
	return direction == B_HORIZONTAL ? (B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM)
	                                 : (B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT);
}

} // namespace

BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
                       orientation direction)
    : BView(frame, name, DefaultResizingMode(direction), B_WILL_DRAW | B_FRAME_EVENTS),
      fTarget(target), fMin(min), fMax(std::max(min, max)), fOrientation(direction)
{
	static std::once_flag once;
	// Registers the static callback once per process, so that the view code can update a bar
	// without calling this class directly.
	std::call_once(once, [] { Interface::SetScrollBarSync(&BScrollBar::SyncFromTarget); });
	SetViewColor(Look::Panel());
	Link();
}

BScrollBar::~BScrollBar()
{
	Unlink();
}

// The target's back pointer lets the target's scrolling move the bar. The
// link holds both ways for the bar's whole life, whatever is attached:
// whichever of the two goes first clears the other's pointer (here, and in
// ~BView for the target), so either may be deleted first.
void BScrollBar::Link()
{
	if (fTarget == nullptr || fLinked)
		return;
	// A view has one slot per orientation, so a horizontal and a vertical bar can share a target.
	BScrollBar*& slot = fOrientation == B_HORIZONTAL ? fTarget->fHorizontalScrollBar
	                                                 : fTarget->fVerticalScrollBar;
	slot = this;
	fLinked = true;
}

void BScrollBar::Unlink()
{
	if (fTarget == nullptr || !fLinked)
		return;
	BScrollBar*& slot = fOrientation == B_HORIZONTAL ? fTarget->fHorizontalScrollBar
	                                                 : fTarget->fVerticalScrollBar;
	// Another bar may have taken the slot since, and its link must survive this one's going.
	if (slot == this)
		slot = nullptr;
	fLinked = false;
}

// Only stores and redraws. Calling ValueChanged here would send the target's own scrolling back to
// it.
void BScrollBar::SyncFromTarget(BScrollBar* bar, float value)
{
	value = std::clamp(value, bar->fMin, bar->fMax);
	if (value == bar->fValue)
		return;
	bar->fValue = value;
	if (bar->Window() != nullptr)
		bar->Invalidate();
}

void BScrollBar::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Does nothing when the constructor or SetTarget has already made the link.
	Link();
}

void BScrollBar::DetachedFromWindow()
{
	BView::DetachedFromWindow();
}

void BScrollBar::SetValue(float value)
{
	// Rounding comes before clamping so that a fractional limit holds: with a maximum of 99.7, a
	// request for 99.7 rounds to 100 and is brought back to 99.7.
	value = std::clamp(roundf(value), fMin, fMax);
	if (value == fValue)
		return;
	// Stored before the target is told, so if its scrolling comes back through SyncFromTarget, the
	// values match and the round ends there.
	fValue = value;
	if (Window() != nullptr)
		Invalidate();
	ValueChanged(value);
}

void BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == nullptr)
		return;
	// Starts from the target's current origin, so that scrolling along one axis keeps the position
	// on the other.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_HORIZONTAL)
		origin.x = newValue;
	else
		origin.y = newValue;
	fTarget->ScrollTo(origin);
}

void BScrollBar::SetProportion(float proportion)
{
	fProportion = std::clamp(proportion, 0.0f, 1.0f);
	if (Window() != nullptr)
		Invalidate();
}

void BScrollBar::SetRange(float min, float max)
{
	fMin = min;
	// A maximum below the minimum collapses the range to the minimum, which keeps the bounds
	// ordered as std::clamp requires.
	fMax = std::max(min, max);
	if (Window() != nullptr)
		Invalidate();
	// The value is set directly rather than through SetValue, so a fractional limit is taken
	// without rounding. The target scrolls only if the new range forced the value to move.
	float clamped = std::clamp(fValue, fMin, fMax);
	if (clamped != fValue) {
		fValue = clamped;
		ValueChanged(clamped);
	}
}

void BScrollBar::GetRange(float* min, float* max) const
{
	if (min != nullptr)
		*min = fMin;
	if (max != nullptr)
		*max = fMax;
}

void BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != nullptr)
		*smallStep = fSmallStep;
	if (largeStep != nullptr)
		*largeStep = fLargeStep;
}

void BScrollBar::SetTarget(BView* target)
{
	// Must run while fTarget still names the old view, whose slot it clears.
	Unlink();
	fTarget = target;
	Link();
}

void BScrollBar::SetTarget(const char* targetName)
{
	// Without a window or a name, or when no view has that name, the target stays null and the bar
	// is detached from its old one.
	BView* target = nullptr;
	if (Window() != nullptr && targetName != nullptr)
		target = Window()->FindView(targetName);
	SetTarget(target);
}

void BScrollBar::GetPreferredSize(float* width, float* height)
{
	BRect bounds = Bounds();
	// BRect widths are one less than the pixel count, hence the -1. Along the bar's length the
	// current size is kept.
	if (width != nullptr)
		*width = fOrientation == B_VERTICAL ? B_V_SCROLL_BAR_WIDTH - 1 : bounds.Width();
	if (height != nullptr)
		*height = fOrientation == B_HORIZONTAL ? B_H_SCROLL_BAR_HEIGHT - 1 : bounds.Height();
}

void BScrollBar::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	Invalidate();
}

float BScrollBar::Length() const
{
	BRect bounds = Bounds();
	return fOrientation == B_HORIZONTAL ? bounds.Width() + 1 : bounds.Height() + 1;
}

// The arrows are squares of the bar's thickness at both ends.
float BScrollBar::TrackStart() const
{
	BRect bounds = Bounds();
	return fOrientation == B_HORIZONTAL ? bounds.Height() + 1 : bounds.Width() + 1;
}

// What lies between the two arrows: a bar 130 pixels long and 15 thick has a track of 100. A bar
// too short for both arrows gets 0.
float BScrollBar::TrackLength() const
{
	return std::max(Length() - 2 * TrackStart(), 0.0f);
}

// On a track of 100, a proportion of 0.25 gives 25 pixels, while 0.05 gives 5 and is raised to 12.
// The track length is the final limit, so on a track of 8 the thumb is 8. A proportion of 0 gives
// the minimum length.
float BScrollBar::ThumbLength() const
{
	float track = TrackLength();
	float length = fProportion > 0 ? floorf(track * fProportion) : kMinThumbLength;
	return std::min(std::max(length, kMinThumbLength), track);
}

float BScrollBar::ThumbStart() const
{
	// The thumb travels over the track minus its own length. With a track of 100, a thumb of 25
	// and value 50 in 0 to 100, the room is 75 and the thumb starts 38 pixels into the track. An
	// empty range puts it at the start.
	float room = TrackLength() - ThumbLength();
	float fraction = fMax > fMin ? (fValue - fMin) / (fMax - fMin) : 0;
	return TrackStart() + floorf(room * fraction + 0.5f);
}

BRect BScrollBar::ThumbFrame() const
{
	BRect bounds = Bounds();
	float start = ThumbStart();
	float end = start + ThumbLength() - 1;
	if (fOrientation == B_HORIZONTAL)
		return BRect(bounds.left + start, bounds.top, bounds.left + end, bounds.bottom);
	return BRect(bounds.left, bounds.top + start, bounds.right, bounds.top + end);
}

BRect BScrollBar::ArrowFrame(bool decrement) const
{
	BRect bounds = Bounds();
	float size = TrackStart() - 1;
	if (fOrientation == B_HORIZONTAL) {
		return decrement ? BRect(bounds.left, bounds.top, bounds.left + size, bounds.bottom)
		                 : BRect(bounds.right - size, bounds.top, bounds.right, bounds.bottom);
	}
	return decrement ? BRect(bounds.left, bounds.top, bounds.right, bounds.top + size)
	                 : BRect(bounds.left, bounds.bottom - size, bounds.right, bounds.bottom);
}

float BScrollBar::AxisCoordinate(BPoint point) const
{
	BRect bounds = Bounds();
	return fOrientation == B_HORIZONTAL ? point.x - bounds.left : point.y - bounds.top;
}

void BScrollBar::Draw(BRect)
{
	BRect bounds = Bounds();
	bool enabled = IsEnabledBar();
	SetHighColor(tint_color(Look::Panel(), B_DARKEN_1_TINT));
	FillRect(bounds);
	SetHighColor(Look::Frame());
	StrokeRect(bounds);
	bool horizontal = fOrientation == B_HORIZONTAL;
	Look::DrawScrollArrowButton(this, ArrowFrame(true), horizontal ? 0 : 2, fPressed == 1, enabled);
	Look::DrawScrollArrowButton(this, ArrowFrame(false), horizontal ? 1 : 3, fPressed == 2,
	                            enabled);
	// A disabled bar, or one with no track left, shows no thumb.
	if (enabled && TrackLength() > 0)
		Look::DrawScrollThumb(this, ThumbFrame(), true);
}

void BScrollBar::MouseDown(BPoint where)
{
	if (!IsEnabledBar())
		return;
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	if (ArrowFrame(true).Contains(where)) {
		// fPressed holds what the mouse went down on: 1 the decrementing arrow, 2 the incrementing
		// one, 3 the thumb, 0 nothing. Draw shows arrows as pressed by it, and MouseMoved drags
		// only on 3.
		fPressed = 1;
		SetValue(fValue - fSmallStep);
	} else if (ArrowFrame(false).Contains(where)) {
		fPressed = 2;
		SetValue(fValue + fSmallStep);
	} else if (ThumbFrame().Contains(where)) {
		fPressed = 3;
		// Remembers where in the thumb it was grabbed, so that it doesn't jump to the pointer on
		// the first move.
		fDragOffset = AxisCoordinate(where) - ThumbStart();
	} else {
		// A page step towards the click.
		float position = AxisCoordinate(where);
		SetValue(position < ThumbStart() ? fValue - fLargeStep : fValue + fLargeStep);
	}
	Invalidate();
}

void BScrollBar::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fPressed != 3)
		return;
	float room = TrackLength() - ThumbLength();
	// A thumb that fills its track can't move, and dividing by this room would fail.
	if (room <= 0)
		return;
	// The inverse of ThumbStart: with a room of 75, a thumb dragged to 30 pixels into the track
	// gives 0.4 of the range, which is 40 in 0 to 100. Dragging past either end stays at that
	// limit.
	float start = AxisCoordinate(where) - fDragOffset - TrackStart();
	SetValue(fMin + (fMax - fMin) * std::clamp(start / room, 0.0f, 1.0f));
}

void BScrollBar::MouseUp(BPoint)
{
	if (fPressed != 0) {
		fPressed = 0;
		Invalidate();
	}
}

void BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what != B_MOUSE_WHEEL_CHANGED) {
		BView::MessageReceived(message);
		return;
	}
	float deltaX = 0, deltaY = 0;
	message->FindFloat("be:wheel_delta_x", &deltaX);
	message->FindFloat("be:wheel_delta_y", &deltaY);
	// A horizontal bar takes the vertical wheel too, as users expect.
	float delta = fOrientation == B_HORIZONTAL && deltaX != 0 ? deltaX : deltaY;
	if (fOrientation == B_VERTICAL && deltaY == 0)
		delta = 0;
	// One wheel unit moves three small steps, so a delta of 1 with a small step of 10 scrolls by
	// 30. SetValue keeps the result in range.
	if (delta != 0 && IsEnabledBar())
		SetValue(fValue + delta * fSmallStep * 3);
}
