// Helpers for the desktop end-to-end tests: private XDG folders, waiting
// for a program's exit, and an X client that reads window properties and
// the startup-notification messages broadcast on the root window.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "PrivateFolders.h"
#include "XScreen.h"
#include "XServer.h"

namespace DesktopTest {

constexpr int kWaitMilliseconds = 15000;

template <typename Condition> bool WaitFor(Condition condition)
{
	return XTest::WaitFor(condition, kWaitMilliseconds);
}

// The exit status of a spawned program, or -1 when it does not end in time
// (it is then stopped).
inline int WaitForExit(pid_t& pid)
{
	return XTest::WaitForExit(pid, kWaitMilliseconds);
}

inline bool Running(pid_t pid)
{
	return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0;
}

// The screen of the display named, as a client of it.
class Desktop : public XTest::Screen
{
public:
	// Connects to display (this process's DISPLAY when empty) and listens
	// for what programs broadcast on its root window.
	static std::unique_ptr<Desktop> Connect(const std::string& display = {})
	{
		std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
		if (!display.empty())
			setenv("DISPLAY", display.c_str(), 1);
		std::unique_ptr<Desktop> desktop(new Desktop);
		setenv("DISPLAY", saved.c_str(), 1);
		return desktop;
	}

	xcb_atom_t Atom(const char* name)
	{
		auto reply = xcb_intern_atom_reply(
		        Connection(), xcb_intern_atom(Connection(), 0, strlen(name), name), nullptr);
		xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	}

	std::vector<uint8_t> Property(xcb_window_t window, const char* name)
	{
		auto reply = xcb_get_property_reply(Connection(),
		                                    xcb_get_property(Connection(), 0, window, Atom(name),
		                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
		                                    nullptr);
		std::vector<uint8_t> bytes;
		if (reply != nullptr) {
			auto* data = static_cast<const uint8_t*>(xcb_get_property_value(reply));
			bytes.assign(data, data + xcb_get_property_value_length(reply)); // in bytes
		}
		free(reply);
		return bytes;
	}

	// The startup-notification messages completed so far, in order.
	std::vector<std::string> StartupMessages()
	{
		xcb_atom_t begin = Atom("_NET_STARTUP_INFO_BEGIN");
		xcb_atom_t more = Atom("_NET_STARTUP_INFO");
		while (xcb_generic_event_t* event = xcb_poll_for_event(Connection())) {
			if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
				auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
				if (message->format == 8 && (message->type == begin || message->type == more)) {
					std::string& text = fPartial[message->window];
					if (message->type == begin)
						text.clear();
					const char* bytes = reinterpret_cast<const char*>(message->data.data8);
					size_t length = strnlen(bytes, 20);
					text.append(bytes, length);
					if (length < 20) {
						fMessages.push_back(text);
						fPartial.erase(message->window);
					}
				}
			}
			free(event);
		}
		return fMessages;
	}

private:
	Desktop()
	{
		uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
		xcb_change_window_attributes(Connection(), Root(), XCB_CW_EVENT_MASK, &mask);
		xcb_flush(Connection());
	}

	std::map<xcb_window_t, std::string> fPartial;
	std::vector<std::string> fMessages;
};

} // namespace DesktopTest
