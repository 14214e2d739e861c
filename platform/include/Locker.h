// BLocker: the platform's recursive mutual-exclusion lock.
#pragma once

#include <condition_variable>
#include <mutex>

#include "SupportDefs.h"

// A recursive lock: the thread that holds it may lock it again and must
// unlock it as often. Any thread may use it; it owns only its own state.
// Threads are identified as find_thread(nullptr) identifies them.
class BLocker
{
public:
	BLocker();
	explicit BLocker(const char* name);
	explicit BLocker(bool benaphoreStyle);
	BLocker(const char* name, bool benaphoreStyle);
	virtual ~BLocker();

	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	status_t InitCheck() const { return B_OK; }

	// Blocks until the lock is held; true on success.
	bool Lock();
	// Gives up after timeout microseconds: B_TIMED_OUT, or B_WOULD_BLOCK when
	// the timeout is 0 and the lock is held by another thread.
	status_t LockWithTimeout(bigtime_t timeout);
	// Unlocking a lock the caller does not hold does nothing.
	void Unlock();

	const char* Name() const { return fName; }
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	// The holder, or -1 when nobody holds it.
	thread_id LockingThread() const;
	// How often the holder has locked it (0 when free).
	int32 CountLocks() const;
	// Holders plus waiters.
	int32 CountLockRequests() const;
	// There is no semaphore underneath; always -1.
	sem_id Sem() const { return -1; }

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	char fName[B_OS_NAME_LENGTH];
	thread_id fOwner = -1;
	int32 fCount = 0;
	int32 fWaiters = 0;
};
