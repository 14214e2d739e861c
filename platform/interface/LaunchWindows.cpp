// The interface kit's part in the desktop's launch conventions: the first
// window to show ends the launch's startup notification, and every window
// carries the program's icon.
#include "DisplayLink.h"

#include "AppResources.h"
#include "LaunchFeedback.h"
#include "Palette.h"

namespace Interface {

namespace {

// Builds the program's icons as one flat list of words and reports the end of a launch to the
// display. Each icon is its edge written twice, as width and height, followed by edge * edge
// pixels with alpha in the top byte, then red, green and blue. Icons of several sizes follow one
// another in the same list.
void AppendPaletteIcon(const uint8* indices, int32 edge, std::vector<uint32>* icon)
{
	const Raster::Color* palette = Raster::SystemPalette();
	icon->push_back(static_cast<uint32>(edge));
	icon->push_back(static_cast<uint32>(edge));
	for (int32 i = 0; i < edge * edge; i++) {
		uint8 index = indices[i];
		Raster::Color color = palette[index];
		uint32 alpha = index == Raster::kTransparentIndex ? 0 : 255;
		icon->push_back(alpha << 24 | uint32(color.red) << 16 | uint32(color.green) << 8 |
		                color.blue);
	}
}

void AppendDrawnIcon(const app_icon& drawn, std::vector<uint32>* icon)
{
	icon->push_back(static_cast<uint32>(drawn.edge));
	icon->push_back(static_cast<uint32>(drawn.edge));
	for (int32 i = 0; i < drawn.edge * drawn.edge; i++) {
		// The source bytes run blue, green, red, alpha: 11 22 33 FF in hex becomes the word
		// FF332211.
		const uint8* pixel = drawn.bits + 4 * i;
		icon->push_back(uint32(pixel[3]) << 24 | uint32(pixel[2]) << 16 | uint32(pixel[1]) << 8 |
		                pixel[0]);
	}
}

} // namespace

// SharedDisplayBackend calls this while it holds the display lock, so nothing here may ask for the
// display.
std::vector<uint32> WindowIconData()
{
	std::vector<uint32> icon;
	const app_resources* resources = get_app_resources();
	if (resources == nullptr)
		return icon;
	if (resources->miniIcon != nullptr)
		AppendPaletteIcon(resources->miniIcon, B_MINI_ICON, &icon);
	if (resources->largeIcon != nullptr)
		AppendPaletteIcon(resources->largeIcon, B_LARGE_ICON, &icon);
	// An entry with an edge of 0 or less ends the list, while one without bits or with an edge
	// above 512 is merely skipped.
	for (const app_icon* drawn = resources->icons; drawn != nullptr && drawn->edge > 0; drawn++) {
		if (drawn->bits != nullptr && drawn->edge <= 512)
			AppendDrawnIcon(*drawn, &icon);
	}
	return icon;
}

void ClaimStartup(Display::Backend& backend, Display::WindowId window)
{
	std::string id = Launch::TakePendingStartupId();
	if (!id.empty())
		backend.CompleteStartup(window, id);
}

void CompleteStartupWithoutWindow(const std::string& id)
{
	// Takes the display only if it is already open, as a launch notice is no reason to open one.
	if (Display::Backend* backend = OpenedDisplayBackend())
		backend->CompleteStartup(Display::kNoWindow, id);
}

} // namespace Interface
