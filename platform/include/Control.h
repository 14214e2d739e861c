// BControl: the base of views that the user sets (buttons, radio buttons,
// text fields): a label, a value, an enabled state and a message.
#pragma once

#include <string>

#include "Invoker.h"
#include "View.h"

enum
{
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1,
};

// A view with a BInvoker. Once attached to a window without a target set,
// it targets that window. Invoke adds "be:value" to the message. Tab and
// Shift+Tab on a focused control move the focus to the next or previous
// B_NAVIGABLE view of the window.
//
// Lives on its window's thread. Owns its label and message.
class BControl : public BView, public BInvoker
{
public:
	// Takes ownership of message.
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
	         uint32 resizingMode, uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void WindowActivated(bool active) override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.c_str(); }
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	// Sets the value without redrawing or any other side effect.
	void SetValueNoUpdate(int32 value) { fValue = value; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	status_t Invoke(BMessage* message = nullptr) override;

protected:
	// True while the pointer tracks a press on the control.
	bool IsTracking() const { return fTracking; }
	void SetTracking(bool tracking) { fTracking = tracking; }
	// The modifiers of the input message being handled (else modifiers()).
	uint32 CurrentModifiers() const;
	// The view colour of the parent (or the panel colour), used as background.
	rgb_color BackgroundColor() const;

private:
	std::string fLabel;
	int32 fValue = 0;
	bool fEnabled = true;
	bool fTracking = false;
};
