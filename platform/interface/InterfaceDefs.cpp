// The desktop colours, tints, modifiers() and the kit's display connection.
#include "InterfaceDefs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

#include "DisplayClipboard.h"
#include "DisplayLink.h"
#include "LaunchFeedback.h"
#include "ScrollBarLink.h"
#include "WarmUp.h"
#include "display/Display.h"

namespace {

struct NamedColor
{
	color_which which;
	rgb_color color;
};

// One coherent light desktop: grey panels, white documents, blue selection.
constexpr NamedColor kColors[] = {
        {B_PANEL_BACKGROUND_COLOR, {216, 216, 216, 255}},
        {B_PANEL_TEXT_COLOR, {0, 0, 0, 255}},
        {B_DOCUMENT_BACKGROUND_COLOR, {255, 255, 255, 255}},
        {B_DOCUMENT_TEXT_COLOR, {0, 0, 0, 255}},
        {B_CONTROL_BACKGROUND_COLOR, {245, 245, 245, 255}},
        {B_CONTROL_TEXT_COLOR, {0, 0, 0, 255}},
        {B_CONTROL_BORDER_COLOR, {0, 0, 0, 255}},
        {B_CONTROL_HIGHLIGHT_COLOR, {102, 152, 203, 255}},
        {B_NAVIGATION_BASE_COLOR, {0, 0, 229, 255}},
        {B_NAVIGATION_PULSE_COLOR, {0, 0, 0, 255}},
        {B_SHINE_COLOR, {255, 255, 255, 255}},
        {B_SHADOW_COLOR, {0, 0, 0, 255}},
        {B_MENU_BACKGROUND_COLOR, {216, 216, 216, 255}},
        {B_MENU_SELECTED_BACKGROUND_COLOR, {115, 120, 184, 255}},
        {B_MENU_ITEM_TEXT_COLOR, {0, 0, 0, 255}},
        {B_MENU_SELECTED_ITEM_TEXT_COLOR, {255, 255, 255, 255}},
        {B_MENU_SELECTED_BORDER_COLOR, {0, 0, 0, 255}},
        {B_TOOL_TIP_BACKGROUND_COLOR, {255, 255, 178, 255}},
        {B_TOOL_TIP_TEXT_COLOR, {0, 0, 0, 255}},
        {B_WINDOW_TAB_COLOR, {255, 203, 0, 255}},
        {B_WINDOW_TEXT_COLOR, {0, 0, 0, 255}},
        {B_WINDOW_INACTIVE_TAB_COLOR, {232, 232, 232, 255}},
        {B_WINDOW_INACTIVE_TEXT_COLOR, {80, 80, 80, 255}},
        {B_SUCCESS_COLOR, {0, 255, 0, 255}},
        {B_FAILURE_COLOR, {255, 0, 0, 255}},
        {B_DESKTOP_COLOR, {51, 102, 152, 255}},
};

std::mutex sDisplayLock;
// Shared with every window, so that a window still going away on its own
// thread keeps the display it was made on.
std::shared_ptr<Display::Backend> sDisplay;
std::string sAppName = "vistel";
std::atomic<Interface::ScrollBarSync> sScrollBarSync{nullptr};

// The clipboard's first use opens the display, where there is one, so that
// it is the desktop's clipboard even before a window exists.
std::shared_ptr<Clipboard::Store> MakeClipboardStore()
{
	std::shared_ptr<Display::Backend> display;
	{
		std::lock_guard<std::mutex> lock(sDisplayLock);
		if (sDisplay == nullptr) {
			Display::Options options;
			options.appName = sAppName;
			std::string error;
			sDisplay = Display::Open(options, &error);
		}
		display = sDisplay;
	}
	return Interface::DisplayClipboardFor(display);
}

[[maybe_unused]] const bool sClipboardMaker = Clipboard::SetStoreMaker(MakeClipboardStore);

} // namespace

rgb_color ui_color(color_which which)
{
	for (const NamedColor& named : kColors) {
		if (named.which == which)
			return named.color;
	}
	return {0, 0, 0, 255};
}

rgb_color tint_color(rgb_color color, float tint)
{
	auto channel = [tint](uint8 value) -> uint8 {
		float result;
		if (tint < 1.0f) // lighten: towards 255
			result = 255.0f - (255.0f - value) * tint;
		else // darken: towards 0 at tint 2
			result = value * (2.0f - tint);
		return static_cast<uint8>(std::clamp(std::lround(result), 0L, 255L));
	};
	return {channel(color.red), channel(color.green), channel(color.blue), color.alpha};
}

uint32 modifiers()
{
	return Interface::DisplayBackend()->Pointer().modifiers;
}

namespace Interface {

Display::Backend* DisplayBackend()
{
	return SharedDisplayBackend().get();
}

std::shared_ptr<Display::Backend> SharedDisplayBackend()
{
	std::shared_ptr<Display::Backend> display;
	bool opened = false;
	{
		std::lock_guard<std::mutex> lock(sDisplayLock);
		if (sDisplay == nullptr) {
			Display::Options options;
			options.appName = sAppName;
			options.icon = Interface::WindowIconData();
			// A process on a real screen is a desktop application about to draw
			// text and open files: start that work beside the display's and the
			// window's set-up (a failed open ends the process, which joins it).
			std::string backend = Display::ChosenBackend();
			if (!backend.empty() && backend != "headless")
				options.started = &StartWarmUps;
			sDisplay = Display::OpenOrExit(options);
			Launch::SetStartupCompleter(&Interface::CompleteStartupWithoutWindow);
			opened = true;
		}
		display = sDisplay;
	}
	// Unlocked: the clipboard store's lock is taken before this one.
	if (opened)
		InstallDisplayClipboard(display);
	return display;
}

Display::Backend* OpenedDisplayBackend()
{
	std::lock_guard<std::mutex> lock(sDisplayLock);
	return sDisplay.get();
}

void CloseDisplay()
{
	std::shared_ptr<Display::Backend> display;
	{
		std::lock_guard<std::mutex> lock(sDisplayLock);
		display.swap(sDisplay);
	}
	RemoveDisplayClipboard();
}

void SetDisplayAppName(const char* name)
{
	std::lock_guard<std::mutex> lock(sDisplayLock);
	if (name != nullptr && name[0] != '\0')
		sAppName = name;
}

void SetScrollBarSync(ScrollBarSync sync)
{
	sScrollBarSync = sync;
}

ScrollBarSync GetScrollBarSync()
{
	return sScrollBarSync;
}

} // namespace Interface
