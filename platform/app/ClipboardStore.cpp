// The in-process clipboard store, the choice of the store in use, and the
// watchers of every named clipboard.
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
	// A name that was never written gets a default entry on first use, so reading it succeeds with
	// empty contents.
	status_t Read(const char* name, Contents* contents) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		*contents = fClipboards[name];
		return B_OK;
	}

	status_t Write(const char* name, std::vector<uint8> flattened, BMessenger source,
	               uint32* count) override
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			Contents& contents = fClipboards[name];
			contents.flattened = std::move(flattened);
			contents.source = source;
			*count = ++contents.count;
		}
		// Called after fLock is released, so sending the notices does not hold up other users of
		// the store.
		NotifyWatchers(name, *count);
		return B_OK;
	}

	uint32 Count(const char* name) override
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fClipboards[name].count;
	}

private:
	std::mutex fLock;
	std::map<std::string, Contents, std::less<>> fClipboards;
};

std::mutex sStoreLock;
std::shared_ptr<Store> sStore;
// Constant-initialised, so a maker set by another library's static is kept.
StoreMaker sMaker = nullptr;

std::mutex sWatchersLock;
std::map<std::string, std::vector<BMessenger>, std::less<>> sWatchers;

} // namespace

std::shared_ptr<Store> DefaultStore()
{
	StoreMaker maker;
	{
		std::lock_guard<std::mutex> lock(sStoreLock);
		if (sStore != nullptr)
			return sStore;
		maker = sMaker;
		// Taken out under the lock, so a maker runs at most once for each time it is set, even if
		// it calls DefaultStore itself.
		sMaker = nullptr;
	}
	// Unlocked: making the store may open the display, which installs it.
	std::shared_ptr<Store> made = maker != nullptr ? maker() : nullptr;
	std::lock_guard<std::mutex> lock(sStoreLock);
	// Checked again because a store may have been installed while the lock was free; that one wins
	// and the one just made is dropped. With no maker, or one that returned null, the clipboards
	// stay within this process.
	if (sStore == nullptr)
		sStore = made != nullptr ? made : std::make_shared<LocalStore>();
	return sStore;
}

// Has no effect while a store is installed, as DefaultStore returns that before it looks at the
// maker. The constant result lets a static variable's initialiser make the call.
bool SetStoreMaker(StoreMaker maker)
{
	std::lock_guard<std::mutex> lock(sStoreLock);
	sMaker = maker;
	return true;
}

void SetDefaultStore(std::shared_ptr<Store> store)
{
	std::lock_guard<std::mutex> lock(sStoreLock);
	sStore = std::move(store);
}

// Reads sStore directly instead of calling DefaultStore, so that ending the application does not
// create a store. The copied pointer keeps the store alive during the unlocked call.
void ApplicationEnding()
{
	std::shared_ptr<Store> store;
	{
		std::lock_guard<std::mutex> lock(sStoreLock);
		store = sStore;
	}
	if (store != nullptr)
		store->ApplicationEnding();
}

std::shared_ptr<Store> MakeLocalStore()
{
	return std::make_shared<LocalStore>();
}

status_t Watch(const char* name, BMessenger target)
{
	if (!target.IsValid())
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> lock(sWatchersLock);
	std::vector<BMessenger>& watchers = sWatchers[name];
	for (const BMessenger& watcher : watchers) {
		// A target is listed once per name, so watching twice still brings one notice per change,
		// and one Unwatch ends it.
		if (watcher == target)
			return B_OK;
	}
	watchers.push_back(target);
	return B_OK;
}

status_t Unwatch(const char* name, BMessenger target)
{
	std::lock_guard<std::mutex> lock(sWatchersLock);
	std::vector<BMessenger>& watchers = sWatchers[name];
	size_t before = watchers.size();
	std::erase(watchers, target);
	return watchers.size() < before ? B_OK : B_BAD_VALUE;
}

void NotifyWatchers(const char* name, uint32 count)
{
	std::vector<BMessenger> targets;
	{
		std::lock_guard<std::mutex> lock(sWatchersLock);
		auto found = sWatchers.find(name);
		if (found == sWatchers.end())
			return;
		// Sending from a copy keeps the lock free meanwhile; a target removed after this point may
		// still get this notice.
		targets = found->second;
	}
	BMessage notice(B_CLIPBOARD_CHANGED);
	notice.AddString("be:clipboard", name);
	notice.AddInt32("be:count", static_cast<int32>(count));
	for (const BMessenger& target : targets)
		target.SendMessage(&notice, static_cast<BHandler*>(nullptr), 0);
}

} // namespace Clipboard
