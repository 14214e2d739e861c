// The image window tests' fixture: the real application on the headless
// display with one image window, and the ways the tests drive and read it.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "MenuBar.h"
#include "MenuItem.h"
#include "ViewerHarness.h"
#include "VistelStatusView.h"
#include "VistelView.h"

namespace ViewerTest {

// One viewer with one image window, for tests that look at that window.
struct OneWindow
{
	explicit OneWindow(int32 width, int32 height, AlertAnswerer* answerer = nullptr)
	    : OneWindow(
	              [&](const TemporaryHome& home) {
		              return home.WriteQuadrantImage("image.png", width, height);
	              },
	              width, height, answerer)
	{
	}

	// A window for the file that write puts into the home.
	template <typename Writer>
	OneWindow(Writer write, int32 width, int32 height, AlertAnswerer* answerer = nullptr)
	    : path(write(home)), app(ViewerOptions({path}, answerer)), imageWidth(width),
	      imageHeight(height)
	{
		WaitForLaunch(app);
		std::vector<VistelWindow*> windows = ImageWindows();
		window = windows.size() == 1 ? windows[0] : nullptr;
		if (window != nullptr) {
			BAutolock lock(window);
			bar = dynamic_cast<BMenuBar*>(window->FindView("menu_bar"));
			view = dynamic_cast<VistelView*>(window->FindView("image_view"));
		}
	}

	// Sends a command as its menu item would, and waits until it is done.
	void Command(uint32 what)
	{
		BMessenger(window).SendMessage(what);
		app.WaitForIdle();
	}

	void Send(BMessage* message)
	{
		BMessenger(window).SendMessage(message);
		app.WaitForIdle();
	}

	// The menu bar's item for command (in any of its menus).
	bool Marked(uint32 command)
	{
		BAutolock lock(window);
		BMenuItem* item = bar->FindItem(command);
		return item != nullptr && item->IsMarked();
	}

	bool Enabled(uint32 command)
	{
		BAutolock lock(window);
		BMenuItem* item = bar->FindItem(command);
		return item != nullptr && item->IsEnabled();
	}

	std::string Status()
	{
		BAutolock lock(window);
		auto* status = dynamic_cast<VistelStatusView*>(window->FindView("status_view"));
		return status != nullptr ? status->Text().String() : "";
	}

	BRect ViewBounds()
	{
		BAutolock lock(window);
		return view->Bounds();
	}

	// Where view point p shows in the window.
	BPoint InWindow(BPoint p)
	{
		BAutolock lock(window);
		return view->ConvertToScreen(p) - window->Frame().LeftTop();
	}

	uint32 ViewPixel(float x, float y)
	{
		BPoint where = InWindow(BPoint(x, y));
		return app.PixelAt(window, int32(std::floor(where.x + 0.5)),
		                   int32(std::floor(where.y + 0.5)));
	}

	TemporaryHome home;
	std::string path;
	TestSupport::HeadlessApp app;
	int32 imageWidth;
	int32 imageHeight;
	VistelWindow* window = nullptr;
	BMenuBar* bar = nullptr;
	VistelView* view = nullptr;
};

} // namespace ViewerTest
