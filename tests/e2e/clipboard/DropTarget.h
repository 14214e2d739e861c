// A drop target of another program, written with plain xcb on a connection
// of its own, for the drag end-to-end tests: it accepts every position,
// takes the drop's data or, as a file manager, asks for a file.
#pragma once

#include <xcb/xcb.h>

#include <deque>
#include <memory>
#include <string>

#include "X11Support.h"

namespace ClipboardTest {

typedef std::unique_ptr<xcb_generic_event_t, decltype(&free)> EventPointer;

// A top-level window of another program that speaks XDND version 5.
// Lives on the test's thread; owns its window and connection.
class DropTarget
{
public:
	explicit DropTarget(int x, int y)
	{
		xcb_connection_t* c = fObserver.Connection();
		fWindow = xcb_generate_id(c);
		uint32_t values[] = {1, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
		xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fObserver.Root(), x, y, 200, 200, 0,
		                  XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
		                  XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
		uint32_t version = 5;
		xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, Atom("XdndAware"), XCB_ATOM_ATOM, 32,
		                    1, &version);
		xcb_map_window(c, fWindow);
		xcb_flush(c);
		fMapped = Wait([](xcb_generic_event_t* e) {
			          return (e->response_type & 0x7f) == XCB_MAP_NOTIFY;
		          }) != nullptr;
	}

	bool Mapped() const { return fMapped; }
	xcb_atom_t Atom(const char* name) { return fObserver.Atom(name); }
	XTest::Observer& Observer() { return fObserver; }

	// Answers positions with "accepted" until one was answered, as a target
	// does while the button is still held (the source gives up on a target
	// that keeps silent after the release).
	bool AnswerPosition()
	{
		Serve(false);
		return fAnswered;
	}

	// Answers every position with "accepted" until the drop; the drop.
	std::unique_ptr<xcb_client_message_event_t, decltype(&free)> AcceptUntilDrop()
	{
		return Serve(true);
	}

private:
	std::unique_ptr<xcb_client_message_event_t, decltype(&free)> Serve(bool untilDrop)
	{
		xcb_atom_t position = Atom("XdndPosition");
		xcb_atom_t drop = Atom("XdndDrop");
		xcb_atom_t enter = Atom("XdndEnter");
		while (true) {
			EventPointer event = Wait([](xcb_generic_event_t* e) {
				return (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE;
			});
			if (event == nullptr)
				return {nullptr, &free};
			auto* message = reinterpret_cast<xcb_client_message_event_t*>(event.get());
			if (message->type == enter)
				enterFlags = message->data.data32[1];
			if (message->type == position) {
				fSource = message->data.data32[0];
				Send("XdndStatus", 1, Atom("XdndActionCopy"));
				fAnswered = true;
				if (!untilDrop)
					return {nullptr, &free};
			}
			if (message->type == drop) {
				fSource = message->data.data32[0];
				return {reinterpret_cast<xcb_client_message_event_t*>(event.release()), &free};
			}
		}
	}

public:
	// Whether a drag has entered within the time given; the enter stays
	// queued for AcceptUntilDrop.
	bool Entered(int milliseconds)
	{
		xcb_atom_t enter = Atom("XdndEnter");
		auto isEnter = [enter](xcb_generic_event_t* e) {
			return (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
			       reinterpret_cast<xcb_client_message_event_t*>(e)->type == enter;
		};
		EventPointer event = Wait(isEnter, milliseconds);
		if (event == nullptr)
			return false;
		fQueued.push_front(std::move(event));
		return true;
	}

	void Finish() { Send("XdndFinished", 1, Atom("XdndActionCopy")); }

	xcb_window_t Source() const { return fSource; }

	// Asks the source for one target of XdndSelection; its bytes, taken in
	// INCR chunks when the source sends them so.
	std::string Convert(const char* target, xcb_timestamp_t time)
	{
		xcb_connection_t* c = fObserver.Connection();
		xcb_atom_t property = Atom("_TEST_DROP");
		xcb_convert_selection(c, fWindow, Atom("XdndSelection"), Atom(target), property, time);
		xcb_flush(c);
		EventPointer event = Wait([](xcb_generic_event_t* e) {
			return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
		});
		if (event == nullptr)
			return "<no answer>";
		if (reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property == XCB_ATOM_NONE)
			return "<refused>";
		// Changes of the property so far were the answer being written.
		std::erase_if(fQueued, [](const EventPointer& e) {
			return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
		});
		xcb_atom_t type = 0;
		std::string value = Take(property, &type);
		if (type != Atom("INCR"))
			return value;
		incrReads++;
		std::string all;
		while (true) {
			EventPointer chunk = Wait([property](xcb_generic_event_t* e) {
				auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
				return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
				       notify->atom == property && notify->state == XCB_PROPERTY_NEW_VALUE;
			});
			if (chunk == nullptr)
				return "<incomplete>";
			std::string part = Take(property, &type);
			if (part.empty())
				return all;
			all += part;
		}
	}

	int incrReads = 0;

	// Writes where the file shall go, as a file manager does, and asks for it.
	std::string DirectSave(const std::string& uri, xcb_timestamp_t time)
	{
		xcb_change_property(fObserver.Connection(), XCB_PROP_MODE_REPLACE, fSource,
		                    Atom("XdndDirectSave0"), Atom("text/plain"), 8, uri.size(), uri.data());
		return Convert("XdndDirectSave0", time);
	}

	uint32_t enterFlags = 0;

private:
	void Send(const char* type, uint32_t data1, uint32_t action)
	{
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = fSource;
		message.type = Atom(type);
		message.data.data32[0] = fWindow;
		message.data.data32[1] = data1;
		message.data.data32[std::string(type) == "XdndFinished" ? 2 : 4] = action;
		xcb_send_event(fObserver.Connection(), 0, fSource, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&message));
		xcb_flush(fObserver.Connection());
	}

	// Reads and deletes the property (which asks an INCR source for more).
	std::string Take(xcb_atom_t property, xcb_atom_t* type)
	{
		xcb_connection_t* c = fObserver.Connection();
		auto reply = xcb_get_property_reply(
		        c, xcb_get_property(c, 1, fWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 22),
		        nullptr);
		std::string value;
		if (reply != nullptr) {
			*type = reply->type;
			value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
			             xcb_get_property_value_length(reply));
		}
		free(reply);
		xcb_flush(c);
		return value;
	}

	template <typename Match> EventPointer Wait(Match match, int milliseconds = 20000)
	{
		for (auto it = fQueued.begin(); it != fQueued.end(); ++it) {
			if (match(it->get())) {
				EventPointer event(it->release(), &free);
				fQueued.erase(it);
				return event;
			}
		}
		xcb_connection_t* c = fObserver.Connection();
		pollfd descriptor = {xcb_get_file_descriptor(c), POLLIN, 0};
		while (true) {
			while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
				if (match(event))
					return EventPointer(event, &free);
				fQueued.emplace_back(event, &free);
			}
			if (poll(&descriptor, 1, milliseconds) <= 0)
				return EventPointer(nullptr, &free);
		}
	}

	std::deque<EventPointer> fQueued;
	XTest::Observer fObserver;
	xcb_window_t fWindow = 0;
	xcb_window_t fSource = 0;
	bool fMapped = false;
	bool fAnswered = false;
};

} // namespace ClipboardTest
