// The process's copy of the recent-documents list, kept by a thread of its
// own, so that neither reading nor writing the list ever waits for the
// file on the caller's thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RecentDocuments.h"

namespace Recent {

// Answers queries from the last list its thread read, with the uses still
// waiting to be written in front of it; the thread reads the list when it
// is first asked and again whenever the file was replaced, and writes the
// queued uses in batches, once the process has shown its first frame (or
// a while has passed without one). Any thread may call it; the callbacks run on the
// store's thread. Destroying it writes what is still queued.
class Store
{
public:
	// typeOf gives a document's MIME type where a use left it empty;
	// changed is called whenever a read brought a different list.
	Store(std::function<std::string(const std::string& path)> typeOf,
	      std::function<void()> changed);
	~Store();
	Store(const Store&) = delete;
	Store& operator=(const Store&) = delete;

	// Queues a use of the list at listPath; it shows in Find at once.
	void Add(const std::string& listPath, Use use, int32 maxEntries);

	// The documents of the list at listPath as last read, and the queued
	// uses, newest first. Asks the thread to look whether the file changed.
	std::vector<std::string> Find(const std::string& listPath, const Query& query);

	// Has the thread look at the list at listPath now and waits until it
	// has read and written all there was to do (tests wait so for idle).
	void Sync(const std::string& listPath);

	// Writes the queued uses now and waits until the thread is done with
	// everything it was doing; it then waits for the next call and reads
	// nothing meanwhile. A look not yet begun is dropped.
	void Finish();

private:
	struct Pending
	{
		std::string listPath;
		Use use;
		int32 maxEntries;
	};

	void Run();
	void Look(const std::string& listPath);
	void Write(std::vector<Pending> batch);
	void Publish(const std::string& listPath, std::shared_ptr<const Snapshot> snapshot,
	             const FileStamp& stamp);

	std::function<std::string(const std::string&)> fTypeOf;
	std::function<void()> fChanged;

	std::mutex fLock;
	std::condition_variable fWake;
	std::condition_variable fIdle;
	std::string fListPath;                     // of the snapshot
	std::shared_ptr<const Snapshot> fSnapshot; // null until read
	FileStamp fStamp;                          // of the file the snapshot came from
	std::vector<Pending> fPending;             // queued or being written
	bool fLook = false;                        // asked to look at the file
	bool fBusy = false;
	bool fHurry = false; // do not wait for the first frame
	bool fQuit = false;
	std::thread fThread;
};

// The store BRoster uses.
Store& DefaultStore();

} // namespace Recent
