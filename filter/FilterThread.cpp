// The worker thread of a Filter: spawned suspended, resumed at once, and
// gone after it has reported its end to the filter.
#include "FilterThread.h"

#include "Filter.h"

FilterThread::FilterThread(Filter* filter, int i) : fThread(-1), fFilter(filter), fIndex(i)
{
	thread_id thread = spawn_thread(worker_thread, "filter",
	                                suggest_thread_priority(B_STATUS_RENDERING, 0, 0, 0), this);
	fThread = thread;
	if (thread < 0) {
		// Counts as a worker that has ended, so the filter's count and its
		// semaphore stay balanced.
		delete this;
		return;
	}
	// From here on the worker owns this object; it may already be gone when
	// resume_thread returns.
	resume_thread(thread);
}

FilterThread::~FilterThread()
{
	fFilter->Done();
}

int32 FilterThread::worker_thread(void* data)
{
	return static_cast<FilterThread*>(data)->Run();
}

int32 FilterThread::Run()
{
	fFilter->Run(fIndex, fFilter->ThreadCount());
	delete this;
	return 0;
}
