// BBox: border styles and the label set into the top edge.
#include "Box.h"

#include "InterfaceDefs.h"
#include "private/ControlLook.h"

#include <cmath>

using namespace Controls;

// Draws a border with an optional label set into its top edge, and reports the area left inside.
// The setters only store the new state and, once the view is in a window, invalidate it; Draw
// works everything out again from that state. Draw and InnerFrame each measure the label with the
// current font, so their arithmetic has to change together.
BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags | B_WILL_DRAW), fBorder(border)
{
	SetViewColor(Look::Panel());
	SetLowColor(Look::Panel());
	SetFont(be_plain_font);
}

BBox::~BBox() = default;

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	if (Window() != nullptr)
		Invalidate();
}

void BBox::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	if (Window() != nullptr)
		Invalidate();
}

void BBox::AttachedToWindow()
{
	BView::AttachedToWindow();
}

void BBox::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// The right and bottom edges move with the size, so the whole view is redrawn, not just the
	// newly exposed part.
	Invalidate();
}

BRect BBox::InnerFrame() const
{
	BRect inner = Bounds();
	float inset = fBorder == B_FANCY_BORDER ? 2 : (fBorder == B_PLAIN_BORDER ? 1 : 0);
	inner.InsetBy(inset, inset);
	if (!fLabel.empty()) {
		font_height metrics;
		GetFontHeight(&metrics);
		// A label replaces the border's inset at the top: with ascent 11 and descent 3 the inside
		// starts at 16 instead of 2.
		inner.top = Bounds().top + ceilf(metrics.ascent + metrics.descent) + 2;
	}
	return inner;
}

void BBox::Draw(BRect)
{
	BRect frame = Bounds();
	font_height metrics;
	GetFontHeight(&metrics);
	float labelHeight = ceilf(metrics.ascent + metrics.descent);
	// Lowers the top line to run behind the label's middle: a label 15 high moves it down by 7.
	if (!fLabel.empty())
		frame.top += floorf(labelHeight / 2);
	if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(Look::Frame());
		StrokeRect(frame);
	} else if (fBorder == B_FANCY_BORDER) {
		// An etched line: a shaded line with a lit one inside it.
		SetHighColor(Look::Shadow());
		StrokeRect(frame);
		BRect inner = frame.InsetByCopy(1, 1);
		if (inner.IsValid()) {
			SetHighColor(Look::Light());
			StrokeLine(inner.LeftTop(), inner.RightTop());
			StrokeLine(inner.LeftTop(), inner.LeftBottom());
		}
		// A box this flat has no room for the inner line, so its bottom edge is lit instead; at
		// height 1 that leaves a shaded row above a lit one.
		if (frame.Height() <= 1) {
			SetHighColor(Look::Light());
			StrokeLine(frame.LeftBottom(), frame.RightBottom());
		}
	}
	if (fLabel.empty())
		return;
	float width = ceilf(StringWidth(fLabel.c_str()));
	BRect labelFrame(Bounds().left + 8, Bounds().top, Bounds().left + 8 + width + 5,
	                 Bounds().top + labelHeight);
	SetHighColor(ViewColor());
	// Painting the background over the border opens the gap for the label, so it must follow the
	// strokes. The gap leaves 3 before the text and 2 after it.
	FillRect(labelFrame);
	Look::DrawLabel(this, fLabel.c_str(), labelFrame.left + 3, labelFrame, Look::Text());
}
