// VistelStatusView: the status text, drawn in the view's own font.
#include "VistelStatusView.h"

VistelStatusView::VistelStatusView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
{
}

VistelStatusView::~VistelStatusView() = default;

void VistelStatusView::SetText(BString& text)
{
	fText = text;
	Invalidate();
}

void VistelStatusView::Draw(BRect /*updateRect*/)
{
	DrawString(fText.String(), BPoint(3.0, 11.0));
}
