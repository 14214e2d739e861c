// The interface kit's part in the desktop's launch conventions: the first
// window to show ends the launch's startup notification, and every window
// carries the program's icon.
#include "DisplayLink.h"

#include "LaunchFeedback.h"

namespace Interface {

void ClaimStartup(Display::Backend& backend, Display::WindowId window)
{
	std::string id = Launch::TakePendingStartupId();
	if (!id.empty())
		backend.CompleteStartup(window, id);
}

void CompleteStartupWithoutWindow(const std::string& id)
{
	if (Display::Backend* backend = OpenedDisplayBackend())
		backend->CompleteStartup(Display::kNoWindow, id);
}

} // namespace Interface
