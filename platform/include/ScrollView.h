// BScrollView: a frame around a target view with optional scroll bars.
#pragma once

#include "View.h"

class BScrollBar;

// Wraps a target view: the target moves inside the scroll view, which takes
// the target's place, grown by its border and by the scroll bars it makes.
// The border is a one-pixel line (B_PLAIN_BORDER), an etched two-pixel one
// (B_FANCY_BORDER) or nothing.
//
// Lives on its window's thread. Owns its children: the target and the bars.
class BScrollView : public BView
{
public:
	BScrollView(const char* name, BView* target, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	            uint32 flags = 0, bool horizontal = false, bool vertical = false,
	            border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	BScrollBar* ScrollBar(orientation direction) const;
	BView* Target() const { return fTarget; }
	virtual void SetBorder(border_style border);
	border_style Border() const { return fBorder; }

	void Draw(BRect updateRect) override;
	void FrameResized(float newWidth, float newHeight) override;

private:
	static BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border);
	static float BorderSize(border_style border);

	BView* fTarget;
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	border_style fBorder;
};
