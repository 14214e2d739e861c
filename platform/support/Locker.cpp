// BLocker: a recursive lock built from a mutex and a condition variable, so
// that it can tell its holder and wait with a timeout.
#include "Locker.h"

#include <chrono>
#include <cstdio>

#include "private/ThreadIdentity.h"

BLocker::BLocker() : BLocker("some BLocker", true) {}

BLocker::BLocker(const char* name) : BLocker(name, true) {}

BLocker::BLocker(bool benaphoreStyle) : BLocker("some BLocker", benaphoreStyle) {}

BLocker::BLocker(const char* name, bool /*benaphoreStyle*/)
{
	std::snprintf(fName, sizeof(fName), "%s", name != nullptr ? name : "");
}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = Support::CurrentThreadId();
	std::unique_lock lock(fMutex);
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	if (fOwner >= 0 && timeout <= 0)
		return B_WOULD_BLOCK;

	fWaiters++;
	auto isFree = [this] { return fOwner < 0; };
	bool acquired = true;
	// Waits of more than about a century are treated as infinite, which also
	// keeps the deadline arithmetic from overflowing.
	if (timeout >= (bigtime_t(1) << 52)) {
		fReleased.wait(lock, isFree);
	} else {
		auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(timeout);
		acquired = fReleased.wait_until(lock, deadline, isFree);
	}
	fWaiters--;
	if (!acquired)
		return B_TIMED_OUT;
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	std::unique_lock lock(fMutex);
	if (fOwner != Support::CurrentThreadId() || fCount <= 0)
		return;
	if (--fCount == 0) {
		fOwner = -1;
		lock.unlock();
		fReleased.notify_one();
	}
}

bool BLocker::IsLocked() const
{
	std::lock_guard lock(fMutex);
	return fOwner == Support::CurrentThreadId();
}

thread_id BLocker::LockingThread() const
{
	std::lock_guard lock(fMutex);
	return fOwner;
}

int32 BLocker::CountLocks() const
{
	std::lock_guard lock(fMutex);
	return fCount;
}

int32 BLocker::CountLockRequests() const
{
	std::lock_guard lock(fMutex);
	return (fOwner >= 0 ? 1 : 0) + fWaiters;
}
