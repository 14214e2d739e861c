// BButton: pressing, releasing, default-button handling and drawing.
#include "Button.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"

#include <cmath>

using namespace Controls;

// Turns mouse and keyboard input into one call of Invoke and shows the pressed state through the
// control's value. A press starts tracking, moves switch the value as the pointer leaves and
// re-enters, and a release inside the bounds invokes. Which button is the default is the window's
// state; fWantsDefault only holds the wish while there is no window to ask.
BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
                 uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// MakeDefault may have run before there was a window, so the wish is carried out here.
	if (fWantsDefault)
		Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
	// Done before the base class detaches, while Window() can still be used, so the window keeps
	// no pointer to a button that has left.
	if (Window()->DefaultButton() == this)
		Window()->SetDefaultButton(nullptr);
	BControl::DetachedFromWindow();
}

void BButton::Draw(BRect)
{
	BRect bounds = Bounds();
	Look::DrawButton(this, bounds, Value() == B_CONTROL_ON, IsDefault(), IsEnabled(),
	                 IsFocus() && Window()->IsActive());
	float width = StringWidth(Label());
	// A rect from 0 to 74 covers 75 pixels, hence the + 1: a label 40 wide starts at floor(17.5) =
	// 17.
	float x = floorf(bounds.left + (bounds.Width() + 1 - width) / 2);
	Look::DrawLabel(this, Label(), x, bounds, IsEnabled() ? Look::Text() : Look::DisabledText());
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetValue(B_CONTROL_ON);
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (IsTracking())
		SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	// The value is reset before Invoke, so the message that BControl::Invoke builds carries
	// B_CONTROL_OFF.
	SetValue(B_CONTROL_OFF);
	if (Bounds().Contains(where))
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)) {
		// A disabled button still swallows the key instead of passing it to the base class.
		if (IsEnabled())
			Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BButton::MakeDefault(bool flag)
{
	fWantsDefault = flag;
	BWindow* window = Window();
	if (window == nullptr)
		return;
	if (flag)
		window->SetDefaultButton(this);
	else if (window->DefaultButton() == this)
		window->SetDefaultButton(nullptr);
	Invalidate();
}

bool BButton::IsDefault() const
{
	return Window() != nullptr ? Window()->DefaultButton() == this : fWantsDefault;
}

void BButton::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	// A label 40 wide would give 64 and is raised to 75; one of 60.2 gives 61 + 24 = 85.
	if (width != nullptr)
		*width = std::max(ceilf(StringWidth(Label())) + 24, 75.0f);
	if (height != nullptr)
		*height = ceilf(metrics.ascent + metrics.descent) + 12;
}

status_t BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
