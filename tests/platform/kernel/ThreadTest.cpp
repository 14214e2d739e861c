// Threads: suspended start, exit values, ids, names as the system shows
// them, and priorities.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "OS.h"

namespace {

std::string SystemName(thread_id thread)
{
	std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/comm");
	std::string name;
	std::getline(file, name);
	return name;
}

status_t ReturnData(void* data)
{
	return static_cast<status_t>(reinterpret_cast<intptr_t>(data));
}

// Reports its own id, then blocks until released so that the test can look
// at it while it lives.
struct Parked
{
	sem_id arrived = create_sem(0, "arrived");
	sem_id leave = create_sem(0, "leave");
	thread_id seenId = -1;

	~Parked()
	{
		delete_sem(arrived);
		delete_sem(leave);
	}
};

status_t ParkedThread(void* data)
{
	auto* parked = static_cast<Parked*>(data);
	parked->seenId = find_thread(nullptr);
	release_sem(parked->arrived);
	acquire_sem(parked->leave);
	return 7;
}

thread_id StartParked(Parked* parked, const char* name, int32 priority = B_NORMAL_PRIORITY)
{
	thread_id thread = spawn_thread(ParkedThread, name, priority, parked);
	EXPECT_GE(thread, 0);
	resume_thread(thread);
	acquire_sem(parked->arrived);
	return thread;
}

} // namespace

TEST(Thread, SpawnedSuspendedThenResumedAndWaitedFor)
{
	thread_id thread = spawn_thread(ReturnData, "returns", B_NORMAL_PRIORITY,
			reinterpret_cast<void*>(intptr_t(42)));
	ASSERT_GE(thread, 0);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_EQ(resume_thread(thread), B_OK);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 42);
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
}

TEST(Thread, WaitingForASuspendedThreadStartsIt)
{
	thread_id thread = spawn_thread(ReturnData, "never resumed", B_NORMAL_PRIORITY,
			reinterpret_cast<void*>(intptr_t(-3)));
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, -3);
}

TEST(Thread, BadIdsAndStates)
{
	EXPECT_EQ(spawn_thread(nullptr, "no function", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
	EXPECT_EQ(resume_thread(-1), B_BAD_THREAD_ID);
	EXPECT_EQ(wait_for_thread(-1, nullptr), B_BAD_THREAD_ID);
	// Waiting for oneself would never end.
	EXPECT_EQ(wait_for_thread(find_thread(nullptr), nullptr), B_BAD_THREAD_ID);

	Parked parked;
	thread_id thread = StartParked(&parked, "running");
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	release_sem(parked.leave);
	EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
}

TEST(Thread, IdsAreTheKernelsThreadIds)
{
	EXPECT_EQ(find_thread(nullptr), static_cast<thread_id>(gettid()));
	Parked parked;
	thread_id thread = StartParked(&parked, "identity");
	EXPECT_EQ(parked.seenId, thread);
	EXPECT_NE(thread, find_thread(nullptr));
	release_sem(parked.leave);
	status_t result = 0;
	wait_for_thread(thread, &result);
	EXPECT_EQ(result, 7);
}

TEST(Thread, NamesReachTheSystemAndCanBeFound)
{
	struct Case
	{
		const char* name;
		const char* systemName; // cut to the 15 bytes Linux keeps
	};
	const Case cases[] = {
		{"filter", "filter"},
		{"exactly15-bytes", "exactly15-bytes"},
		{"a rather long thread name", "a rather long t"},
		// Cut before a two-byte character rather than through it.
		{"fourteen bytes\xc3\xa9", "fourteen bytes"},
	};
	for (const Case& c : cases) {
		Parked parked;
		thread_id thread = StartParked(&parked, c.name);
		EXPECT_EQ(SystemName(thread), c.systemName) << c.name;
		thread_info info;
		ASSERT_EQ(get_thread_info(thread, &info), B_OK);
		EXPECT_STREQ(info.name, c.name);
		EXPECT_EQ(find_thread(c.name), thread) << c.name;
		release_sem(parked.leave);
		wait_for_thread(thread, nullptr);
	}
	EXPECT_EQ(find_thread("no thread has this name"), B_NAME_NOT_FOUND);
}

TEST(Thread, RenameChangesBothNames)
{
	Parked parked;
	thread_id thread = StartParked(&parked, "old name");
	EXPECT_EQ(rename_thread(thread, "new name"), B_OK);
	EXPECT_EQ(SystemName(thread), "new name");
	EXPECT_EQ(find_thread("new name"), thread);
	EXPECT_EQ(find_thread("old name"), B_NAME_NOT_FOUND);
	EXPECT_EQ(rename_thread(thread, nullptr), B_BAD_VALUE);
	release_sem(parked.leave);
	wait_for_thread(thread, nullptr);
	EXPECT_EQ(rename_thread(thread, "gone"), B_BAD_THREAD_ID);
}

TEST(Thread, MainThreadIsFoundAndRenamed)
{
	thread_id self = find_thread(nullptr);
	std::string original = SystemName(self);
	EXPECT_EQ(find_thread(original.c_str()), self);
	EXPECT_EQ(rename_thread(self, "renamed main"), B_OK);
	EXPECT_EQ(SystemName(self), "renamed main");
	rename_thread(self, original.c_str());
}

namespace {

struct Unwound
{
	bool* flag;
	~Unwound() { *flag = true; }
};

status_t ExitingThread(void* data)
{
	Unwound unwound{static_cast<bool*>(data)};
	exit_thread(99);
	return 0;
}

} // namespace

TEST(Thread, ExitThreadSetsTheExitValueAndUnwinds)
{
	bool unwound = false;
	thread_id thread = spawn_thread(ExitingThread, "exits", B_NORMAL_PRIORITY, &unwound);
	resume_thread(thread);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 99);
	EXPECT_TRUE(unwound);
}

TEST(Thread, LowPrioritiesBecomeNiceValues)
{
	int baseNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
	Parked parked;
	thread_id thread = StartParked(&parked, "low", B_LOW_PRIORITY);
	if (baseNice < 19) {
		EXPECT_GT(getpriority(PRIO_PROCESS, static_cast<id_t>(thread)), baseNice);
	}
	thread_info info;
	get_thread_info(thread, &info);
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);
	EXPECT_EQ(set_thread_priority(thread, B_NORMAL_PRIORITY), B_LOW_PRIORITY);
	release_sem(parked.leave);
	wait_for_thread(thread, nullptr);
}
