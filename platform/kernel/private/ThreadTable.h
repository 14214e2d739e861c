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

// One spawned thread. Its fields after `mutex` are guarded by it. Shared
// between the thread itself, the table and any waiter.
struct ThreadRecord
{
	enum class State { Starting, Suspended, Running, Exited };

	thread_func function = nullptr;
	void* data = nullptr;
	pthread_t handle{};

	std::mutex mutex;
	std::condition_variable changed;
	thread_id id = -1;
	State state = State::Starting;
	char name[B_OS_NAME_LENGTH] = {};
	int32 priority = B_NORMAL_PRIORITY;
	status_t exitValue = B_OK;
};

// Live threads by id, plus a bounded memory of recently ended ones so that
// wait_for_thread after the end still gets the exit value. Process-wide; any
// thread; guarded by its own lock.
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
	std::deque<std::shared_ptr<ThreadRecord>> fEnded;
};

// Gives the system thread the name, cut to the 15 bytes Linux keeps (at a
// UTF-8 character boundary).
void SetSystemThreadName(pthread_t handle, const char* name);
// Applies a nice value for priorities below normal; failures are ignored,
// since unprivileged processes may only lower their own priority.
void ApplyPriority(thread_id id, int32 priority);

} // namespace Kernel
