// The pool of parked system threads behind spawn_thread.
#include "private/WorkerPool.h"

#include <algorithm>
#include <cerrno>

namespace Kernel {

namespace {

// Never destroyed: parked workers still wait on it while the process runs its
// static destructors.
WorkerPool* sPool = nullptr;

} // namespace

WorkerPool& WorkerPool::Default()
{
	static const bool sCreated = [] {
		sPool = new WorkerPool;
		pthread_atfork(nullptr, nullptr, ForgetWorkersInChild);
		return true;
	}();
	(void)sCreated;
	return *sPool;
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
			Worker* worker = fParked.back();
			fParked.pop_back();
			worker->next = record;
			// Under the lock: a worker that timed out cannot be gone yet.
			worker->wake.notify_one();
			return B_OK;
		}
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
	worker.next = nullptr;
	fParked.push_back(&worker);
	return true;
}

std::shared_ptr<ThreadRecord> WorkerPool::WaitForWork(Worker& worker)
{
	std::unique_lock lock(fLock);
	bool handed = worker.wake.wait_for(lock, kIdleTime, [&] { return worker.next != nullptr; });
	if (!handed) {
		std::erase(fParked, &worker);
		return nullptr;
	}
	return std::move(worker.next);
}

bool WorkerPool::IsWorker(thread_id kernelId)
{
	std::lock_guard lock(fLock);
	return fWorkers.contains(kernelId);
}

} // namespace Kernel
