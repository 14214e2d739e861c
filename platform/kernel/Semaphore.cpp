// Counting semaphores: waiters queue in arrival order and each takes its
// whole count at once; deletion wakes every waiter with B_BAD_SEM_ID.
#include "OS.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace {

// A thread blocked in acquire_sem_etc; lives on that thread's stack.
struct Waiter
{
	int64 needed = 0;
	bool granted = false;
	std::condition_variable wakeUp;
};

// One semaphore; shared by the table and the threads using it. The fields
// are guarded by `mutex`.
struct Semaphore
{
	std::mutex mutex;
	int64 count = 0;
	bool deleted = false;
	std::deque<Waiter*> queue;
	char name[B_OS_NAME_LENGTH] = {};

	// Hands units to waiters at the head of the queue while there are enough.
	void GrantWaiting()
	{
		while (!queue.empty() && queue.front()->needed <= count) {
			Waiter* waiter = queue.front();
			queue.pop_front();
			count -= waiter->needed;
			waiter->granted = true;
			waiter->wakeUp.notify_one();
		}
	}
};

// All semaphores of the process by id; any thread.
class SemaphoreTable
{
public:
	static constexpr size_t kMaxSemaphores = 65536;

	static SemaphoreTable& Default()
	{
		static SemaphoreTable sTable;
		return sTable;
	}

	sem_id Create(int32 count, const char* name)
	{
		auto semaphore = std::make_shared<Semaphore>();
		semaphore->count = count;
		snprintf(semaphore->name, sizeof(semaphore->name), "%s", name != nullptr ? name : "");
		std::lock_guard lock(fLock);
		if (fSemaphores.size() >= kMaxSemaphores || fNextId == INT32_MAX)
			return B_NO_MORE_SEMS;
		sem_id id = fNextId++;
		fSemaphores[id] = std::move(semaphore);
		return id;
	}

	std::shared_ptr<Semaphore> Find(sem_id id)
	{
		std::lock_guard lock(fLock);
		auto found = fSemaphores.find(id);
		return found != fSemaphores.end() ? found->second : nullptr;
	}

	std::shared_ptr<Semaphore> Remove(sem_id id)
	{
		std::lock_guard lock(fLock);
		auto found = fSemaphores.find(id);
		if (found == fSemaphores.end())
			return nullptr;
		std::shared_ptr<Semaphore> semaphore = std::move(found->second);
		fSemaphores.erase(found);
		return semaphore;
	}

private:
	std::mutex fLock;
	std::unordered_map<sem_id, std::shared_ptr<Semaphore>> fSemaphores;
	sem_id fNextId = 1;
};

// Deadlines further out than this (about a century) count as none, which
// also keeps the clock arithmetic from overflowing.
constexpr bigtime_t kForever = bigtime_t(1) << 52;

// The absolute deadline on system_time()'s clock, none for "wait forever".
// Sets *noWait when the call must not block at all.
std::optional<bigtime_t> DeadlineFor(uint32 flags, bigtime_t timeout, bool* noWait)
{
	*noWait = false;
	if ((flags & B_ABSOLUTE_TIMEOUT) != 0) {
		if (timeout >= kForever)
			return std::nullopt;
		return timeout;
	}
	if ((flags & B_RELATIVE_TIMEOUT) != 0) {
		if (timeout <= 0) {
			*noWait = true;
			return std::nullopt;
		}
		if (timeout >= kForever)
			return std::nullopt;
		return system_time() + timeout;
	}
	return std::nullopt;
}

std::chrono::steady_clock::time_point ToTimePoint(bigtime_t deadline)
{
	// steady_clock is CLOCK_MONOTONIC, the clock system_time() reads.
	return std::chrono::steady_clock::time_point(std::chrono::microseconds(deadline));
}

} // namespace

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	return SemaphoreTable::Default().Create(count, name);
}

status_t delete_sem(sem_id sem)
{
	std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Remove(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard lock(semaphore->mutex);
	semaphore->deleted = true;
	for (Waiter* waiter : semaphore->queue)
		waiter->wakeUp.notify_one();
	semaphore->queue.clear();
	return B_OK;
}

status_t acquire_sem(sem_id sem)
{
	return acquire_sem_etc(sem, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count < 1)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	bool noWait;
	std::optional<bigtime_t> deadline = DeadlineFor(flags, timeout, &noWait);

	std::unique_lock lock(semaphore->mutex);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if (semaphore->queue.empty() && semaphore->count >= count) {
		semaphore->count -= count;
		return B_OK;
	}
	if (noWait)
		return B_WOULD_BLOCK;

	Waiter waiter;
	waiter.needed = count;
	semaphore->queue.push_back(&waiter);
	while (!waiter.granted && !semaphore->deleted) {
		if (!deadline) {
			waiter.wakeUp.wait(lock);
			continue;
		}
		if (waiter.wakeUp.wait_until(lock, ToTimePoint(*deadline)) == std::cv_status::timeout &&
		    !waiter.granted && !semaphore->deleted) {
			std::erase(semaphore->queue, &waiter);
			// Leaving the head of the queue may let the next waiter through.
			semaphore->GrantWaiting();
			return B_TIMED_OUT;
		}
	}
	return waiter.granted ? B_OK : B_BAD_SEM_ID;
}

status_t release_sem(sem_id sem)
{
	return release_sem_etc(sem, 1, 0);
}

status_t release_sem_etc(sem_id sem, int32 count, uint32 flags)
{
	if (count < 0 || (count == 0 && (flags & B_RELEASE_ALL) == 0))
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard lock(semaphore->mutex);
	if (semaphore->deleted)
		return B_BAD_SEM_ID;
	if ((flags & B_RELEASE_ALL) != 0) {
		for (Waiter* waiter : semaphore->queue)
			semaphore->count += waiter->needed;
	} else if ((flags & B_RELEASE_IF_WAITING_ONLY) != 0 && semaphore->queue.empty()) {
		return B_OK;
	} else {
		if (semaphore->count > INT32_MAX - int64(count))
			return B_BAD_VALUE;
		semaphore->count += count;
	}
	semaphore->GrantWaiting();
	return B_OK;
}

status_t get_sem_count(sem_id sem, int32* count)
{
	if (count == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(sem);
	if (semaphore == nullptr)
		return B_BAD_SEM_ID;
	std::lock_guard lock(semaphore->mutex);
	int64 value = semaphore->count;
	for (const Waiter* waiter : semaphore->queue)
		value -= waiter->needed;
	*count = static_cast<int32>(std::max<int64>(value, INT32_MIN));
	return B_OK;
}
