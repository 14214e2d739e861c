// Parked system threads that spawn_thread hands new threads to, so that a
// spawn costs a wake-up rather than a thread's creation.
#pragma once

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "OS.h"

namespace Kernel {

struct ThreadRecord;

// Where a parked worker is handed its next thread. Shared with the records
// handed over, so that it outlives a worker which ends soon after taking one.
struct WorkerSlot
{
	std::mutex lock;
	std::condition_variable handed;
	std::shared_ptr<ThreadRecord> next; // guarded by `lock`
};

// One system thread that runs spawned threads one after another. Lives on its
// own stack.
struct Worker
{
	// Not to be known before the thread has said so.
	static constexpr int kUnknownNice = 100;

	pthread_t handle{};
	thread_id kernelId = 0;
	int nice = kUnknownNice; // as the worker last set or saw it
	std::shared_ptr<WorkerSlot> slot = std::make_shared<WorkerSlot>();
};

// The workers of the process and the parked ones among them, most recently
// parked last, so that the warmest is reused first and the others time out.
// Process-wide; any thread; guarded by its own lock, which is taken after a
// record's lock.
class WorkerPool
{
public:
	static constexpr size_t kMaxParked = 64;
	static constexpr std::chrono::seconds kIdleTime{3};

	static WorkerPool& Default();

	// Hands the suspended thread to a parked worker, which sleeps on until
	// Wake, or starts a new worker for it. B_OK, or B_NO_MORE_THREADS or
	// another error when no system thread could be made.
	status_t Run(const std::shared_ptr<ThreadRecord>& record, void* (*workerMain)(void*));

	// Wakes the worker a started thread was handed to, if it still sleeps.
	static void Wake(const ThreadRecord& record);

	// Bracket a worker's life, so that the pool knows its system threads.
	void Enlist(Worker& worker);
	void Delist(Worker& worker);

	// Parks the worker unless enough are parked; false when it must end.
	// Called before the end of its last thread is published, so that a
	// thread spawned once that one was waited for finds the worker parked.
	bool Park(Worker& worker);
	// The next thread for a parked worker, or null once it has been idle for
	// kIdleTime (it is no longer parked then, and must end).
	std::shared_ptr<ThreadRecord> WaitForWork(Worker& worker);

	// Whether the system thread is a worker, whose system name belongs to
	// whichever spawned thread it runs.
	bool IsWorker(thread_id kernelId);

private:
	static void ForgetWorkersInChild();

	std::mutex fLock;
	std::vector<Worker*> fParked;
	std::unordered_set<thread_id> fWorkers;
};

} // namespace Kernel
