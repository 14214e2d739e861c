// The selection as far as loading and drawing use it: the flag and its
// notification, the floating bitmap's lifetime, where the floating bitmap
// lands and the dashed frame.
// FIXME: the selection commands (mouse selection, select all, merging,
// marching-ants rotation) are completed with the next round.
#include "VistelView.h"

#include <Bitmap.h>
#include <Message.h>

#include "VistelConstants.h"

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

void VistelView::DeleteSelBitmap()
{
	delete fSelBitmap;
	fSelBitmap = nullptr;
}

void VistelView::ConstrainToImage(BPoint& point)
{
	if (fBitmap != nullptr)
		point.ConstrainTo(fBitmap->Bounds());
}

void VistelView::ConstrainToImage(BRect& rect)
{
	BPoint leftTop = rect.LeftTop();
	BPoint rightBottom = rect.RightBottom();
	ConstrainToImage(leftTop);
	ConstrainToImage(rightBottom);
	rect.Set(leftTop.x, leftTop.y, rightBottom.x, rightBottom.y);
}

void VistelView::GetSelMergeRects(BRect& srcBits, BRect& destRect)
{
	if (fBitmap == nullptr || fSelBitmap == nullptr)
		return;
	destRect = fSelectionRect;
	ConstrainToImage(destRect);
	srcBits.left = fSelectionRect.left < 0 ? -fSelectionRect.left : 0;
	srcBits.top = fSelectionRect.top < 0 ? -fSelectionRect.top : 0;
	BRect image = fBitmap->Bounds();
	BRect floating = fSelBitmap->Bounds();
	if (fSelectionRect.right > image.right)
		srcBits.right = srcBits.left + (destRect.right - destRect.left);
	else
		srcBits.right = floating.right;
	if (fSelectionRect.bottom > image.bottom)
		srcBits.bottom = srcBits.top + (destRect.bottom - destRect.top);
	else
		srcBits.bottom = floating.bottom;
}

void VistelView::DrawSelectionBox(BRect frame)
{
	if (fBitmap == nullptr)
		return;
	BRect r = frame;
	ConstrainToImage(r);
	PushState();
	SetLowColor(255, 255, 255, 0);
	const float left = r.left * fScaleX + fLeft;
	const float top = r.top * fScaleY + fTop;
	const float right = r.right * fScaleX + fLeft;
	const float bottom = r.bottom * fScaleY + fTop;
	StrokeLine(BPoint(left, top), BPoint(right, top), fPatternTop);
	StrokeLine(BPoint(right, top + 1), BPoint(right, bottom - 1), fPatternRight);
	StrokeLine(BPoint(left, bottom), BPoint(right, bottom), fPatternBottom);
	StrokeLine(BPoint(left, top + 1), BPoint(left, bottom - 1), fPatternLeft);
	PopState();
}

// FIXME: the selection commands are being written.
uint32 VistelView::GetMouseButtons()
{
	return 0;
}

void VistelView::UpdateSelectionRect(BPoint, bool) {}

void VistelView::SelectAll() {}

void VistelView::ClearSelection() {}

void VistelView::InitPatterns() {}

void VistelView::RotatePatterns() {}

void VistelView::AnimateSelection(bool enabled)
{
	fAnimateSelection = enabled;
}

BBitmap* VistelView::CopySelection(uint8)
{
	return nullptr;
}

void VistelView::MoveImage() {}

void VistelView::MergeSelection() {}
