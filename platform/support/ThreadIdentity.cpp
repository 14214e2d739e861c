// The cached id of the calling thread: the kernel's, or the spawned thread's
// it runs.
#include "private/ThreadIdentity.h"

#include <pthread.h>
#include <unistd.h>

namespace Support {

namespace {

thread_local thread_id tCachedId = 0;

// The child of a fork runs on a new kernel thread; forget the parent's id.
void ForgetIdInChild()
{
	tCachedId = 0;
}

const int sAtForkRegistered = pthread_atfork(nullptr, nullptr, ForgetIdInChild);

} // namespace

thread_id CurrentThreadId()
{
	(void)sAtForkRegistered;
	if (tCachedId == 0)
		tCachedId = static_cast<thread_id>(gettid());
	return tCachedId;
}

void AdoptThreadId(thread_id id)
{
	tCachedId = id;
}

} // namespace Support
