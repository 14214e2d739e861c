// Where the image lies in the view: placement with zoom, fit modes and
// alignment, the scroll bars that follow it, restricted scrolling and the
// mapping between image and view coordinates.
#include "VistelView.h"

#include <cmath>

#include <Bitmap.h>
#include <Message.h>
#include <ScrollBar.h>

#include "Scaler.h"

namespace {

constexpr float kBorderMargin = 16.0f;
constexpr float kZoomStep = 0.25f;
constexpr float kSmallestZoom = 0.25f;
constexpr float kSmallStep = 10.0f;
constexpr float kLargeStep = 100.0f;
constexpr float kWheelFactor = 40.0f;

// View units per image unit along one axis. The placed size divided by the
// image's size, widths as right minus left; where that is no positive finite
// number (an image one pixel across, or one placed a pixel wide or less at a
// small zoom) the pixel counts are used, and failing those the zoom, so that
// every mapped coordinate stays finite.
float MappingScale(float placedWidth, float imageWidth, float zoom)
{
	float scale = imageWidth > 0 ? placedWidth / imageWidth : 0;
	if (std::isfinite(scale) && scale > 0)
		return scale;
	scale = (placedWidth + 1) / (imageWidth + 1);
	if (std::isfinite(scale) && scale > 0)
		return scale;
	return std::isfinite(zoom) && zoom > 0 ? zoom : 1.0f;
}

} // namespace

BRect VistelView::AlignBitmap()
{
	BRect rect = fBitmap->Bounds();
	BRect bounds = Bounds();
	// Room for the image inside its one-pixel frame.
	const float availableWidth = bounds.Width() - 1;
	const float availableHeight = bounds.Height() - 1;
	if (availableWidth == 0 || availableHeight == 0)
		return rect;

	const bool fitted =
	        (fShrinkToBounds &&
	         (bounds.Width() <= rect.Width() || bounds.Height() <= rect.Height())) ||
	        (fZoomToBounds && bounds.Width() > rect.Width() && bounds.Height() > rect.Height());
	if (fitted) {
		const float w = rect.right - rect.left + 1;
		const float h = rect.bottom - rect.top + 1;
		float s = availableWidth / w;
		const float scaledHeight = s * h;
		if (scaledHeight <= availableHeight) {
			rect.right = availableWidth - 1;
			rect.bottom = std::trunc(scaledHeight) - 1;
			rect.OffsetBy(0, (availableHeight - (rect.bottom - rect.top)) * 0.5f);
		} else {
			s = availableHeight / h;
			const float scaledWidth = s * w;
			rect.right = std::trunc(scaledWidth) - 1;
			rect.bottom = availableHeight - 1;
			rect.OffsetBy((availableWidth - (rect.right - rect.left)) * 0.5f, 0);
		}
	} else {
		rect.right = std::trunc((rect.right + 1) * fZoom) - 1;
		rect.bottom = std::trunc((rect.bottom + 1) * fZoom) - 1;
		if (fHAlignment == B_ALIGN_CENTER && rect.Width() < availableWidth)
			rect.OffsetBy(static_cast<float>((availableWidth - rect.Width()) * 0.5f), 0);
		else if (fHasBorder)
			rect.OffsetBy(kBorderMargin, 0);
		if (fVAlignment == B_ALIGN_MIDDLE && rect.Height() < availableHeight)
			rect.OffsetBy(0, static_cast<float>((availableHeight - rect.Height()) * 0.5f));
		else if (fHasBorder)
			rect.OffsetBy(0, kBorderMargin);
	}
	// Room for the frame.
	rect.OffsetBy(1, 1);
	return rect;
}

void VistelView::SetZoom(float zoom)
{
	// The scaler made for the old size would only waste work.
	if (fScaleBilinear && zoom != fZoom)
		DeleteScaler();
	fZoom = zoom;
	FixupScrollBars();
	Invalidate();
}

void VistelView::ZoomIn()
{
	SetZoom(fZoom + kZoomStep);
}

void VistelView::ZoomOut()
{
	if (fZoom > kSmallestZoom)
		SetZoom(fZoom - kZoomStep);
}

void VistelView::SetShrinkToBounds(bool enable)
{
	if (enable == fShrinkToBounds)
		return;
	SettingsSetBool("ShrinkToBounds", enable);
	fShrinkToBounds = enable;
	FixupScrollBars();
	Invalidate();
}

void VistelView::SetZoomToBounds(bool enable)
{
	if (enable == fZoomToBounds)
		return;
	SettingsSetBool("ZoomToBounds", enable);
	fZoomToBounds = enable;
	FixupScrollBars();
	Invalidate();
}

void VistelView::SetAlignment(alignment horizontal, vertical_alignment vertical)
{
	if (horizontal == fHAlignment && vertical == fVAlignment)
		return;
	fHAlignment = horizontal;
	fVAlignment = vertical;
	FixupScrollBars();
	Invalidate();
}

void VistelView::FixupScrollBars()
{
	BRect placed(0, 0, 0, 0);
	float width = 0;
	float height = 0;
	if (fBitmap != nullptr) {
		placed = AlignBitmap();
		width = placed.Width();
		height = placed.Height();
	}
	BRect bounds = Bounds();
	FixupScrollBar(B_HORIZONTAL, width, bounds.Width());
	FixupScrollBar(B_VERTICAL, height, bounds.Height());
}

void VistelView::FixupScrollBar(orientation which, float length, float viewLength)
{
	BScrollBar* bar = ScrollBar(which);
	if (bar == nullptr)
		return;
	if (fHasBorder)
		length += 2 * kBorderMargin;
	float range = length - viewLength;
	if (range < 0)
		range = 0;
	float proportion = length > 0 ? viewLength / length : 1;
	if (proportion > 1)
		proportion = 1;
	bar->SetRange(0, range);
	bar->SetProportion(proportion);
	bar->SetSteps(kSmallStep, kLargeStep);
}

float VistelView::LimitToRange(float delta, orientation which)
{
	BScrollBar* bar = ScrollBar(which);
	if (bar == nullptr)
		return delta;
	const float value = bar->Value();
	float target = value + delta;
	float min = 0;
	float max = 0;
	bar->GetRange(&min, &max);
	if (target < min)
		target = min;
	if (target > max)
		target = max;
	return target - value;
}

void VistelView::ScrollRestricted(float dx, float dy)
{
	if (dx != 0)
		dx = LimitToRange(dx, B_HORIZONTAL);
	if (dy != 0)
		dy = LimitToRange(dy, B_VERTICAL);

	// The caption stays at the bottom of the visible area instead of being
	// carried along with the image.
	const bool showCaption = fShowCaption;
	if (showCaption) {
		fShowCaption = false;
		EraseCaption();
	}
	ScrollBy(dx, dy);
	if (showCaption) {
		fShowCaption = true;
		DrawCaption();
	}
}

void VistelView::ScrollRestrictedBy(float dx, float dy)
{
	ScrollRestricted(dx, dy);
}

void VistelView::MouseWheelChanged(BMessage* message)
{
	float dx = 0;
	float dy = 0;
	if (message->FindFloat("be:wheel_delta_x", &dx) != B_OK)
		dx = 0;
	if (message->FindFloat("be:wheel_delta_y", &dy) != B_OK)
		dy = 0;
	ScrollRestricted(kWheelFactor * dx, kWheelFactor * dy);
}

void VistelView::FrameResized(float, float)
{
	// A size passed through on the way, such as the display's late
	// confirmations of an earlier frame, may make the scroll bars clamp the
	// position; that is no reason to let go of a held one.
	fResizing = true;
	FixupScrollBars();
	if (fHoldsScroll && Bounds().Width() == fHeldBounds.Width() &&
	    Bounds().Height() == fHeldBounds.Height())
		ScrollTo(fHeldScroll);
	fResizing = false;
}

void VistelView::ScrollTo(BPoint where)
{
	if (!fResizing)
		fHoldsScroll = false;
	BView::ScrollTo(where);
}

void VistelView::HoldScrollPosition(BPoint where)
{
	ScrollTo(where);
	fHoldsScroll = true;
	fHeldScroll = where;
	fHeldBounds = Bounds();
}

void VistelView::FlushToLeftTop()
{
	if (fBitmap == nullptr)
		return;
	BRect placed = AlignBitmap();
	ScrollTo(placed.LeftTop());
}

void VistelView::Setup(BRect placed)
{
	BRect image = fBitmap->Bounds();
	fLeft = placed.left;
	fTop = placed.top;
	fScaleX = MappingScale(placed.Width(), image.Width(), fZoom);
	fScaleY = MappingScale(placed.Height(), image.Height(), fZoom);
}

BPoint VistelView::ImageToView(BPoint p) const
{
	return BPoint(p.x * fScaleX + fLeft, p.y * fScaleY + fTop);
}

BRect VistelView::ImageToView(BRect r) const
{
	BPoint leftTop = ImageToView(r.LeftTop());
	BPoint rightBottom = ImageToView(r.RightBottom());
	return BRect(leftTop, rightBottom);
}

BPoint VistelView::ViewToImage(BPoint p) const
{
	return BPoint((p.x - fLeft) / fScaleX, (p.y - fTop) / fScaleY);
}
