// The in-process clipboard store and the choice of the store in use.
#include "ClipboardStore.h"

#include <map>
#include <mutex>
#include <string>

#include "AppDefs.h"
#include "Message.h"

namespace Clipboard {

namespace {

// Named clipboards of this process, kept as flattened messages. Any thread.
class LocalStore : public Store
{
public:
	status_t Read(const char* name, Contents* contents) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		*contents = fClipboards[name].contents;
		return B_OK;
	}

	status_t Write(const char* name, std::vector<uint8> flattened, BMessenger source,
	               uint32* count) override
	{
		std::vector<BMessenger> watchers;
		{
			std::lock_guard<std::mutex> lock(fLock);
			Entry& entry = fClipboards[name];
			entry.contents.flattened = std::move(flattened);
			entry.contents.source = source;
			*count = ++entry.contents.count;
			watchers = entry.watchers;
		}
		NotifyWatchers(name, *count, watchers);
		return B_OK;
	}

	uint32 Count(const char* name) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fClipboards[name].contents.count;
	}

	status_t Watch(const char* name, BMessenger target) override
	{
		if (!target.IsValid())
			return B_BAD_VALUE;
		std::lock_guard<std::mutex> lock(fLock);
		Entry& entry = fClipboards[name];
		for (const BMessenger& watcher : entry.watchers) {
			if (watcher == target)
				return B_OK;
		}
		entry.watchers.push_back(target);
		return B_OK;
	}

	status_t Unwatch(const char* name, BMessenger target) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		Entry& entry = fClipboards[name];
		size_t before = entry.watchers.size();
		std::erase(entry.watchers, target);
		return entry.watchers.size() < before ? B_OK : B_BAD_VALUE;
	}

private:
	struct Entry
	{
		Contents contents;
		std::vector<BMessenger> watchers;
	};

	std::mutex fLock;
	std::map<std::string, Entry, std::less<>> fClipboards;
};

std::mutex sStoreLock;
std::shared_ptr<Store> sStore;

} // namespace

std::shared_ptr<Store> DefaultStore()
{
	std::lock_guard<std::mutex> lock(sStoreLock);
	if (sStore == nullptr)
		sStore = std::make_shared<LocalStore>();
	return sStore;
}

void SetDefaultStore(std::shared_ptr<Store> store)
{
	std::lock_guard<std::mutex> lock(sStoreLock);
	sStore = std::move(store);
}

void NotifyWatchers(const char* name, uint32 count, const std::vector<BMessenger>& targets)
{
	BMessage notice(B_CLIPBOARD_CHANGED);
	notice.AddString("be:clipboard", name);
	notice.AddInt32("be:count", static_cast<int32>(count));
	for (const BMessenger& target : targets)
		target.SendMessage(&notice, static_cast<BHandler*>(nullptr), 0);
}

} // namespace Clipboard
