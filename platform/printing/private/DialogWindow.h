// The base of the print kit's dialogs: a modal window that edits a copy of
// the job's settings, and Go, which waits for the user's answer.
#pragma once

#include <memory>

#include "OS.h"
#include "PrintSettings.h"
#include "Window.h"

class BButton;
class BTextControl;
class BView;

namespace Printing {

// Shown by Go and gone when Go returns. Lives on its own thread; the caller
// waits in Go. Owns its views.
class DialogWindow : public BWindow
{
public:
	DialogWindow(const char* title, const PageSettings& settings);
	~DialogWindow() override;

	// Shows the dialog and waits; B_OK with *settings changed when the user
	// confirmed, B_CANCELED otherwise (Cancel, Escape, the close box).
	status_t Go(PageSettings* settings);

	bool QuitRequested() override;
	void MessageReceived(BMessage* message) override;

protected:
	// Reads the controls into fSettings; false keeps the dialog open.
	virtual bool Collect() = 0;

	// Adds Cancel and confirm buttons at the bottom right below y, resizes
	// the window to width and what they need, and makes confirm the default.
	void AddButtons(BView* parent, float y, float width, const char* confirm);
	// A field with a label left of it at (x, y), divider after the label.
	BTextControl* AddField(BView* parent, float x, float y, float width, float divider,
	                       const char* name, const char* label, const char* text, uint32 what = 0);

	PageSettings fSettings;

private:
	struct Result;
	void Answer(status_t status);

	std::shared_ptr<Result> fResult;
	bool fAnswered = false;
};

// Reads a number from a field; false when it does not hold one.
bool FieldNumber(const BTextControl* field, double* value);

} // namespace Printing
