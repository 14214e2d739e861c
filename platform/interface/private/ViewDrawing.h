// One drawing call of a view in target terms: the surface, the clip, the
// mapping from view coordinates to target pixels, and the raster state.
#pragma once

#include <span>
#include <vector>

#include "GraphicsDefs.h"
#include "Raster.h"
#include "Rect.h"

class BView;

namespace Interface {

class WindowCore;

// Made on the stack for each drawing call, on the window's thread. View
// point p lands on target pixel offset + origin + p * scale. Borrows the
// view and its window's surface.
class ViewDrawing
{
public:
	explicit ViewDrawing(BView* view);

	// False when there is nothing to draw into or the clip is empty.
	bool CanDraw() const { return fCanDraw; }

	Raster::FloatPoint MapPoint(BPoint point) const;
	// Maps pixel edges, so rectangles that touch in view coordinates still
	// touch in target pixels at any scale.
	Raster::FloatRect MapRect(BRect rect) const;
	Raster::DrawState State(const ::pattern& fill) const;
	Raster::DrawState State(const ::pattern& fill, rgb_color high) const;
	const Raster::Surface& Target() const { return fSurface; }
	std::span<const Raster::IntRect> Clip() const { return fClip; }
	float Scale() const { return fScale; }
	// Marks the target pixels within bounds (half-open) that the clip lets
	// through as changed; with no bounds, the whole clip.
	void Changed(const Raster::IntRect& bounds);
	void Changed();

	static Raster::Mode ModeFor(drawing_mode mode);
	static Raster::Color ColorFor(rgb_color color);

private:
	BView* fView;
	WindowCore* fCore = nullptr;
	Raster::Surface fSurface;
	std::vector<Raster::IntRect> fClip;
	Raster::IntRect fClipBounds;
	float fScale = 1.0f;
	float fOffsetX = 0.0f; // target position of the view point (0, 0)
	float fOffsetY = 0.0f;
	bool fCanDraw = false;
};

} // namespace Interface
