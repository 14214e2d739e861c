// The table of event sinks of a backend's windows, with delivery that a
// concurrent DestroyWindow can wait out.
#pragma once

#include "../Event.h"

#include <map>
#include <memory>
#include <mutex>

namespace Display {

// Maps window ids to their sinks. Any thread; owns only its table. Deliver
// locks the window's slot while it calls the sink, Remove takes the same lock,
// so once Remove returns no call is running or will start. The slot lock is
// recursive so a sink may destroy its own window.
class SinkRegistry
{
public:
	void Add(WindowId id, EventSink* sink)
	{
		auto slot = std::make_shared<Slot>();
		slot->sink = sink;
		std::lock_guard<std::mutex> locker(fLock);
		fSlots[id] = std::move(slot);
	}

	void Remove(WindowId id)
	{
		std::shared_ptr<Slot> slot;
		{
			std::lock_guard<std::mutex> locker(fLock);
			auto found = fSlots.find(id);
			if (found == fSlots.end())
				return;
			slot = std::move(found->second);
			fSlots.erase(found);
		}
		std::lock_guard<std::recursive_mutex> locker(slot->lock);
		slot->sink = nullptr;
	}

	void Deliver(const Event& event)
	{
		std::shared_ptr<Slot> slot;
		{
			std::lock_guard<std::mutex> locker(fLock);
			auto found = fSlots.find(event.window);
			if (found == fSlots.end())
				return;
			slot = found->second;
		}
		std::lock_guard<std::recursive_mutex> locker(slot->lock);
		if (slot->sink != nullptr)
			slot->sink->DispatchEvent(event);
	}

private:
	struct Slot
	{
		std::recursive_mutex lock;
		EventSink* sink = nullptr;
	};

	std::mutex fLock;
	std::map<WindowId, std::shared_ptr<Slot>> fSlots;
};

} // namespace Display
