// BButton: a push button that sends its message when clicked.
#pragma once

#include "Control.h"

// A labelled push button. It is pressed while the mouse button is held over
// it and invokes when released over it; Enter or Space while it has the
// focus press it too. The window's default button (MakeDefault,
// BWindow::SetDefaultButton) is drawn with a dark outline and answers Enter.
//
// Lives on its window's thread.
class BButton : public BControl
{
public:
	// Takes ownership of message.
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
	        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
	        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	virtual void MakeDefault(bool flag);
	bool IsDefault() const;

	void GetPreferredSize(float* width, float* height) override;
	status_t Invoke(BMessage* message = nullptr) override;

private:
	bool fWantsDefault = false;
};
