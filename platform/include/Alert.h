// BAlert: a small modal window with a message, an icon and up to three
// buttons, which Go runs until one is chosen.
#pragma once

#include <memory>
#include <string>

#include "Window.h"

class BButton;
class BInvoker;

enum alert_type
{
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT,
};

enum button_width
{
	B_WIDTH_AS_USUAL,
	B_WIDTH_FROM_WIDEST,
	B_WIDTH_FROM_LABEL,
};

enum button_spacing
{
	B_EVEN_SPACING,
	B_OFFSET_SPACING,
};

namespace Controls {
class AlertView;
struct AlertResult;
} // namespace Controls

// An alert. Buttons are numbered from 0, left to right; the last one is the
// default (Enter), Escape chooses button 0 (the only one, or the one most
// alerts use for cancelling), and SetShortcut adds keys of one's own. The
// alert is modal to the application and deletes itself once answered.
//
// Go() blocks the calling thread until a button is chosen and returns its
// index. Called from a window's thread, that window keeps redrawing itself
// meanwhile. Go(invoker) returns at once and sends the invoker's message
// with int32 "which" when the alert is answered.
//
// Lives on its own thread once running. Owns its buttons and text (through
// its views) and the invoker given to Go.
class BAlert : public BWindow
{
public:
	BAlert(const char* title, const char* text, const char* button1, const char* button2 = nullptr,
	       const char* button3 = nullptr, button_width width = B_WIDTH_AS_USUAL,
	       alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button1, const char* button2,
	       const char* button3, button_width width, button_spacing spacing,
	       alert_type type = B_INFO_ALERT);
	~BAlert() override;

	int32 Go();
	// Takes ownership of invoker (nullptr: nothing is sent).
	status_t Go(BInvoker* invoker);

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;
	BButton* ButtonAt(int32 index) const;
	int32 CountButtons() const { return fButtonCount; }
	const char* Text() const;
	alert_type Type() const { return fType; }

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

private:
	friend class Controls::AlertView;

	void Build(const char* text, const char* const labels[3], button_width width,
	           button_spacing spacing);
	void Answer(int32 index);

	Controls::AlertView* fView = nullptr;
	BButton* fButtons[3] = {};
	char fShortcuts[3] = {};
	int32 fButtonCount = 0;
	alert_type fType;
	std::shared_ptr<Controls::AlertResult> fResult;
	BInvoker* fInvoker = nullptr;
	bool fAnswered = false;
};
