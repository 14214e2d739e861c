// BBox: a frame that groups views, with an optional label.
#pragma once

#include <string>

#include "View.h"

// A panel drawn with a plain line, an etched (fancy) line or no border, and
// a label set into its top edge. Its children are the grouped views.
//
// Lives on its window's thread. Owns its label and children.
class BBox : public BView
{
public:
	BBox(BRect frame, const char* name = nullptr,
	     uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	     uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
	     border_style border = B_FANCY_BORDER);
	~BBox() override;

	virtual void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.empty() ? nullptr : fLabel.c_str(); }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float newWidth, float newHeight) override;

	// The area inside the border and below the label, for the children.
	BRect InnerFrame() const;

private:
	border_style fBorder;
	std::string fLabel;
};
