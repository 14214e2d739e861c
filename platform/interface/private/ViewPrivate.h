// Platform-internal access to a view: its place in window coordinates, for
// the window, off-screen bitmaps and test harnesses.
#pragma once

#include "Region.h"
#include "View.h"

namespace Interface {
class PrintTarget;
}

// A thin accessor over one view; holds a borrowed pointer.
class BView::Private
{
public:
	explicit Private(const BView* view) : fView(view) {}

	// Between the view's coordinates (bounds, scrolling included; origin and
	// scale not, as ConvertToParent) and its window's.
	BPoint ToWindow(BPoint point) const;
	BRect ToWindow(BRect rect) const;
	BPoint FromWindow(BPoint point) const;
	BRect FromWindow(BRect rect) const;
	// The pixels of the view's frame in window coordinates (not clipped).
	clipping_rect FramePixels() const;
	bool IsTopView() const { return fView->fIsTopView; }
	// Sends the view's drawing to target instead of its window (nullptr:
	// back to the window). On the window's thread.
	void SetPrintTarget(Interface::PrintTarget* target) const
	{
		const_cast<BView*>(fView)->fPrintTarget = target;
	}

private:
	const BView* fView;
};
