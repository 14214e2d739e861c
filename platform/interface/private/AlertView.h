// The content of a BAlert: its icon, its wrapped text, and the keys that
// answer it.
#pragma once

#include <string>
#include <vector>

#include "Alert.h"
#include "OS.h"
#include "View.h"

namespace Controls {

// What Go waits for; shared by the alert and the thread in Go, so that the
// alert may delete itself as soon as it is answered.
struct AlertResult
{
	sem_id done = -1;
	int32 which = -1;

	AlertResult() : done(create_sem(0, "alert answer")) {}
	~AlertResult() { delete_sem(done); }
};

// The alert's background view: draws the icon and the text, and turns
// Enter, Escape and the buttons' shortcut keys into answers.
//
// Lives on the alert's thread. Owns the wrapped lines of the text.
class AlertView : public BView
{
public:
	AlertView(BRect frame, BAlert* alert, alert_type type, const char* text);

	void Draw(BRect updateRect) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	// Wraps the text to width; returns the height the lines need.
	float WrapText(float width);
	const std::string& Text() const { return fText; }
	float TextLeft() const;

private:
	void DrawIcon(BRect box);

	BAlert* fAlert;
	alert_type fType;
	std::string fText;
	std::vector<std::string> fLines;
};

} // namespace Controls
