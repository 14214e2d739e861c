// A window that records what its menus send, a menu bar to drive, and
// helpers that find items on the headless screen.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "HeadlessApp.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "RecordingWindow.h"
#include "Window.h"

namespace MenuTests {

// Records the command of every invocation; titled "menus".
class RecordingWindow : public TestSupport::RecordingWindow
{
public:
	explicit RecordingWindow(BRect frame) : TestSupport::RecordingWindow(frame, "menus") {}
};

inline BMenuItem* Item(BMenu* menu, const char* label, uint32 what, char shortcut = 0,
                       uint32 modifiers = 0)
{
	BMenuItem* item =
	        new BMenuItem(label, what != 0 ? new BMessage(what) : nullptr, shortcut, modifiers);
	menu->AddItem(item);
	return item;
}

// The centre of an item in screen coordinates, read with its menu's window
// locked.
inline Display::IntPoint ItemCentre(BMenuItem* item)
{
	BMenu* menu = item->Menu();
	BWindow* window = menu->Window();
	EXPECT_NE(window, nullptr) << item->Label() << " is not showing";
	if (window == nullptr)
		return {};
	window->Lock();
	BRect frame = menu->ConvertToScreen(item->Frame());
	window->Unlock();
	return {int32((frame.left + frame.right) / 2), int32((frame.top + frame.bottom) / 2)};
}

// How many pop-up menu windows are on the screen.
inline int32 CountPopups(TestSupport::HeadlessApp& app)
{
	int32 count = 0;
	for (Display::WindowId id : app.Backend().StackingOrder()) {
		if (app.Backend().Flags(id) & Display::kPopup)
			count++;
	}
	return count;
}

} // namespace MenuTests
