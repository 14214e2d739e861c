// VistelStatusView: the one-line status bar at the bottom left of an image
// window.
#pragma once

#include <String.h>
#include <View.h>

// Shows one line of text. Lives on its window's thread; owns its text.
class VistelStatusView : public BView
{
public:
	VistelStatusView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~VistelStatusView() override;

	void SetText(BString& text);
	const BString& Text() const { return fText; }
	void Draw(BRect updateRect) override;

private:
	BString fText;
};
