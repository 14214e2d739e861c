// The X11 backend's part in the desktop's launch conventions: the window
// icon (_NET_WM_ICON), the client machine beside _NET_WM_PID, and the end of
// a launch's startup notification (_NET_STARTUP_ID and the "remove"
// message broadcast on the root window).
#include "X11Backend.h"

#include "X11Window.h"

#include <unistd.h>

#include <climits>
#include <cstring>

namespace Display {

namespace {

// A value of a startup-notification message, quoted where it must be.
std::string QuoteValue(const std::string& value)
{
	if (value.find_first_of(" \"\\") == std::string::npos)
		return value;
	std::string quoted = "\"";
	for (char c : value) {
		if (c == '"' || c == '\\')
			quoted.push_back('\\');
		quoted.push_back(c);
	}
	return quoted + "\"";
}

} // namespace

void X11Backend::InitDesktopIdentity(const Options& options)
{
	// Its atoms are asked with the others (InternAtoms).
	fIcon = options.icon;
}

void X11Backend::ApplyDesktopIdentity(const X11Window& window)
{
	if (!fIcon.empty() && (window.flags & kPopup) == 0)
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fStartupAtoms.netWmIcon,
		                    XCB_ATOM_CARDINAL, 32, fIcon.size(), fIcon.data());
	// _NET_WM_PID means something only together with the machine it is on.
	char host[HOST_NAME_MAX + 1] = {};
	if (gethostname(host, sizeof(host) - 1) == 0)
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid,
		                    XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8, strlen(host), host);
}

status_t X11Backend::CompleteStartup(WindowId id, const std::string& startupId)
{
	if (startupId.empty())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	if (id != kNoWindow) {
		X11Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		// Window managers read it when the window maps, to decide on focus.
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window->xid,
		                    fStartupAtoms.netStartupId, fAtoms.utf8String, 8, startupId.size(),
		                    startupId.data());
		if (!window->mapped) {
			window->startupId = startupId;
			xcb_flush(fConnection);
			return B_OK;
		}
	}
	SendStartupRemove(startupId);
	return B_OK;
}

// Broadcasts "remove: ID=..." to the root window in 20-byte pieces, the
// first typed _NET_STARTUP_INFO_BEGIN, ending with the text's NUL. fLock held.
void X11Backend::SendStartupRemove(const std::string& startupId)
{
	std::string text = "remove: ID=" + QuoteValue(startupId);
	text.push_back('\0');
	for (size_t offset = 0; offset < text.size(); offset += 20) {
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 8;
		message.window = fUtilityWindow;
		message.type = offset == 0 ? fStartupAtoms.startupInfoBegin : fStartupAtoms.startupInfo;
		std::memcpy(message.data.data8, text.data() + offset,
		            std::min<size_t>(20, text.size() - offset));
		xcb_send_event(fConnection, 0, fScreen->root, XCB_EVENT_MASK_PROPERTY_CHANGE,
		               reinterpret_cast<const char*>(&message));
	}
	xcb_flush(fConnection);
}

void X11Backend::EndStartupOnMap(X11Window& window)
{
	if (window.startupId.empty())
		return;
	SendStartupRemove(window.startupId);
	window.startupId.clear();
}

} // namespace Display
