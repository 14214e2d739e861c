// System information, the clock and sleeping.
#include <gtest/gtest.h>

#include <sched.h>

#include "OS.h"

TEST(System, CpuCountIsWhatTheProcessMayUse)
{
	system_info info;
	ASSERT_EQ(get_system_info(&info), B_OK);
	cpu_set_t set;
	ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
	// The expected number comes from the affinity mask, not from the machine: a process limited to
	// 2 of 8 processors must see 2.
	EXPECT_EQ(info.cpu_count, CPU_COUNT(&set));
	EXPECT_GT(info.page_size, 0);
	EXPECT_GT(info.max_pages, 0);
	EXPECT_EQ(get_system_info(nullptr), B_BAD_VALUE);
}

TEST(System, SuggestedPrioritiesAreUsable)
{
	const uint32 kinds[] = {B_DEFAULT_MEDIA_PRIORITY,
	                        B_OFFLINE_PROCESSING,
	                        B_STATUS_RENDERING,
	                        B_USER_INPUT_HANDLING,
	                        B_NUMBER_CRUNCHING,
	                        B_AUDIO_PLAYBACK,
	                        0xffffffff};
	// The last kind has all its bits set, and even that must give a priority within the active
	// range.
	for (uint32 kind : kinds) {
		int32 priority = suggest_thread_priority(kind, 0, 0, 0);
		EXPECT_GE(priority, B_LOWEST_ACTIVE_PRIORITY) << kind;
		EXPECT_LE(priority, B_REAL_TIME_PRIORITY) << kind;
	}
	// Background work ranks below input handling, offline work below rendering.
	EXPECT_LT(suggest_thread_priority(B_STATUS_RENDERING),
	          suggest_thread_priority(B_USER_INPUT_HANDLING));
	EXPECT_LT(suggest_thread_priority(B_OFFLINE_PROCESSING),
	          suggest_thread_priority(B_STATUS_RENDERING));
}

TEST(System, ClockIsMonotonicAndSnoozeWaitsAtLeastAsAsked)
{
	bigtime_t before = system_time();
	EXPECT_EQ(snooze(2000), B_OK);
	bigtime_t after = system_time();
	// Just a lower bound is checked, since the scheduler may wake the thread later than asked.
	EXPECT_GE(after - before, 2000);
	EXPECT_EQ(snooze(0), B_OK);
	// A negative duration counts as no wait at all and is not an error.
	EXPECT_EQ(snooze(-5), B_OK);
	EXPECT_EQ(snooze_until(system_time() + 1000, B_SYSTEM_TIMEBASE), B_OK);
	// A deadline of 0 has long passed, so the error must come from the time base.
	EXPECT_EQ(snooze_until(0, 1), B_BAD_VALUE);
	EXPECT_GE(system_time(), after);
}
