// The drawing state of a view: what PushState saves and PopState restores.
#pragma once

#include "Font.h"
#include "GraphicsDefs.h"
#include "Point.h"
#include "View.h"

#include <vector>

// The lines collected between BeginLineArray and EndLineArray.
struct BView::LineArray
{
	struct Line
	{
		BPoint start;
		BPoint end;
		rgb_color color;
	};
	std::vector<Line> lines;
};

namespace Interface {

// A plain value; lives in its view, on the window's thread.
struct ViewState
{
	rgb_color high = {0, 0, 0, 255};
	rgb_color low = {255, 255, 255, 255};
	float penSize = 1.0f;
	drawing_mode mode = B_OP_COPY;
	source_alpha sourceAlpha = B_PIXEL_ALPHA;
	alpha_function alphaFunction = B_ALPHA_OVERLAY;
	BFont font;
	float scale = 1.0f;
	BPoint origin;
	BPoint pen;
};

} // namespace Interface
