// One flag for the whole process, set once and never cleared.
#include "FirstFrame.h"

#include <atomic>

namespace Launch {

namespace {

std::atomic<bool> sShown{false};

} // namespace

void NoteFirstFrame()
{
	if (!sShown.load(std::memory_order_relaxed))
		sShown.store(true, std::memory_order_release);
}

bool FirstFrameShown()
{
	return sShown.load(std::memory_order_acquire);
}

} // namespace Launch
