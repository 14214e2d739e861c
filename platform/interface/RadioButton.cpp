// BRadioButton: exclusive choice among the radio buttons of one parent.
#include "RadioButton.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"

#include <cmath>

using namespace Controls;

// Draws a radio button and turns clicks and key presses into a choice among siblings. Mouse and
// keyboard input both end in SetValue, which switches off the other radio buttons of the same
// parent, followed by Invoke to send the message. The choice is kept in the values of the buttons
// themselves, so buttons form a group by sharing a parent.
BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
                           uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::~BRadioButton() = default;

void BRadioButton::SetValue(int32 value)
{
	value = value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF;
	// Choosing the button that is already on leaves its siblings alone, though the input handlers
	// still call Invoke afterwards.
	if (value == Value())
		return;
	BControl::SetValue(value);
	if (value != B_CONTROL_ON || Parent() == nullptr)
		return;
	// The nested calls pass B_CONTROL_OFF and so return before reaching this loop, which keeps the
	// recursion one level deep.
	for (int32 i = 0; i < Parent()->CountChildren(); i++) {
		BRadioButton* other = dynamic_cast<BRadioButton*>(Parent()->ChildAt(i));
		if (other != nullptr && other != this)
			other->SetValue(B_CONTROL_OFF);
	}
}

void BRadioButton::Draw(BRect)
{
	BRect bounds = Bounds();
	float top = floorf(bounds.top + (bounds.Height() + 1 - Look::kRadioSize) / 2);
	// BRect edges are inclusive, hence the left edge at +1 and the right edge at +kRadioSize for a
	// box kRadioSize pixels wide.
	BRect box(bounds.left + 1, top, bounds.left + Look::kRadioSize, top + Look::kRadioSize - 1);
	bool focused = IsFocus() && Window()->IsActive();
	Look::DrawRadio(this, box, Value() == B_CONTROL_ON, IsEnabled(), focused);
	Look::DrawLabel(this, Label(), box.right + 6, bounds,
	                IsEnabled() ? Look::Text() : Look::DisabledText());
}

void BRadioButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BRadioButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	// Releasing outside the bounds cancels the click; tracking has already been ended above.
	if (!Bounds().Contains(where))
		return;
	SetValue(B_CONTROL_ON);
	Invoke();
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		if (IsEnabled()) {
			SetValue(B_CONTROL_ON);
			Invoke();
		}
		// A disabled button swallows these keys too, rather than passing them to BControl.
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	if (width != nullptr)
		*width = ceilf(StringWidth(Label())) + Look::kRadioSize + 10;
	if (height != nullptr)
		*height = std::max(ceilf(metrics.ascent + metrics.descent) + 4, Look::kRadioSize + 2);
}
