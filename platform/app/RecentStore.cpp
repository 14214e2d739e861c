// The recent-documents store: a copy of the list for queries, and one
// thread that reads and writes the file, at a low priority, off every
// window's and the application's way.
#include "RecentStore.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "FirstFrame.h"

namespace Recent {

namespace {

// How long the thread leaves the machine to a start-up that has not shown
// its first frame yet, and to what follows a first frame (the window's
// first messages, a scaler starting).
constexpr auto kFirstFrameWait = std::chrono::seconds(2);
constexpr auto kAfterFirstFrame = std::chrono::milliseconds(250);

} // namespace

Store::Store(std::function<std::string(const std::string& path)> typeOf,
             std::function<void()> changed)
    : fTypeOf(std::move(typeOf)), fChanged(std::move(changed))
{
}

Store::~Store()
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQuit = true;
		fHurry = true;
		fLook = false;
	}
	fWake.notify_all();
	if (fThread.joinable())
		fThread.join();
}

void Store::Add(const std::string& listPath, Use use, int32 maxEntries)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (listPath != fListPath) {
		fListPath = listPath;
		fSnapshot.reset();
		fStamp = FileStamp();
	}
	fPending.push_back({listPath, std::move(use), maxEntries});
	if (!fThread.joinable())
		fThread = std::thread(&Store::Run, this);
	fWake.notify_all();
}

std::vector<std::string> Store::Find(const std::string& listPath, const Query& query)
{
	std::shared_ptr<const Snapshot> snapshot;
	std::vector<Use> queued;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (listPath != fListPath) {
			fListPath = listPath;
			fSnapshot.reset();
			fStamp = FileStamp();
		}
		if (!fQuit)
			fLook = true;
		if (!fThread.joinable())
			fThread = std::thread(&Store::Run, this);
		fWake.notify_all();
		snapshot = fSnapshot;
		for (const Pending& pending : fPending) {
			if (pending.listPath == listPath)
				queued.push_back(pending.use);
		}
	}
	// The queued uses are newer than anything on the list.
	std::vector<std::string> paths;
	std::unordered_set<std::string> seen;
	for (auto use = queued.rbegin(); use != queued.rend(); ++use) {
		if (!query.application.empty() && use->application != query.application)
			continue;
		if (!query.types.empty() && !TypeMatches(use->mimeType, query.types))
			continue;
		if (seen.insert(use->path).second)
			paths.push_back(use->path);
	}
	if (snapshot != nullptr) {
		for (std::string& path : Recent::Find(*snapshot, query)) {
			if (seen.insert(path).second)
				paths.push_back(std::move(path));
		}
	}
	return paths;
}

void Store::Sync(const std::string& listPath)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (listPath != fListPath) {
		fListPath = listPath;
		fSnapshot.reset();
		fStamp = FileStamp();
	}
	fLook = true;
	fHurry = true;
	if (!fThread.joinable())
		fThread = std::thread(&Store::Run, this);
	fWake.notify_all();
	fIdle.wait(lock, [this] { return !fBusy && !fLook && fPending.empty(); });
}

void Store::Finish()
{
	std::unique_lock<std::mutex> lock(fLock);
	fLook = false;
	fHurry = true;
	fWake.notify_all();
	fIdle.wait(lock, [this] { return !fBusy && fPending.empty(); });
}

void Store::Run()
{
	// Below the windows that draw what the user looks at.
	setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
	std::unique_lock<std::mutex> lock(fLock);
	// Parsing a large list beside the first frame would slow it down.
	auto deadline = std::chrono::steady_clock::now() + kFirstFrameWait;
	while (!Launch::FirstFrameShown() && !fHurry && std::chrono::steady_clock::now() < deadline)
		fWake.wait_for(lock, std::chrono::milliseconds(5));
	if (!fHurry)
		fWake.wait_for(lock, kAfterFirstFrame, [this] { return fHurry; });
	while (true) {
		fWake.wait(lock, [this] { return fQuit || fLook || !fPending.empty(); });
		if (fQuit && fPending.empty())
			break;
		fBusy = true;
		// The uses stay queued, and so in every answer, until written.
		std::vector<Pending> batch = fPending;
		fLook = false;
		std::string listPath = fListPath;
		lock.unlock();
		if (!batch.empty())
			Write(batch);
		else
			Look(listPath);
		lock.lock();
		fPending.erase(fPending.begin(), fPending.begin() + static_cast<long>(batch.size()));
		fBusy = false;
		fIdle.notify_all();
	}
	fBusy = false;
	fIdle.notify_all();
}

void Store::Look(const std::string& listPath)
{
	FileStamp stamp = StampOf(listPath);
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (listPath == fListPath && fSnapshot != nullptr && stamp == fStamp)
			return;
	}
	auto snapshot = std::make_shared<Snapshot>();
	// A broken or unreadable list reads as empty.
	Load(listPath, snapshot.get());
	Publish(listPath, std::move(snapshot), stamp);
}

void Store::Write(std::vector<Pending> batch)
{
	for (Pending& pending : batch) {
		if (pending.use.mimeType.empty() && fTypeOf)
			pending.use.mimeType = fTypeOf(pending.use.path);
	}
	// One transaction for each run of uses of the same list.
	for (size_t first = 0; first < batch.size();) {
		size_t last = first;
		std::vector<Use> uses;
		while (last < batch.size() && batch[last].listPath == batch[first].listPath)
			uses.push_back(batch[last++].use);
		const std::string& listPath = batch[first].listPath;
		auto written = std::make_shared<Snapshot>();
		if (Recent::Add(listPath, uses, batch[first].maxEntries, written.get()) == B_OK)
			Publish(listPath, std::move(written), StampOf(listPath));
		else
			Look(listPath);
		first = last;
	}
}

void Store::Publish(const std::string& listPath, std::shared_ptr<const Snapshot> snapshot,
                    const FileStamp& stamp)
{
	std::function<void()> changed;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (listPath != fListPath)
			return;
		bool different = fSnapshot == nullptr ? !snapshot->empty() : *fSnapshot != *snapshot;
		fSnapshot = std::move(snapshot);
		fStamp = stamp;
		if (different && !fQuit)
			changed = fChanged;
	}
	if (changed)
		changed();
}

} // namespace Recent
