// BLocker: recursion, ownership, time-outs and mutual exclusion, and
// BAutolock's scope.
#include <gtest/gtest.h>

#include <vector>

#include "Autolock.h"
#include "Locker.h"
#include "OS.h"

namespace {

// Checks BLocker and BAutolock using real threads. The holder can always lock again, so RunProbe
// tries the lock from a second thread and waits for it to end before reading the result. The
// contention test has eight threads raise a plain counter, where a lost update would show as too
// small a total. The data handed to the threads lives on the test's stack, so each thread must be
// waited for before the test returns.
struct Probe
{
	BLocker* locker;
	bigtime_t timeout;
	// Both defaults differ from what the tests expect, so a probe that never ran cannot pass for a
	// good one.
	status_t result = B_ERROR;
	bool isLocked = true;
};

// Tries the lock from another thread and reports what it saw.
status_t ProbeThread(void* data)
{
	auto* probe = static_cast<Probe*>(data);
	// Asked before trying the lock, because a successful try would make this thread the holder.
	probe->isLocked = probe->locker->IsLocked();
	probe->result = probe->locker->LockWithTimeout(probe->timeout);
	// Without this the locker would stay held by a thread that has ended.
	if (probe->result == B_OK)
		probe->locker->Unlock();
	return B_OK;
}

status_t RunProbe(Probe* probe)
{
	// A spawned thread stays suspended until it is resumed.
	thread_id thread = spawn_thread(ProbeThread, "probe", B_NORMAL_PRIORITY, probe);
	resume_thread(thread);
	wait_for_thread(thread, nullptr);
	return probe->result;
}

} // namespace

TEST(Locker, IsRecursiveAndKnowsItsHolder)
{
	BLocker locker("recursive");
	EXPECT_STREQ(locker.Name(), "recursive");
	EXPECT_EQ(locker.LockingThread(), -1);
	ASSERT_TRUE(locker.Lock());
	ASSERT_TRUE(locker.Lock());
	EXPECT_EQ(locker.LockWithTimeout(0), B_OK); // the holder never blocks
	EXPECT_EQ(locker.CountLocks(), 3);
	EXPECT_TRUE(locker.IsLocked());
	EXPECT_EQ(locker.LockingThread(), find_thread(nullptr));

	// A time-out of 0 tries once and gives B_WOULD_BLOCK; the 2000 microseconds below wait first
	// and give B_TIMED_OUT.
	Probe probe{&locker, 0};
	EXPECT_EQ(RunProbe(&probe), B_WOULD_BLOCK);
	EXPECT_FALSE(probe.isLocked); // held, but not by the probe
	Probe timed{&locker, 2000};
	EXPECT_EQ(RunProbe(&timed), B_TIMED_OUT);

	locker.Unlock();
	locker.Unlock();
	// Three locks less two unlocks leave one, so other threads must still be kept out.
	EXPECT_EQ(RunProbe(&probe), B_WOULD_BLOCK); // still held once
	locker.Unlock();
	EXPECT_EQ(locker.CountLocks(), 0);
	EXPECT_EQ(RunProbe(&probe), B_OK);
	locker.Unlock(); // not held: nothing happens
	EXPECT_EQ(locker.CountLocks(), 0);
}

TEST(Locker, UnlockByAnotherThreadIsIgnored)
{
	BLocker locker;
	locker.Lock();
	thread_id thread = spawn_thread(
	        [](void* data) -> status_t {
		        static_cast<BLocker*>(data)->Unlock();
		        return B_OK;
	        },
	        "intruder", B_NORMAL_PRIORITY, &locker);
	resume_thread(thread);
	wait_for_thread(thread, nullptr);
	EXPECT_EQ(locker.CountLocks(), 1);
	EXPECT_TRUE(locker.IsLocked());
	locker.Unlock();
}

namespace {

struct Contended
{
	BLocker locker;
	int64 counter = 0; // guarded by locker, deliberately not atomic
};

status_t Increment(void* data)
{
	auto* shared = static_cast<Contended*>(data);
	for (int i = 0; i < 5000; i++) {
		BAutolock lock(shared->locker);
		// The second lock nests in the first, taking the count to 2. Both end with each pass, so
		// other threads get their turn between passes.
		BAutolock again(&shared->locker);
		shared->counter++;
	}
	return B_OK;
}

} // namespace

TEST(Locker, ExcludesUnderContention)
{
	constexpr int kThreads = 8;
	Contended shared;
	std::vector<thread_id> threads;
	for (int i = 0; i < kThreads; i++) {
		threads.push_back(spawn_thread(Increment, "contender", B_NORMAL_PRIORITY, &shared));
		resume_thread(threads.back());
	}
	for (thread_id thread : threads)
		wait_for_thread(thread, nullptr);
	// Eight threads with 5000 passes each make 40000.
	EXPECT_EQ(shared.counter, kThreads * 5000);
	EXPECT_EQ(shared.locker.CountLocks(), 0);
}

TEST(Autolock, UnlocksAtScopeEndOrEarly)
{
	BLocker locker;
	{
		BAutolock lock(&locker);
		EXPECT_TRUE(lock.IsLocked());
		EXPECT_EQ(locker.CountLocks(), 1);
		lock.Unlock();
		EXPECT_FALSE(lock.IsLocked());
		EXPECT_EQ(locker.CountLocks(), 0);
	}
	// The destructor ran after the early Unlock and must not have released a second time.
	EXPECT_EQ(locker.CountLocks(), 0);
	BAutolock none(static_cast<BLocker*>(nullptr));
	EXPECT_FALSE(none.IsLocked());
}
