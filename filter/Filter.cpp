// The worker bookkeeping of Filter: launching one thread per CPU, the last
// worker's completion message, and stopping with a wait for every worker.
#include "Filter.h"

#include <Bitmap.h>

#include "FilterThread.h"

namespace {

int32 CpuCount()
{
	system_info info;
	if (get_system_info(&info) != B_OK || info.cpu_count < 1)
		return 1;
	return info.cpu_count;
}

} // namespace

Filter::Filter(BBitmap* srcImage, BMessenger listener, uint32 what)
    : fListener(listener), fWhat(what), fThreadCount(CpuCount()), fStarted(false),
      fWaitSem(create_sem(0, "wait_for_threads")), fWorkersLeft(0), fIsRunning(false),
      fSrcImage(srcImage), fDestImage(nullptr)
{
}

Filter::~Filter()
{
	delete fDestImage;
	if (fWaitSem >= 0)
		delete_sem(fWaitSem);
}

void Filter::SetThreadCount(int32 count)
{
	if (!fStarted && count >= 1)
		fThreadCount = count;
}

BBitmap* Filter::GetBitmap()
{
	if (fDestImage == nullptr)
		fDestImage = CreateDestImage(fSrcImage);
	return fDestImage;
}

void Filter::Start()
{
	if (fDestImage == nullptr)
		fDestImage = CreateDestImage(fSrcImage);
	// Without its semaphore the filter could not wait for its workers.
	if (fStarted || fSrcImage == nullptr || fDestImage == nullptr || fWaitSem < 0)
		return;

	fWorkersLeft = fThreadCount;
	fIsRunning.store(true, std::memory_order_release);
	fStarted = true;
	for (int32 i = 0; i < fThreadCount; i++)
		new FilterThread(this, i);
}

void Filter::Done()
{
	bool last = atomic_add(&fWorkersLeft, -1) == 1;
	// The exchange decides between the last worker and a concurrent Stop:
	// only the side that sees the mark still set clears it.
	if (last && fIsRunning.exchange(false, std::memory_order_acq_rel))
		fListener.SendMessage(fWhat);
	release_sem(fWaitSem);
}

void Filter::Stop()
{
	if (!fStarted)
		return;
	fIsRunning.store(false, std::memory_order_release);
	status_t status;
	do {
		status = acquire_sem_etc(fWaitSem, fThreadCount, 0, 0);
	} while (status == B_INTERRUPTED);
	fStarted = false;
}
