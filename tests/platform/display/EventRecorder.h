// An event sink for display tests: records what a window receives and lets
// the test wait for an event without sleeping.
#pragma once

#include "display/Event.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// Records every event; any thread.
class EventRecorder : public Display::EventSink
{
public:
	void DispatchEvent(const Display::Event& event) override
	{
		std::lock_guard<std::mutex> locker(fLock);
		fEvents.push_back(event);
		fChanged.notify_all();
	}

	// Removes and returns the first recorded event that matches, waiting up
	// to `timeout` for it to arrive (headless delivers at once).
	std::optional<Display::Event>
	Take(std::function<bool(const Display::Event&)> match,
	     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
	{
		std::unique_lock<std::mutex> locker(fLock);
		std::optional<Display::Event> found;
		fChanged.wait_for(locker, timeout, [&] {
			for (auto it = fEvents.begin(); it != fEvents.end(); ++it) {
				if (match(*it)) {
					found = *it;
					fEvents.erase(it);
					return true;
				}
			}
			return false;
		});
		return found;
	}

	std::optional<Display::Event>
	Take(Display::EventType type,
	     std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
	{
		return Take([type](const Display::Event& e) { return e.type == type; }, timeout);
	}

	std::deque<Display::Event> TakeAll()
	{
		std::lock_guard<std::mutex> locker(fLock);
		std::deque<Display::Event> events;
		events.swap(fEvents);
		return events;
	}

	void Clear() { TakeAll(); }

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::deque<Display::Event> fEvents;
};
