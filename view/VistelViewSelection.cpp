// The selection: the mouse hooks that make, drag and move it or scroll the
// image, the floating copy and its merge into the image, the selection
// commands and the marching-ants frame.
#include "VistelView.h"

#include <algorithm>

#include <Bitmap.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include "Scaler.h"
#include "VistelConstants.h"

namespace {

// How often a selection drag looks at the mouse.
constexpr bigtime_t kDragPollInterval = 25000;

// Taking the rows as an array of eight lets callers pass a braced list, which cannot be assigned
// to pattern::data directly.
void SetRows(pattern& target, const uint8 (&rows)[8])
{
	std::copy(std::begin(rows), std::end(rows), target.data);
}

} // namespace

uint32 VistelView::GetMouseButtons()
{
	BPoint where;
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	return EffectiveButtons(buttons, modifiers());
}

// Lets a lone primary button stand in for the others: with Control it counts as secondary, with
// Shift as tertiary, and Control wins when both are held. Other buttons and combinations pass
// through unchanged.
uint32 VistelView::EffectiveButtons(uint32 buttons, uint32 keys)
{
	if (buttons != B_PRIMARY_MOUSE_BUTTON)
		return buttons;
	if ((keys & B_CONTROL_KEY) != 0)
		return B_SECONDARY_MOUSE_BUTTON;
	if ((keys & B_SHIFT_KEY) != 0)
		return B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}

uint32 VistelView::PressedButtons()
{
	// The press itself says which buttons went down. Asking the mouse
	// instead would, for a quick click whose release is already queued,
	// see no button at all and ignore the click.
	const BMessage* press = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
	int32 buttons = 0;
	if (press != nullptr && press->what == B_MOUSE_DOWN &&
	    press->FindInt32("buttons", &buttons) == B_OK) {
		int32 keys = 0;
		if (press->FindInt32("modifiers", &keys) != B_OK)
			keys = static_cast<int32>(modifiers());
		return EffectiveButtons(static_cast<uint32>(buttons), static_cast<uint32>(keys));
	}
	return GetMouseButtons();
}

void VistelView::MouseDown(BPoint where)
{
	MakeFocus(true);
	// Without an image there is nothing to select, drag or scroll; the
	// menu still opens.
	const BPoint p = fBitmap != nullptr ? ViewToImage(where) : BPoint(0, 0);
	const uint32 buttons = PressedButtons();
	// Tested first, so inside a selection the secondary button drags and the menu opens only
	// outside it. The test uses fSelectionRect, where the selection lies now, not fCopyFromRect,
	// where its pixels came from.
	if (fBitmap != nullptr && fHasSelection && fSelectionRect.Contains(p) &&
	    (buttons & (B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON)) != 0)
		DragSelection(p);
	else if (buttons == B_PRIMARY_MOUSE_BUTTON && fBitmap != nullptr)
		StartRubberBand(p);
	else if (buttons == B_SECONDARY_MOUSE_BUTTON)
		ShowPopUpMenu(ConvertToScreen(where));
	else if (buttons == B_TERTIARY_MOUSE_BUTTON && fBitmap != nullptr) {
		// Keeps pointer events coming when the pointer leaves the view, so the release is not
		// missed.
		SetMouseEventMask(B_POINTER_EVENTS, 0);
		fMovesImage = true;
		// In screen coordinates here, because view coordinates shift as the view scrolls;
		// StartRubberBand keeps an image coordinate in the same field.
		fFirstPoint = ConvertToScreen(where);
		Invalidate();
	}
}

void VistelView::DragSelection(BPoint p)
{
	// Made on the first drag only. Later drags move the same floating copy, and the image itself
	// stays unchanged until MergeSelection.
	if (fSelBitmap == nullptr)
		fSelBitmap = CopySelection(255);
	BeginDrag(p);
	// The window's thread stays here until every button is up, as the drag
	// is one gesture; a move that ends outside the view moves nothing.
	BPoint q;
	uint32 buttons = 0;
	do {
		GetMouse(&q, &buttons, true);
		if (buttons != 0)
			snooze(kDragPollInterval);
	} while (buttons != 0);
	if (fBitmap != nullptr && Bounds().Contains(q)) {
		const BPoint image = ViewToImage(q);
		BRect moved = fSelectionRect;
		moved.OffsetBy(image.x - p.x, image.y - p.y);
		// The selection may hang over an edge, which GetSelMergeRects allows for, but a move that
		// takes it wholly off the image is ignored.
		if (moved.Intersects(fBitmap->Bounds())) {
			fSelectionRect = moved;
			Invalidate();
		}
	}
	fAnimateSelection = true;
}

void VistelView::StartRubberBand(BPoint p)
{
	// Must come before SetHasSelection, which deletes the floating copy; the other way round,
	// moved pixels would be lost instead of drawn into the image.
	MergeSelection();
	SetHasSelection(true);
	fMakesSelection = true;
	SetMouseEventMask(B_POINTER_EVENTS, 0);
	ConstrainToImage(p);
	fFirstPoint = p;
	fCopyFromRect.Set(p.x, p.y, p.x, p.y);
	fSelectionRect = fCopyFromRect;
	Invalidate();
}

void VistelView::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (fMakesSelection)
		UpdateSelectionRect(where, false);
	else if (fMovesImage)
		MoveImage();
}

void VistelView::MouseUp(BPoint where)
{
	if (fMakesSelection) {
		UpdateSelectionRect(where, true);
		fMakesSelection = false;
	} else if (fMovesImage) {
		MoveImage();
		// MoveImage clears the flag and redraws by itself once it sees the button up, so this
		// covers only the case where it did not.
		if (fMovesImage) {
			fMovesImage = false;
			Invalidate();
		}
	}
	fAnimateSelection = true;
}

void VistelView::UpdateSelectionRect(BPoint point, bool mouseUp)
{
	if (fBitmap == nullptr)
		return;
	const BRect old = fCopyFromRect;
	BPoint p = ViewToImage(point);
	ConstrainToImage(p);
	// Sorts the corners so that dragging in any direction gives a valid rectangle: from an anchor
	// at (40, 30) to (10, 50) it is (10, 30, 40, 50).
	fCopyFromRect.Set(std::min(p.x, fFirstPoint.x), std::min(p.y, fFirstPoint.y),
	                  std::max(p.x, fFirstPoint.x), std::max(p.y, fFirstPoint.y));
	fSelectionRect = fCopyFromRect;
	// A click without movement, or a sliver, leaves no selection.
	if (mouseUp && fCopyFromRect.Width() * fCopyFromRect.Height() <= 1)
		SetHasSelection(false);
	// A selection dropped on release needs a redraw even if its rectangle did not change, or its
	// frame would stay on screen. Joining the old and new rectangles erases the former frame and
	// draws the present one.
	if (fCopyFromRect != old || !fHasSelection) {
		BRect changed = ImageToView(old | fCopyFromRect);
		changed.InsetBy(-1, -1);
		Invalidate(changed);
	}
}

void VistelView::MoveImage()
{
	BPoint where;
	uint32 buttons = 0;
	GetMouse(&where, &buttons, true);
	const BPoint screen = ConvertToScreen(where);
	// Previous minus present position: moving the pointer 5 to the right scrolls by -5, so the
	// image follows the pointer.
	const BPoint delta = fFirstPoint - screen;
	fFirstPoint = screen;
	ScrollRestrictedBy(delta.x, delta.y);
	// Goes through EffectiveButtons, so in a drag made with Shift and the primary button, letting
	// go of Shift ends it too.
	if ((GetMouseButtons() & B_TERTIARY_MOUSE_BUTTON) == 0) {
		fMovesImage = false;
		Invalidate();
	}
}

void VistelView::ConstrainToImage(BPoint& point)
{
	if (fBitmap != nullptr)
		point.ConstrainTo(fBitmap->Bounds());
}

// Clamps the two corners separately: a rectangle over an edge is cut to the part inside, and one
// wholly outside collapses onto the border.
void VistelView::ConstrainToImage(BRect& rect)
{
	BPoint leftTop = rect.LeftTop();
	BPoint rightBottom = rect.RightBottom();
	ConstrainToImage(leftTop);
	ConstrainToImage(rightBottom);
	rect.Set(leftTop.x, leftTop.y, rightBottom.x, rightBottom.y);
}

// Deletes the floating copy for true as well as false, so a caller that wants its pixels kept must
// merge first.
void VistelView::SetHasSelection(bool hasSelection)
{
	DeleteSelBitmap();
	fHasSelection = hasSelection;
	// The window enables its Cut, Copy and Clear items from this; it is told
	// also when nothing changed.
	BMessage message(MSG_SELECTION);
	message.AddBool("has_selection", fHasSelection);
	SendToWindow(&message);
}

void VistelView::SelectAll()
{
	if (fBitmap == nullptr)
		return;
	SetHasSelection(true);
	const BRect bounds = fBitmap->Bounds();
	fCopyFromRect.Set(0, 0, bounds.Width(), bounds.Height());
	fSelectionRect = fCopyFromRect;
	Invalidate();
}

void VistelView::ClearSelection()
{
	if (!fHasSelection)
		return;
	SetHasSelection(false);
	Invalidate();
}

void VistelView::DeleteSelBitmap()
{
	delete fSelBitmap;
	fSelBitmap = nullptr;
}

// Returns a new bitmap that the caller owns, or null without a selection or image or when the
// bitmap is invalid. The pixels come from the floating copy if there is one, else from the image
// at fCopyFromRect.
BBitmap* VistelView::CopySelection(uint8 alpha)
{
	if (!fHasSelection || fBitmap == nullptr)
		return nullptr;
	const BRect r(0, 0, fSelectionRect.Width(), fSelectionRect.Height());
	const color_space space = alpha == 255 ? fBitmap->ColorSpace() : B_RGBA32;
	BBitmap* copy = new BBitmap(r, B_BITMAP_ACCEPTS_VIEWS, space);
	if (!copy->IsValid()) {
		delete copy;
		return nullptr;
	}
	if (!copy->Lock())
		return copy;
	BView* view = new BView(r, nullptr, 0, B_WILL_DRAW);
	copy->AddChild(view);
	if (fSelBitmap != nullptr)
		view->DrawBitmap(fSelBitmap, fSelBitmap->Bounds(), r);
	else
		view->DrawBitmap(fBitmap, fCopyFromRect, r);
	if (alpha != 255) {
		// Lowers every pixel's alpha by the difference; colours stay.
		view->SetDrawingMode(B_OP_SUBTRACT);
		view->SetHighColor(0, 0, 0, 255 - alpha);
		view->FillRect(r, B_SOLID_HIGH);
	}
	// Drawing is queued to the server; Sync waits until it has reached the bitmap, before the view
	// goes and the caller uses the pixels.
	view->Sync();
	copy->RemoveChild(view);
	delete view;
	copy->Unlock();
	return copy;
}

// Finds the part of the floating copy that lies over the image and where it goes, at equal sizes
// so nothing is scaled. With an image 0 to 99 across and a selection from -10 to 19, the
// destination is 0 to 19 and the source 10 to 29.
void VistelView::GetSelMergeRects(BRect& srcBits, BRect& destRect)
{
	if (fBitmap == nullptr || fSelBitmap == nullptr)
		return;
	destRect = fSelectionRect;
	ConstrainToImage(destRect);
	srcBits.left = fSelectionRect.left < 0 ? -fSelectionRect.left : 0;
	srcBits.top = fSelectionRect.top < 0 ? -fSelectionRect.top : 0;
	const BRect image = fBitmap->Bounds();
	const BRect floating = fSelBitmap->Bounds();
	if (fSelectionRect.right > image.right)
		srcBits.right = srcBits.left + (destRect.right - destRect.left);
	else
		srcBits.right = floating.right;
	if (fSelectionRect.bottom > image.bottom)
		srcBits.bottom = srcBits.top + (destRect.bottom - destRect.top);
	else
		srcBits.bottom = floating.bottom;
}

// Draws image and floating copy into a new bitmap, since a view can draw only into one created to
// accept views, and DoImageOperation's results are not. If that bitmap cannot be made or locked,
// image and floating copy both stay as they were. fHasSelection is left to the caller.
void VistelView::MergeSelection()
{
	if (!fHasSelection || fSelBitmap == nullptr || fBitmap == nullptr)
		return;
	const BRect bounds = fBitmap->Bounds();
	BBitmap* merged = new BBitmap(bounds, B_BITMAP_ACCEPTS_VIEWS, fBitmap->ColorSpace());
	if (!merged->IsValid() || !merged->Lock()) {
		delete merged;
		return;
	}
	BView* view = new BView(bounds, nullptr, 0, B_WILL_DRAW);
	merged->AddChild(view);
	view->DrawBitmap(fBitmap, bounds, bounds);
	BRect source(0, 0, -1, -1);
	BRect destination(0, 0, -1, -1);
	GetSelMergeRects(source, destination);
	view->DrawBitmap(fSelBitmap, source, destination);
	view->Sync();
	merged->RemoveChild(view);
	delete view;
	merged->Unlock();

	DeleteScaler();
	DeleteSelBitmap();
	delete fBitmap;
	fBitmap = merged;
}

void VistelView::InitPatterns()
{
	SetRows(fPatternRight, {0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00});
	SetRows(fPatternLeft, {0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff});
	SetRows(fPatternTop, {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33});
	SetRows(fPatternBottom, {0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc, 0xcc});
}

// Advances the dashes one pixel round the frame: up the right side, left along the top, down the
// left side and right along the bottom. After four calls the patterns set by InitPatterns are
// back.
void VistelView::RotatePatterns()
{
	const uint8 firstRight = fPatternRight.data[0];
	for (int i = 0; i < 7; i++)
		fPatternRight.data[i] = fPatternRight.data[i + 1];
	fPatternRight.data[7] = firstRight;

	const uint8 lastLeft = fPatternLeft.data[7];
	for (int i = 7; i > 0; i--)
		fPatternLeft.data[i] = fPatternLeft.data[i - 1];
	fPatternLeft.data[0] = lastLeft;

	const uint8 top = fPatternTop.data[0];
	const uint8 bottom = fPatternBottom.data[0];
	// Bits shifted out at one end re-enter at the other, and the cast drops those above the byte:
	// 0x33 becomes 0x66. Reading row 0 is enough, as all eight rows of these two patterns are
	// equal.
	const uint8 topRotated = static_cast<uint8>((top << 1) | (top >> 7));
	const uint8 bottomRotated = static_cast<uint8>((bottom >> 1) | (bottom << 7));
	for (int i = 0; i < 8; i++) {
		fPatternTop.data[i] = topRotated;
		fPatternBottom.data[i] = bottomRotated;
	}
}

void VistelView::AnimateSelection(bool enabled)
{
	fAnimateSelection = enabled;
}

void VistelView::DrawSelectionBox(BRect frame)
{
	if (fBitmap == nullptr)
		return;
	BRect r = frame;
	ConstrainToImage(r);
	// Confines the low colour, which paints the patterns' zero bits, to this frame.
	PushState();
	SetLowColor(255, 255, 255, 0);
	const BRect v = ImageToView(r);
	StrokeLine(BPoint(v.left, v.top), BPoint(v.right, v.top), fPatternTop);
	// The sides stop one unit short of each corner, which the top and bottom lines already cover.
	StrokeLine(BPoint(v.right, v.top + 1), BPoint(v.right, v.bottom - 1), fPatternRight);
	StrokeLine(BPoint(v.left, v.bottom), BPoint(v.right, v.bottom), fPatternBottom);
	StrokeLine(BPoint(v.left, v.top + 1), BPoint(v.left, v.bottom - 1), fPatternLeft);
	PopState();
}
