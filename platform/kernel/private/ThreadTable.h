// The records of threads made by spawn_thread, shared by the thread calls.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "OS.h"

namespace Kernel {

struct WorkerSlot;

// One spawned thread, from spawn_thread to its end. It runs on a pooled
// system thread (a worker), which attaches to it before the function starts.
// The fields from `function` to `waker` are set before the record is shared
// and never change; those after `mutex` are guarded by it. Shared between the
// worker, the table and any waiter.
struct ThreadRecord
{
	enum class State
	{
		Suspended,
		Running,
		Exited
	};

	thread_func function = nullptr;
	void* data = nullptr;
	thread_id id = -1;
	// The slot of the parked worker the thread was handed to, which sleeps
	// until the thread is started; null for a new worker.
	std::shared_ptr<WorkerSlot> waker;

	std::mutex mutex;
	std::condition_variable changed;
	State state = State::Suspended;
	// The worker's, valid from its attaching until the state is Exited (the
	// worker cannot move on without this lock); 0 before it attaches.
	pthread_t handle{};
	thread_id kernelId = 0;
	char name[B_OS_NAME_LENGTH] = {};
	int32 priority = B_NORMAL_PRIORITY;
	status_t exitValue = B_OK;
};

// Live threads by id, plus a bounded memory of recently ended ones so that
// wait_for_thread after the end still gets the exit value. Process-wide; any
// thread; guarded by its own lock, which is taken before a record's lock.
class ThreadTable
{
public:
	static ThreadTable& Default();

	void Add(const std::shared_ptr<ThreadRecord>& record);
	// Moves the record from the live threads to the ended ones.
	void MarkEnded(thread_id id);
	// Live or recently ended; null when unknown.
	std::shared_ptr<ThreadRecord> Find(thread_id id);
	// A live thread with exactly this name, or -1.
	thread_id FindByName(const char* name);

private:
	static constexpr size_t kMaxEnded = 4096;

	std::mutex fLock;
	std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> fLive;
	std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> fEnded;
	std::deque<thread_id> fEndedOrder; // oldest first
};

// Gives the system thread the name, cut to the 15 bytes Linux keeps (at a
// UTF-8 character boundary).
void SetSystemThreadName(pthread_t handle, const char* name);
// The nice value for a priority: the base one from normal upwards, more for
// priorities below.
int NiceFor(int32 priority);
// Applies NiceFor(priority); failures are ignored, since unprivileged
// processes may only lower their own priority.
void ApplyPriority(thread_id kernelId, int32 priority);
// The nice value of the main thread when the kit first looked: the one a
// thread of normal priority has.
int BaseNice();

} // namespace Kernel
