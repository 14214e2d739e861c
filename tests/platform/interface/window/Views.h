// Views for window tests that log what happens to them; the log is shared
// and locked because the test reads it from its own thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Message.h"
#include "View.h"
#include "Window.h"

// Turns hook calls on views and windows into lines of text that a test can compare as a list.
// LogView and AskingWindow write to an EventLog they do not own, from their window's thread, while
// the test drains it from its own; the log must therefore outlive the windows. LogView also paints
// itself in one colour for pixel checks, and two switches let a press take the pointer or the
// focus. AskingWindow records what reaches the window itself and answers the quit question as the
// test chose.
class EventLog
{
public:
	void Add(std::string entry)
	{
		std::lock_guard<std::mutex> lock(fLock);
		fEntries.push_back(std::move(entry));
	}
	// Swaps the entries out under the lock, so an entry added meanwhile lands either in this
	// result or in the next, never in both. Each call returns just what was added since the last
	// one.
	std::vector<std::string> Take()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<std::string> entries;
		entries.swap(fEntries);
		return entries;
	}

private:
	std::mutex fLock;
	std::vector<std::string> fEntries;
};

// The casts cut fractions off towards zero: (5.9, 10) becomes "5,10".
inline std::string PointText(BPoint point)
{
	return std::to_string(int(point.x)) + "," + std::to_string(int(point.y));
}

// Corners are inclusive: BRect(0, 0, 99, 49) becomes "0,0-99,49".
inline std::string RectText(BRect rect)
{
	return PointText(rect.LeftTop()) + "-" + PointText(rect.RightBottom());
}

// Fills itself in fColor when drawn, and logs every hook it gets.
class LogView : public BView
{
public:
	LogView(BRect frame, const char* name, EventLog* log, rgb_color color,
	        uint32 flags = B_WILL_DRAW, uint32 mode = B_FOLLOW_NONE)
	    : BView(frame, name, mode, flags), fLog(log), fColor(color)
	{
	}

	void Draw(BRect update) override
	{
		// The log gets the update rectangle, while the fill below covers the whole bounds.
		fLog->Add(std::string("draw ") + Name() + " " + RectText(update));
		SetHighColor(fColor);
		FillRect(Bounds());
	}
	void MouseDown(BPoint where) override
	{
		fLog->Add(std::string("down ") + Name() + " " + PointText(where));
		if (fTrackOnDown)
			SetMouseEventMask(B_POINTER_EVENTS);
		if (fFocusOnDown)
			MakeFocus(true);
	}
	void MouseUp(BPoint where) override
	{
		fLog->Add(std::string("up ") + Name() + " " + PointText(where));
	}
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		static const char* kTransit[] = {"entered", "inside", "exited", "outside"};
		// The transit code indexes the table directly, so the table must keep the order of the
		// B_ENTERED_VIEW to B_OUTSIDE_VIEW constants.
		fLog->Add(std::string("moved ") + Name() + " " + kTransit[transit] + " " +
		          PointText(where));
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// Logged before the base class runs, because that may move the focus on Tab; the key entry
		// then precedes the focus entries.
		fLog->Add(std::string("key ") + Name() + " " + std::string(bytes, numBytes));
		BView::KeyDown(bytes, numBytes);
	}
	void Pulse() override { fLog->Add(std::string("pulse ") + Name()); }
	void MakeFocus(bool focus) override
	{
		// The base class goes first and takes the focus from the old view, so "unfocus" of that
		// view is logged before "focus" of this one.
		BView::MakeFocus(focus);
		fLog->Add(std::string(focus ? "focus " : "unfocus ") + Name());
	}
	void WindowActivated(bool active) override
	{
		fLog->Add(std::string(active ? "activated " : "deactivated ") + Name());
	}
	void FrameResized(float width, float height) override
	{
		fLog->Add(std::string("resized ") + Name() + " " + std::to_string(int(width)) + "x" +
		          std::to_string(int(height)));
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'fill') {
			// Drawing outside Draw, shown after the message.
			SetHighColor(0, 0, 255);
			FillRect(BRect(0, 0, 1, 1));
			fLog->Add(std::string("filled ") + Name());
			return;
		}
		if (message->what == B_MOUSE_WHEEL_CHANGED) {
			float dy = 0;
			message->FindFloat("be:wheel_delta_y", &dy);
			fLog->Add(std::string("wheel ") + Name() + " " + std::to_string(int(dy)));
			return;
		}
		BView::MessageReceived(message);
	}

	EventLog* fLog;
	rgb_color fColor;
	// Off by default, so a press is only logged; tests set these before sending the input.
	bool fTrackOnDown = false;
	bool fFocusOnDown = false;
};

// A window whose QuitRequested answer the test chooses; logs the asking.
class AskingWindow : public BWindow
{
public:
	AskingWindow(BRect frame, EventLog* log, bool agree)
	    : BWindow(frame, "asking", B_DOCUMENT_WINDOW, 0), fLog(log), fAgree(agree)
	{
	}
	bool QuitRequested() override
	{
		// Returning true lets the window close, false keeps it open.
		fLog->Add(fAgree ? "asked: yes" : "asked: no");
		return fAgree;
	}
	void FrameResized(float width, float height) override
	{
		fLog->Add("window resized " + std::to_string(int(width)) + "x" +
		          std::to_string(int(height)));
	}
	void MessageReceived(BMessage* message) override
	{
		// Keys arrive here when no view has the focus.
		if (message->what == B_KEY_DOWN) {
			const char* bytes = "";
			message->FindString("bytes", &bytes);
			fLog->Add(std::string("window key ") + bytes);
			return;
		}
		if (message->what == 'shct') {
			fLog->Add("shortcut");
			return;
		}
		BWindow::MessageReceived(message);
	}

	EventLog* fLog;
	bool fAgree;
};
