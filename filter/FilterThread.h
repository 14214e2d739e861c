// FilterThread: one worker of a Filter, a kernel thread that computes its
// share and reports its end.
#pragma once

#include <OS.h>

class Filter;

// One worker. Created with new by Filter::Start on the owner's thread; the
// object then lives on (and is deleted by) its own worker thread, or deletes
// itself at once when the thread cannot be spawned. Borrows the filter, which
// outlives it because Filter::Stop waits for every worker's Done.
class FilterThread
{
public:
	FilterThread(Filter* filter, int i);
	~FilterThread();

	static int32 worker_thread(void* data);
	int32 Run();

private:
	thread_id fThread;
	Filter* fFilter;
	int32 fIndex;
};
