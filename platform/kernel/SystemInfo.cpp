// What the system offers the process (CPUs, memory) and the priority table
// for kinds of work.
#include "OS.h"

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace {

// CPUs this process may run on, which may be fewer than the machine has.
int32 UsableCpuCount()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof(set), &set) == 0) {
		int count = CPU_COUNT(&set);
		if (count > 0)
			return count;
	}
	long online = sysconf(_SC_NPROCESSORS_ONLN);
	return online > 0 ? static_cast<int32>(online) : 1;
}

bigtime_t ClockMicroseconds(clockid_t clock)
{
	timespec now;
	clock_gettime(clock, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

} // namespace

status_t get_system_info(system_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	*info = system_info{};
	info->cpu_count = UsableCpuCount();
	long pageSize = sysconf(_SC_PAGESIZE);
	long pages = sysconf(_SC_PHYS_PAGES);
	long freePages = sysconf(_SC_AVPHYS_PAGES);
	info->page_size = pageSize > 0 ? static_cast<int32>(pageSize) : 4096;
	info->max_pages = std::max<long>(pages, 0);
	info->used_pages = std::max<long>(pages - freePages, 0);
	info->boot_time = ClockMicroseconds(CLOCK_REALTIME) - ClockMicroseconds(CLOCK_BOOTTIME);
	return B_OK;
}

int32 suggest_thread_priority(uint32 what, int32 /*period*/, bigtime_t /*jitter*/,
                              bigtime_t /*length*/)
{
	// The most demanding kind of work named in `what` decides.
	struct Entry
	{
		uint32 flag;
		int32 priority;
	};
	static constexpr Entry kTable[] = {
	        {B_LIVE_AUDIO_MANIPULATION, B_REAL_TIME_DISPLAY_PRIORITY},
	        {B_AUDIO_RECORDING, B_REAL_TIME_DISPLAY_PRIORITY},
	        {B_AUDIO_PLAYBACK, B_REAL_TIME_DISPLAY_PRIORITY},
	        {B_MIDI_PROCESSING, B_URGENT_DISPLAY_PRIORITY},
	        {B_LIVE_VIDEO_MANIPULATION, B_URGENT_DISPLAY_PRIORITY},
	        {B_VIDEO_RECORDING, B_URGENT_DISPLAY_PRIORITY},
	        {B_VIDEO_PLAYBACK, B_URGENT_DISPLAY_PRIORITY},
	        {B_USER_INPUT_HANDLING, B_DISPLAY_PRIORITY},
	        {B_LIVE_3D_RENDERING, B_DISPLAY_PRIORITY},
	        {B_STATUS_RENDERING, B_DISPLAY_PRIORITY - 3},
	        {B_NUMBER_CRUNCHING, B_NORMAL_PRIORITY - 2},
	        {B_OFFLINE_PROCESSING, B_LOW_PRIORITY},
	};
	for (const Entry& entry : kTable) {
		if ((what & entry.flag) != 0)
			return entry.priority;
	}
	return B_NORMAL_PRIORITY;
}
