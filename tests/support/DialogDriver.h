// Driving a dialog with real input while another thread waits inside a
// modal call (a print dialog's Go blocks its caller's window, so the whole
// application never goes idle): each step waits for the dialog alone.
#pragma once

#include <cstring>
#include <string>
#include <thread>

#include "Application.h"
#include "Autolock.h"
#include "HeadlessApp.h"
#include "LooperPrivate.h"
#include "Messenger.h"
#include "View.h"
#include "Window.h"
#include "WindowPrivate.h"

namespace TestSupport {

// The shown and active window titled title, or nullptr after 10 s. The
// display is asked first; a window is looked at only under its lock (one
// busy in a handler, such as a window waiting in a print dialog, is not
// the one wanted).
inline BWindow* WaitForActiveWindow(HeadlessApp& app, const char* title)
{
	bigtime_t deadline = system_time() + 10000000;
	while (system_time() < deadline) {
		Display::WindowId active = app.Backend().ActiveWindow();
		if (be_app != nullptr && active != Display::kNoWindow && app.Backend().IsShown(active) &&
		    app.Backend().Title(active) == title) {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				BWindow* window = be_app->WindowAt(i);
				if (window == nullptr || window->LockWithTimeout(10000) != B_OK)
					continue;
				bool found = BWindow::Private(window).DisplayId() == active;
				window->Unlock();
				if (found)
					return window;
			}
		}
		std::this_thread::yield();
	}
	return nullptr;
}

// Waits until the window has handled everything queued for it, with
// nothing queued anywhere while it looked (twice in a row); at once when it
// has gone. The messenger is taken while the window surely exists.
inline void Settle(const BMessenger& target)
{
	int quiet = 0;
	bigtime_t deadline = system_time() + 10000000;
	while (quiet < 2 && system_time() < deadline) {
		uint64 before = BLooper::Private::MessagesQueued();
		status_t status = BLooper::Private::WaitForIdle(target, 1000000);
		if (status == B_BAD_PORT_ID)
			return;
		quiet = status == B_OK && BLooper::Private::MessagesQueued() == before ? quiet + 1 : 0;
	}
}

inline void Settle(BWindow* window)
{
	Settle(BMessenger(window));
}

// Keys as a person types them into window, one after another (the window
// may close on one of them).
inline void TypeInto(HeadlessApp& app, BWindow* window, const std::string& text)
{
	BMessenger target(window);
	for (char c : text) {
		app.Backend().TypeKey(std::string(1, c).c_str());
		Settle(target);
	}
}

// A click into the view named name, inset from its right-bottom corner.
inline void ClickInto(HeadlessApp& app, BWindow* window, const char* name,
                      BPoint inset = BPoint(5, 5))
{
	BPoint where;
	BMessenger target(window);
	{
		BAutolock lock(window);
		BView* view = window->FindView(name);
		if (view == nullptr)
			return;
		where = view->ConvertToScreen(view->Bounds().RightBottom() - inset);
	}
	app.Backend().Click({int32(where.x), int32(where.y)});
	Settle(target);
}

// Replaces the text of the field named name by text, by keys: a click, End,
// and Backspace until it is empty.
inline void RetypeField(HeadlessApp& app, BWindow* window, const char* name,
                        const std::string& text, int32 erase = 12)
{
	ClickInto(app, window, name);
	TypeInto(app, window, std::string(1, char(B_END)));
	TypeInto(app, window, std::string(size_t(erase), '\b'));
	TypeInto(app, window, text);
}

} // namespace TestSupport
