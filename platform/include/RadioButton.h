// BRadioButton: one of a group of exclusive choices.
#pragma once

#include "Control.h"

// A round button with a label. Turning it on turns off every other radio
// button with the same parent; clicking it turns it on and invokes.
//
// Lives on its window's thread.
class BRadioButton : public BControl
{
public:
	// Takes ownership of message.
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	             uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	             uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BRadioButton() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void SetValue(int32 value) override;
	void GetPreferredSize(float* width, float* height) override;
};
