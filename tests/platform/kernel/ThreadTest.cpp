// Threads: suspended start, exit values, ids, names as the system shows
// them, priorities, and the reuse of system threads by later spawns.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "OS.h"

namespace {

// The thread must be given by its kernel id, because /proc lists system threads; for a spawned
// thread that is Parked::kernelId, not the id from spawn_thread. If the file cannot be read, the
// result is an empty string.
std::string SystemName(thread_id thread)
{
	std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/comm");
	std::string name;
	std::getline(file, name);
	return name;
}

// The pointer itself carries the number, so there is no storage that must stay alive while the
// thread runs.
status_t ReturnData(void* data)
{
	return static_cast<status_t>(reinterpret_cast<intptr_t>(data));
}

// Reports its own ids, then blocks until released so that the test can look
// at it while it lives.
struct Parked
{
	// The two semaphores form a handshake: the thread releases arrived once its ids are filled in,
	// and the test releases leave to let it end.
	sem_id arrived = create_sem(0, "arrived");
	sem_id leave = create_sem(0, "leave");
	thread_id seenId = -1;
	pid_t kernelId = -1; // of the system thread that runs it
	status_t exitValue = 7;

	// The thread uses both semaphores and writes to this object, so a test must wait for the
	// thread before its Parked goes out of scope.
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
	parked->kernelId = gettid();
	// Both ids are written before this release, so the test can read them without further locking
	// once it has acquired arrived.
	release_sem(parked->arrived);
	acquire_sem(parked->leave);
	// The value is read after leave has been acquired, so it has to be set before the test
	// releases leave.
	return parked->exitValue;
}

// Returns when the thread is running and its ids are known, not merely when it was resumed. The
// caller then owes it a release of leave and a wait.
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
	// Once the thread has been waited for, its id no longer names something that can be resumed.
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_ID);
}

TEST(Thread, WaitingForASuspendedThreadStartsIt)
{
	thread_id thread = spawn_thread(ReturnData, "never resumed", B_NORMAL_PRIORITY,
	                                reinterpret_cast<void*>(intptr_t(-3)));
	status_t result = 0;
	// Nothing has resumed this thread, so the wait has to start it or it would never return.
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
	// The id is valid and only the state is wrong, so the error differs from the one for an
	// unknown id.
	EXPECT_EQ(resume_thread(thread), B_BAD_THREAD_STATE);
	release_sem(parked.leave);
	EXPECT_EQ(wait_for_thread(thread, nullptr), B_OK);
}

TEST(Thread, SpawnedThreadsHaveIdsAboveTheKernels)
{
	// Threads that spawn_thread did not make keep the kernel's ids.
	EXPECT_EQ(find_thread(nullptr), static_cast<thread_id>(gettid()));
	Parked parked;
	thread_id thread = StartParked(&parked, "identity");
	EXPECT_EQ(parked.seenId, thread);
	EXPECT_NE(thread, find_thread(nullptr));
	// Linux hands out ids below pid_max, so a spawned id above it cannot be mistaken for the id of
	// a system thread. If the file cannot be read, pidMax is 0 and the check merely asks for a
	// positive id.
	int pidMax = 0;
	std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
	EXPECT_GT(thread, pidMax);
	EXPECT_NE(thread, parked.kernelId);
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
	// The last name has 14 bytes and then a character of two, 16 in all. A plain cut at 15 would
	// keep half of that character, so the system name stops at 14.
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
		EXPECT_EQ(SystemName(parked.kernelId), c.systemName) << c.name;
		thread_info info;
		ASSERT_EQ(get_thread_info(thread, &info), B_OK);
		// The cut applies to the system's copy alone; the thread's information and the search by
		// name use the full name.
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
	EXPECT_EQ(SystemName(parked.kernelId), "new name");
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
	// The main thread's id is its kernel id, so it can be passed to SystemName directly.
	std::string original = SystemName(self);
	EXPECT_EQ(find_thread(original.c_str()), self);
	EXPECT_EQ(rename_thread(self, "renamed main"), B_OK);
	EXPECT_EQ(SystemName(self), "renamed main");
	// The main thread outlives this test, so its old name is put back for the tests that run after
	// it in the same process.
	rename_thread(self, original.c_str());
}

namespace {

// Sets the flag when it is destroyed, which makes it visible whether the thread's stack was
// unwound.
struct Unwound
{
	bool* flag;
	~Unwound() { *flag = true; }
};

status_t ExitingThread(void* data)
{
	Unwound unwound{static_cast<bool*>(data)};
	// This call does not return, so an exit value of 99 and not 0 shows that it ended the thread.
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
	// 19 is the highest nice value on Linux, so a process already there leaves no room for a
	// greater one.
	if (baseNice < 19) {
		// Linux keeps a nice value for each thread, which is why the kernel id of a single thread
		// can be asked about here.
		EXPECT_GT(getpriority(PRIO_PROCESS, static_cast<id_t>(parked.kernelId)), baseNice);
	}
	thread_info info;
	get_thread_info(thread, &info);
	EXPECT_EQ(info.priority, B_LOW_PRIORITY);
	// The return value is the priority before the change, not the new one.
	EXPECT_EQ(set_thread_priority(thread, B_NORMAL_PRIORITY), B_LOW_PRIORITY);
	release_sem(parked.leave);
	wait_for_thread(thread, nullptr);
}

TEST(ThreadReuse, AReusedSystemThreadTakesTheNewThreadsNameIdAndExitValue)
{
	Parked first;
	first.exitValue = 11;
	thread_id firstId = StartParked(&first, "first use");
	release_sem(first.leave);
	status_t result = 0;
	ASSERT_EQ(wait_for_thread(firstId, &result), B_OK);
	EXPECT_EQ(result, 11);
	// Parked before its end was published, so the next spawn finds it.
	EXPECT_EQ(SystemName(first.kernelId), "parked thread");
	// The name of an idle system thread is seen by the system alone; the search by name covers
	// spawned threads and must not find it.
	EXPECT_EQ(find_thread("parked thread"), B_NAME_NOT_FOUND);

	Parked second;
	second.exitValue = 22;
	thread_id secondId = StartParked(&second, "second use");
	// The same system thread runs both, but each spawn gets an id of its own, so an old id cannot
	// come to mean the new thread.
	EXPECT_EQ(second.kernelId, first.kernelId);
	EXPECT_NE(secondId, firstId);
	EXPECT_EQ(second.seenId, secondId);
	EXPECT_EQ(SystemName(second.kernelId), "second use");
	thread_info info;
	ASSERT_EQ(get_thread_info(secondId, &info), B_OK);
	EXPECT_STREQ(info.name, "second use");
	EXPECT_EQ(find_thread("second use"), secondId);
	EXPECT_EQ(find_thread("first use"), B_NAME_NOT_FOUND);

	// The ended thread's id reaches neither the worker nor its new thread.
	EXPECT_EQ(get_thread_info(firstId, &info), B_BAD_THREAD_ID);
	EXPECT_EQ(resume_thread(firstId), B_BAD_THREAD_ID);
	EXPECT_EQ(rename_thread(firstId, "stale"), B_BAD_THREAD_ID);
	EXPECT_EQ(set_thread_priority(firstId, B_LOW_PRIORITY), B_BAD_THREAD_ID);
	// The rename through the old id was refused, and the system thread that once ran it must still
	// carry the new thread's name.
	EXPECT_EQ(SystemName(second.kernelId), "second use");

	release_sem(second.leave);
	ASSERT_EQ(wait_for_thread(secondId, &result), B_OK);
	EXPECT_EQ(result, 22);
	// The exit value belongs to the ended thread and not to the system thread, so waiting for it
	// again still gives 11 after the second use ended with 22.
	ASSERT_EQ(wait_for_thread(firstId, &result), B_OK);
	EXPECT_EQ(result, 11);
}

TEST(ThreadReuse, ChangesBeforeTheStartReachTheSystemThreadWhenItStarts)
{
	int baseNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
	Parked parked;
	thread_id thread = spawn_thread(ParkedThread, "as spawned", B_NORMAL_PRIORITY, &parked);
	ASSERT_GE(thread, 0);
	EXPECT_EQ(rename_thread(thread, "renamed early"), B_OK);
	// Returns the priority given at the spawn. No system thread runs this thread yet, so name and
	// priority must be kept and applied at the start.
	EXPECT_EQ(set_thread_priority(thread, B_LOW_PRIORITY), B_NORMAL_PRIORITY);
	resume_thread(thread);
	acquire_sem(parked.arrived);
	EXPECT_EQ(SystemName(parked.kernelId), "renamed early");
	if (baseNice < 19) {
		EXPECT_GT(getpriority(PRIO_PROCESS, static_cast<id_t>(parked.kernelId)), baseNice);
	}
	release_sem(parked.leave);
	wait_for_thread(thread, nullptr);

	// Waiting for a thread that was never started starts it, on a parked
	// system thread too.
	thread_id never = spawn_thread(ReturnData, "never resumed", B_NORMAL_PRIORITY,
	                               reinterpret_cast<void*>(intptr_t(3)));
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(never, &result), B_OK);
	EXPECT_EQ(result, 3);
}

TEST(ThreadReuse, EachUseHasItsOwnPriority)
{
	int baseNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
	Parked low;
	StartParked(&low, "low use", B_LOWEST_ACTIVE_PRIORITY);
	pid_t lowKernelId = low.kernelId;
	release_sem(low.leave);
	// The result of StartParked was not kept, but the thread stored the same id in seenId.
	wait_for_thread(low.seenId, nullptr);

	// Whether or not the process could take the nice value back and reuse
	// the system thread, the next thread starts at normal priority.
	Parked normal;
	thread_id thread = StartParked(&normal, "normal use");
	// The nice value must equal that of the process on either path; the message merely tells which
	// path was taken.
	EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(normal.kernelId)), baseNice)
	        << (normal.kernelId == lowKernelId ? "reused" : "fresh");
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.priority, B_NORMAL_PRIORITY);
	release_sem(normal.leave);
	wait_for_thread(thread, nullptr);
}

TEST(ThreadReuse, ExitThreadEndsTheSystemThreadAndLaterSpawnsStillRun)
{
	bool unwound = false;
	thread_id exiting = spawn_thread(ExitingThread, "exits", B_NORMAL_PRIORITY, &unwound);
	resume_thread(exiting);
	// The thread writes to unwound as it ends, so this wait also keeps that local variable alive
	// long enough.
	wait_for_thread(exiting, nullptr);
	Parked parked;
	// The spawn after an exit_thread must still get a system thread that runs it under its own
	// name.
	thread_id thread = StartParked(&parked, "after exit");
	EXPECT_EQ(SystemName(parked.kernelId), "after exit");
	release_sem(parked.leave);
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 7);
}

TEST(ThreadReuse, ManySpawnsOneAfterAnother)
{
	constexpr int kCount = 2000;
	std::set<thread_id> ids;
	thread_id firstId = -1;
	for (int i = 0; i < kCount; i++) {
		// Each round returns its own number, so an exit value left over from the previous round
		// would show at once.
		thread_id thread = spawn_thread(ReturnData, "in a loop", B_NORMAL_PRIORITY,
		                                reinterpret_cast<void*>(intptr_t(i)));
		ASSERT_GE(thread, 0);
		if (i == 0)
			firstId = thread;
		ASSERT_EQ(resume_thread(thread), B_OK);
		status_t result = -1;
		ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
		ASSERT_EQ(result, i);
		ids.insert(thread);
	}
	// A set drops duplicates, so a size of 2000 proves that no id was given out twice.
	EXPECT_EQ(ids.size(), size_t(kCount));
	status_t result = -1;
	// The first thread returned 0, and that value must still be there after 1999 later threads.
	// Starting from -1 shows that the wait really wrote it.
	EXPECT_EQ(wait_for_thread(firstId, &result), B_OK);
	EXPECT_EQ(result, 0);
}

namespace {

// Spawns a batch of threads that all live at once (more than the pool keeps
// parked), from several spawning threads at once.
struct Batch
{
	static constexpr int kSpawners = 4;
	static constexpr int kPerSpawner = 40;
	sem_id go = create_sem(0, "go");
	// Members on different threads raise this at the same time, so it has to be atomic.
	std::atomic<int> ran{0};
	~Batch() { delete_sem(go); }
};

struct Member
{
	Batch* batch;
	int value;
};

status_t BatchMember(void* data)
{
	auto* member = static_cast<Member*>(data);
	acquire_sem(member->batch->go);
	member->batch->ran++;
	return member->value;
}

status_t Spawner(void* data)
{
	auto* batch = static_cast<Batch*>(data);
	// The vector gets its full size at once because the threads hold pointers to its elements;
	// growing it later would move them. It must also live until the waits below are done.
	std::vector<Member> members(Batch::kPerSpawner);
	std::vector<thread_id> threads;
	for (int i = 0; i < Batch::kPerSpawner; i++) {
		members[i] = Member{batch, i};
		threads.push_back(spawn_thread(BatchMember, "member", B_NORMAL_PRIORITY, &members[i]));
		if (threads.back() < 0 || resume_thread(threads.back()) != B_OK)
			return B_ERROR;
	}
	int sum = 0;
	for (thread_id thread : threads) {
		status_t result = -1;
		if (wait_for_thread(thread, &result) != B_OK)
			return B_ERROR;
		// The members return 0 to 39, so a lost or doubled exit value would in general change the
		// sum.
		sum += result;
	}
	return sum;
}

} // namespace

TEST(ThreadReuse, ManySpawnsAtOnceFromSeveralThreads)
{
	// The sum of 0 to 39: 40 * 39 / 2 = 780.
	constexpr int kSum = Batch::kPerSpawner * (Batch::kPerSpawner - 1) / 2;
	for (int round = 0; round < 3; round++) {
		Batch batch;
		std::vector<thread_id> spawners;
		for (int i = 0; i < Batch::kSpawners; i++) {
			spawners.push_back(spawn_thread(Spawner, "spawner", B_NORMAL_PRIORITY, &batch));
			resume_thread(spawners.back());
		}
		// Releases 4 * 40 = 160 units, one for each member. Units not yet taken stay in the count,
		// so a member that reaches the semaphore later still gets through.
		release_sem_etc(batch.go, Batch::kSpawners * Batch::kPerSpawner, 0);
		// Each spawner waits for its own members, so after this loop no thread uses the batch and
		// ran has its final value.
		for (thread_id spawner : spawners) {
			status_t result = -1;
			EXPECT_EQ(wait_for_thread(spawner, &result), B_OK);
			EXPECT_EQ(result, kSum) << "round " << round;
		}
		EXPECT_EQ(batch.ran.load(), Batch::kSpawners * Batch::kPerSpawner);
	}
}

#if !defined(__SANITIZE_THREAD__)
// ThreadSanitizer does not let a forked child make threads.
TEST(ThreadReuse, AForkedChildSpawnsWithoutTheParentsParkedThreads)
{
	// This thread runs to its end before the fork so that the parent has an idle system thread. A
	// forked child contains just the thread that called fork, so it must not count on that one.
	thread_id parked = spawn_thread(ReturnData, "before fork", B_NORMAL_PRIORITY, nullptr);
	resume_thread(parked);
	wait_for_thread(parked, nullptr);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		alarm(20); // a hand-over to a worker the child lacks would hang
		thread_id thread = spawn_thread(ReturnData, "in child", B_NORMAL_PRIORITY,
		                                reinterpret_cast<void*>(intptr_t(5)));
		resume_thread(thread);
		status_t result = 0;
		// _exit ends the child at once, without the exit handlers and buffered output it inherited
		// from the test program. The result travels in the exit status.
		_exit(wait_for_thread(thread, &result) == B_OK && result == 5 ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	// A child killed by the alarm did not exit normally, so WIFEXITED is false and the check
	// fails.
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
#endif
