// BScrollBar: a bar with arrows and a thumb that scrolls a target view.
#pragma once

#include "View.h"

// The thickness of a vertical bar's width and a horizontal bar's height, in
// pixels.
#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

// A scroll bar. Its value lies in [min, max]; setting it scrolls the target
// view to that coordinate on the bar's axis, and the target scrolling by
// itself moves the bar's value to follow. Arrows step by the small step, a
// click in the track beside the thumb by the big step, the thumb drags, and
// the wheel over the bar steps too. The proportion (0 to 1) is the visible
// part of the content and sizes the thumb. A bar with max <= min is
// disabled.
//
// Lives on its window's thread. Borrows its target (the target forgets the
// bar when either goes).
class BScrollBar : public BView
{
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
	           orientation direction);
	~BScrollBar() override;

	virtual void SetValue(float value);
	float Value() const { return fValue; }
	// Called when the value changes: scrolls the target.
	virtual void ValueChanged(float newValue);
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	void SetTarget(const char* targetName);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float newWidth, float newHeight) override;

	void GetPreferredSize(float* width, float* height) override;

private:
	friend class BView;
	static void SyncFromTarget(BScrollBar* bar, float value);

	// Geometry along the bar's axis, in view coordinates.
	float Length() const;
	float TrackStart() const;
	float TrackLength() const;
	float ThumbLength() const;
	float ThumbStart() const;
	BRect ThumbFrame() const;
	BRect ArrowFrame(bool decrement) const;
	float AxisCoordinate(BPoint point) const;
	bool IsEnabledBar() const { return fMax > fMin; }
	void Link();
	void Unlink();

	BView* fTarget = nullptr;
	bool fLinked = false; // the target's back pointer names this bar
	float fValue = 0;
	float fMin;
	float fMax;
	float fProportion = 0;
	float fSmallStep = 1;
	float fLargeStep = 10;
	orientation fOrientation;
	int32 fPressed = 0;    // 0 none, 1 decrement arrow, 2 increment arrow, 3 thumb
	float fDragOffset = 0; // pointer position within the thumb while dragging
};
