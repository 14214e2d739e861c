// BAutolock over a BLocker; the BLooper constructor lives in the app kit.
#include "Autolock.h"

#include "Locker.h"

namespace {

void UnlockLocker(void* target)
{
	static_cast<BLocker*>(target)->Unlock();
}

} // namespace

BAutolock::BAutolock(BLocker* locker)
    : fTarget(locker), fUnlockFunction(UnlockLocker), fIsLocked(locker != nullptr && locker->Lock())
{
}

BAutolock::BAutolock(BLocker& locker) : BAutolock(&locker) {}

BAutolock::~BAutolock()
{
	Unlock();
}

void BAutolock::Unlock()
{
	if (fIsLocked && fUnlockFunction != nullptr)
		fUnlockFunction(fTarget);
	fIsLocked = false;
}
