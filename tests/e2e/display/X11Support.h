// Helpers shared by the X11 end-to-end tests: a second connection that looks
// at the backend's windows from outside, and a test pattern.
#pragma once

#include "EventRecorder.h"
#include "XServer.h"

#include "display/x11/X11Backend.h"

#include <xcb/xcb_icccm.h>

#include <gtest/gtest.h>

#include <poll.h>

#include <cstring>
#include <string>

namespace XTest {

// Another client of the same server.
class Observer
{
public:
	Observer() : fConnection(xcb_connect(nullptr, nullptr))
	{
		fRoot = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data->root;
	}
	~Observer() { xcb_disconnect(fConnection); }

	xcb_connection_t* Connection() const { return fConnection; }
	xcb_window_t Root() const { return fRoot; }

	xcb_atom_t Atom(const char* name)
	{
		auto reply = xcb_intern_atom_reply(
		        fConnection, xcb_intern_atom(fConnection, 0, strlen(name), name), nullptr);
		xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
		return atom;
	}

	std::string Property(xcb_window_t window, const char* name)
	{
		auto reply = xcb_get_property_reply(fConnection,
		                                    xcb_get_property(fConnection, 0, window, Atom(name),
		                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
		                                    nullptr);
		std::string value;
		if (reply != nullptr) {
			value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
			             xcb_get_property_value_length(reply));
		}
		free(reply);
		return value;
	}

	// The content's top-left on the root window and the content's size.
	Display::IntRect ContentOnRoot(xcb_window_t window)
	{
		auto place = xcb_translate_coordinates_reply(
		        fConnection, xcb_translate_coordinates(fConnection, window, fRoot, 0, 0), nullptr);
		auto geometry =
		        xcb_get_geometry_reply(fConnection, xcb_get_geometry(fConnection, window), nullptr);
		Display::IntRect rect;
		if (place != nullptr && geometry != nullptr) {
			rect = Display::IntRect::FromSize(place->dst_x, place->dst_y, geometry->width,
			                                  geometry->height);
		}
		free(place);
		free(geometry);
		return rect;
	}

	// Waits until a property of the window holds `value` (another client's
	// change reaches the server on that client's own time).
	bool WaitForProperty(xcb_window_t window, const char* name, const std::string& value)
	{
		uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
		xcb_change_window_attributes(fConnection, window, XCB_CW_EVENT_MASK, mask);
		xcb_flush(fConnection);
		pollfd descriptor = {xcb_get_file_descriptor(fConnection), POLLIN, 0};
		while (Property(window, name) != value) {
			bool gotEvent = false;
			while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection)) {
				free(event);
				gotEvent = true;
			}
			if (!gotEvent && poll(&descriptor, 1, 5000) <= 0)
				return false;
		}
		return true;
	}

	// Waits until the window's content lies at `rect` on the root window
	// (a window manager moves windows on its own time).
	bool WaitForPlacement(xcb_window_t window, const Display::IntRect& rect)
	{
		uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
		xcb_change_window_attributes(fConnection, window, XCB_CW_EVENT_MASK, mask);
		xcb_flush(fConnection);
		pollfd descriptor = {xcb_get_file_descriptor(fConnection), POLLIN, 0};
		while (ContentOnRoot(window) != rect) {
			bool gotEvent = false;
			while (xcb_generic_event_t* event = xcb_poll_for_event(fConnection)) {
				free(event);
				gotEvent = true;
			}
			if (!gotEvent && poll(&descriptor, 1, 5000) <= 0)
				return false;
		}
		return true;
	}

private:
	xcb_connection_t* fConnection;
	xcb_window_t fRoot;
};

inline uint32 Pattern(int32 x, int32 y)
{
	return (uint32(x * 3) & 0xff) | ((uint32(y * 7) & 0xff) << 8) | ((uint32(x ^ y) & 0xff) << 16);
}

// Fills a window's whole framebuffer with Pattern and presents it.
inline void PresentPattern(Display::Backend& backend, Display::WindowId id,
                           const Display::IntRect& frame)
{
	Display::Framebuffer buffer;
	ASSERT_EQ(backend.GetFramebuffer(id, frame.PixelWidth(), frame.PixelHeight(), &buffer), B_OK);
	for (int32 y = 0; y < buffer.height; y++) {
		for (int32 x = 0; x < buffer.width; x++)
			buffer.Row(y)[x] = Pattern(x, y);
	}
	Display::IntRect all = Display::IntRect::FromSize(0, 0, buffer.width, buffer.height);
	ASSERT_EQ(backend.Present(id, &all, 1), B_OK);
}

// Counts screen pixels that differ from the pattern of a window at `frame`.
inline int64 ScreenMismatches(Display::Backend& backend, const Display::IntRect& frame)
{
	Display::IntRect screen = backend.ScreenFrame();
	std::vector<uint32> pixels;
	if (backend.ReadPixels(Display::kNoWindow, screen, &pixels) != B_OK)
		return -1;
	int64 wrong = 0;
	for (int32 y = screen.top; y <= screen.bottom; y++) {
		for (int32 x = screen.left; x <= screen.right; x++) {
			uint32 expected = Pattern(x - frame.left, y - frame.top);
			wrong += pixels[size_t(y) * screen.PixelWidth() + x] != expected;
		}
	}
	return wrong;
}

} // namespace XTest
