// The pool of parked system threads behind spawn_thread.
#include "private/WorkerPool.h"

#include "private/ThreadTable.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

namespace Kernel {

namespace {

// Never destroyed: parked workers still wait on it while the process runs its
// static destructors.
// Atomic because a fork's child replaces it while, to the race detector, the
// parent's parked workers (gone in the child) still read it.
std::atomic<WorkerPool*> sPool{nullptr};

} // namespace

WorkerPool& WorkerPool::Default()
{
	static const bool sCreated = [] {
		sPool = new WorkerPool;
		pthread_atfork(nullptr, nullptr, ForgetWorkersInChild);
		return true;
	}();
	(void)sCreated;
	return *sPool.load();
}

void WorkerPool::ForgetWorkersInChild()
{
	// The child of a fork has none of the workers, and the old lock may have
	// been held by a thread that is gone there.
	sPool = new WorkerPool;
}

status_t WorkerPool::Run(const std::shared_ptr<ThreadRecord>& record, void* (*workerMain)(void*))
{
	{
		std::lock_guard lock(fLock);
		if (!fParked.empty()) {
			record->waker = fParked.back()->slot;
			fParked.pop_back();
		}
	}
	if (record->waker != nullptr) {
		// Without a wake-up: the worker has nothing to do before the thread
		// starts, and one wake-up then is cheaper than two.
		std::lock_guard lock(record->waker->lock);
		record->waker->next = record;
		return B_OK;
	}
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	auto* handedOver = new std::shared_ptr<ThreadRecord>(record);
	pthread_t handle;
	int error = pthread_create(&handle, &attributes, workerMain, handedOver);
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		delete handedOver;
		return error == EAGAIN ? B_NO_MORE_THREADS : -error;
	}
	return B_OK;
}

void WorkerPool::Wake(const ThreadRecord& record)
{
	// No lock needed: a worker that found its slot empty did so before the
	// hand-over, and so already waits for this notification.
	if (record.waker != nullptr)
		record.waker->handed.notify_one();
}

void WorkerPool::Enlist(Worker& worker)
{
	std::lock_guard lock(fLock);
	fWorkers.insert(worker.kernelId);
}

void WorkerPool::Delist(Worker& worker)
{
	std::lock_guard lock(fLock);
	fWorkers.erase(worker.kernelId);
}

bool WorkerPool::Park(Worker& worker)
{
	std::lock_guard lock(fLock);
	if (fParked.size() >= kMaxParked)
		return false;
	fParked.push_back(&worker);
	return true;
}

std::shared_ptr<ThreadRecord> WorkerPool::WaitForWork(Worker& worker)
{
	WorkerSlot& slot = *worker.slot;
	std::unique_lock slotLock(slot.lock);
	auto handed = [&] { return slot.next != nullptr; };
	// A handed thread may sleep here until its start, that is its Wake.
	if (!slot.handed.wait_for(slotLock, kIdleTime, handed)) {
		slotLock.unlock();
		{
			std::lock_guard lock(fLock);
			auto parked = std::find(fParked.begin(), fParked.end(), &worker);
			if (parked != fParked.end()) {
				fParked.erase(parked);
				return nullptr;
			}
		}
		// Taken from the parked ones as the time ran out: the thread is on
		// its way.
		slotLock.lock();
		slot.handed.wait(slotLock, handed);
	}
	return std::move(slot.next);
}

bool WorkerPool::IsWorker(thread_id kernelId)
{
	std::lock_guard lock(fLock);
	return fWorkers.contains(kernelId);
}

} // namespace Kernel
