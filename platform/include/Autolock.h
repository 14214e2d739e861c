// BAutolock: locks a BLocker or a BLooper for the life of a scope.
#pragma once

#include "SupportDefs.h"

class BLocker;
class BLooper;

// A scoped lock. Construct it, test IsLocked(), and the destructor unlocks
// what it locked. Lives on the stack of the thread that locks. Borrows the
// locker or looper.
class BAutolock
{
public:
	explicit BAutolock(BLocker* locker);
	explicit BAutolock(BLocker& locker);
	// Defined by the app kit (platform/app), which knows BLooper: it sets
	// fTarget to the looper, fUnlockFunction to a function calling
	// BLooper::Unlock on it, and fIsLocked to the result of BLooper::Lock.
	explicit BAutolock(BLooper* looper);
	~BAutolock();

	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

	bool IsLocked() const { return fIsLocked; }
	// Unlocks early; the destructor then does nothing.
	void Unlock();

private:
	// The support kit cannot name BLooper's members, so the unlock is kept as
	// a function on an untyped target, set by whichever constructor ran.
	void* fTarget = nullptr;
	void (*fUnlockFunction)(void* target) = nullptr;
	bool fIsLocked = false;
};
