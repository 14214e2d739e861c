// Where a view's drawing calls go while a print job draws it: a page
// description instead of the window's pixels.
#pragma once

#include "GraphicsDefs.h"
#include "Rect.h"

class BBitmap;
class BView;

namespace Interface {

// Set on a view for the length of one print job's DrawView; the view's
// drawing calls hand their arguments here in view coordinates, and the
// target reads the rest of the drawing state (colours, pen, mode, font,
// origin, scale) from the view. Lives on the view's window's thread;
// borrowed by the view.
class PrintTarget
{
public:
	virtual ~PrintTarget() = default;

	virtual void FillRect(const BView* view, BRect rect, const ::pattern& fill) = 0;
	virtual void StrokeRect(const BView* view, BRect rect, const ::pattern& stroke) = 0;
	virtual void StrokeLine(const BView* view, BPoint from, BPoint to, const ::pattern& stroke) = 0;
	virtual void FillPolygon(const BView* view, const BPoint* points, int32 count,
	                         const ::pattern& fill) = 0;
	virtual void Ellipse(const BView* view, BRect rect, bool fill, const ::pattern& pattern) = 0;
	// The pixels source covers (bitmap coordinates) onto the pixels
	// destination covers (view coordinates).
	virtual void DrawBitmap(const BView* view, const BBitmap* bitmap, BRect source,
	                        BRect destination) = 0;
	// The text's advance in view coordinates.
	virtual float DrawString(const BView* view, const char* string, int32 length,
	                         BPoint baseline) = 0;
};

} // namespace Interface
