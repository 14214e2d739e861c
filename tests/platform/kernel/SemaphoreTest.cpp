// Counting semaphores: counts, time-outs, arrival order and deletion while
// threads wait.
#include <gtest/gtest.h>

#include <vector>

#include "OS.h"

namespace {

// Spins (yielding) until the semaphore reports the given count; waiters show
// as a negative count, so this is how a test knows a thread is blocked.
void WaitForCount(sem_id sem, int32 expected)
{
	int32 count = 0;
	// A failing get_sem_count also ends the loop, so a semaphore that has gone away leads to the
	// check below, on the last count read, instead of endless spinning.
	while (get_sem_count(sem, &count) == B_OK && count != expected)
		sched_yield();
	// A fatal check inside a helper leaves just the helper; the calling test carries on after it.
	ASSERT_EQ(count, expected);
}

// The arguments of one acquire_sem_etc call, handed to the thread by pointer. The job must
// therefore outlive the thread. AcquireThread does not write to it, so several threads can share
// one job.
struct AcquireJob
{
	sem_id sem;
	int32 count;
	uint32 flags;
	bigtime_t timeout;
};

// The outcome of the acquire becomes the thread's exit value, which is how Result brings it back
// to the test.
status_t AcquireThread(void* data)
{
	auto* job = static_cast<AcquireJob*>(data);
	return acquire_sem_etc(job->sem, job->count, job->flags, job->timeout);
}

// Returns as soon as the thread is resumed, when it may not have reached the semaphore yet. A test
// that needs it blocked calls WaitForCount next.
thread_id StartAcquire(AcquireJob* job)
{
	thread_id thread = spawn_thread(AcquireThread, "acquirer", B_NORMAL_PRIORITY, job);
	EXPECT_GE(thread, 0);
	EXPECT_EQ(resume_thread(thread), B_OK);
	return thread;
}

// Blocks until the thread ends. Starting from B_ERROR keeps a failed wait from passing for a
// successful acquire.
status_t Result(thread_id thread)
{
	status_t result = B_ERROR;
	EXPECT_EQ(wait_for_thread(thread, &result), B_OK);
	return result;
}

} // namespace

TEST(Semaphore, CountsAreTakenAndGivenInUnits)
{
	sem_id sem = create_sem(3, "counts");
	ASSERT_GE(sem, 0);
	EXPECT_EQ(acquire_sem_etc(sem, 2, 0, 0), B_OK);
	int32 count = -1;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 1);
	// Two units are wanted and one is there. The refused call must not take that one: 1 plus the 4
	// released next makes exactly the 5 acquired afterwards, which leaves 0.
	EXPECT_EQ(acquire_sem_etc(sem, 2, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	EXPECT_EQ(release_sem_etc(sem, 4, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 5, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(Semaphore, RejectsBadArguments)
{
	EXPECT_EQ(create_sem(-1, "negative"), B_BAD_VALUE);
	sem_id sem = create_sem(1, "arguments");
	EXPECT_EQ(acquire_sem_etc(sem, 0, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(acquire_sem_etc(sem, -2, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(sem, -1, 0), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(sem, 0, 0), B_BAD_VALUE);
	EXPECT_EQ(get_sem_count(sem, nullptr), B_BAD_VALUE);
	EXPECT_EQ(release_sem_etc(sem, INT32_MAX, 0), B_BAD_VALUE); // the count would overflow
	delete_sem(sem);
}

TEST(Semaphore, TimeoutsTable)
{
	struct Case
	{
		const char* name;
		uint32 flags;
		bigtime_t timeout; // relative; made absolute for B_ABSOLUTE_TIMEOUT
		status_t expected;
	};
	// The two kinds of time-out differ when there is no time left: a relative one of zero or less
	// reports B_WOULD_BLOCK, while an absolute one already in the past reports B_TIMED_OUT.
	const Case cases[] = {
	        {"relative zero", B_RELATIVE_TIMEOUT, 0, B_WOULD_BLOCK},
	        {"relative negative", B_RELATIVE_TIMEOUT, -5, B_WOULD_BLOCK},
	        {"relative short", B_RELATIVE_TIMEOUT, 2000, B_TIMED_OUT},
	        {"absolute past", B_ABSOLUTE_TIMEOUT, -1000, B_TIMED_OUT},
	        {"absolute short", B_ABSOLUTE_TIMEOUT, 2000, B_TIMED_OUT},
	};
	sem_id sem = create_sem(0, "timeouts");
	for (const Case& c : cases) {
		bigtime_t start = system_time();
		// An absolute deadline is counted from the start just read, so -1000 becomes a moment 1000
		// microseconds ago.
		bigtime_t timeout = c.flags == B_ABSOLUTE_TIMEOUT ? start + c.timeout : c.timeout;
		EXPECT_EQ(acquire_sem_etc(sem, 1, c.flags, timeout), c.expected) << c.name;
		// The start was read before the call, so the measured time covers the whole wait. Cases
		// with no time left have no shortest duration to check.
		if (c.expected == B_TIMED_OUT && c.timeout > 0) {
			EXPECT_GE(system_time() - start, c.timeout) << c.name;
		}
	}
	// A count that is there is taken whatever the timeout.
	release_sem(sem);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	delete_sem(sem);
}

TEST(Semaphore, DeletedIdIsBad)
{
	sem_id sem = create_sem(1, "deleted");
	ASSERT_EQ(delete_sem(sem), B_OK);
	int32 count;
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(acquire_sem(-1), B_BAD_SEM_ID);
}

TEST(Semaphore, DeletionWakesEveryWaiterWithBadId)
{
	sem_id sem = create_sem(0, "doomed");
	// With no time-out flag set, the zero time-out is not applied and the thread blocks until it
	// is woken.
	AcquireJob infinite{sem, 1, 0, 0};
	// One less than the infinite value is still a finite time-out, yet far too long to run out
	// here, so deletion has to end a timed wait as well.
	AcquireJob timed{sem, 2, B_RELATIVE_TIMEOUT, B_INFINITE_TIMEOUT - 1};
	std::vector<thread_id> threads;
	for (int i = 0; i < 3; i++) {
		threads.push_back(StartAcquire(&infinite));
		// Each thread is seen blocked before the next one starts, at -1, -2 and -3. The timed job
		// then wants two units, which makes -5.
		WaitForCount(sem, -(i + 1));
	}
	threads.push_back(StartAcquire(&timed));
	WaitForCount(sem, -5);
	ASSERT_EQ(delete_sem(sem), B_OK);
	for (thread_id thread : threads)
		EXPECT_EQ(Result(thread), B_BAD_SEM_ID);
}

TEST(Semaphore, WaiterGetsItsWholeCount)
{
	sem_id sem = create_sem(0, "units");
	AcquireJob job{sem, 3, 0, 0};
	thread_id thread = StartAcquire(&job);
	// The negative count is the number of units still owed, not the number of threads: one waiter
	// for three units shows as -3.
	WaitForCount(sem, -3);
	release_sem(sem);
	release_sem(sem);
	WaitForCount(sem, -1); // still waiting: two units are not enough
	release_sem(sem);
	EXPECT_EQ(Result(thread), B_OK);
	int32 count = -1;
	get_sem_count(sem, &count);
	EXPECT_EQ(count, 0);
	delete_sem(sem);
}

TEST(Semaphore, WaitersAreServedInArrivalOrder)
{
	// The first waiter wants more than there is and times out; only then may
	// the second, which wants less, go through. When the first leaves the
	// queue the second must be woken, not left behind.
	sem_id sem = create_sem(1, "order");
	// One unit is there and five are wanted, so the count becomes 1 - 5 = -4, and the small
	// request takes it to -5. The time-out has to outlast the start of the second thread, because
	// -5 is reached only while both wait.
	AcquireJob big{sem, 5, B_RELATIVE_TIMEOUT, 50000};
	AcquireJob small{sem, 1, 0, 0};
	thread_id first = StartAcquire(&big);
	WaitForCount(sem, -4);
	thread_id second = StartAcquire(&small);
	WaitForCount(sem, -5);
	// When the big request gives up, its five units go back: -5 + 5 = 0. The one unit that was
	// there from the beginning then belongs to the small request, which has no time-out and could
	// not end otherwise.
	EXPECT_EQ(Result(first), B_TIMED_OUT);
	EXPECT_EQ(Result(second), B_OK);
	delete_sem(sem);
}

TEST(Semaphore, ReleaseAllWakesEveryWaiter)
{
	sem_id sem = create_sem(0, "all");
	AcquireJob job{sem, 2, 0, 0};
	thread_id a = StartAcquire(&job);
	WaitForCount(sem, -2);
	thread_id b = StartAcquire(&job);
	WaitForCount(sem, -4);
	// With B_RELEASE_ALL a count of 0 is accepted, although it is a bad value without the flag.
	// Both waiters get their two units, which brings -4 to 0.
	EXPECT_EQ(release_sem_etc(sem, 0, B_RELEASE_ALL), B_OK);
	EXPECT_EQ(Result(a), B_OK);
	EXPECT_EQ(Result(b), B_OK);
	// Nobody waits any more, so the three units are dropped instead of being added, and the call
	// still succeeds. The count of 0 below shows it.
	EXPECT_EQ(release_sem_etc(sem, 3, B_RELEASE_IF_WAITING_ONLY), B_OK);
	int32 count = -1;
	get_sem_count(sem, &count);
	EXPECT_EQ(count, 0);
	delete_sem(sem);
}

namespace {

struct Worker
{
	sem_id done;
	int32* counter;
};

status_t ReleasingWorker(void* data)
{
	auto* worker = static_cast<Worker*>(data);
	// The counter is raised before the release, so an owner that has received a unit can rely on
	// the matching increment.
	atomic_add(worker->counter, 1);
	release_sem(worker->done);
	return B_OK;
}

} // namespace

TEST(Semaphore, OwnerWaitsForAllWorkersAtOnce)
{
	constexpr int kWorkers = 8;
	sem_id done = create_sem(0, "workers");
	int32 counter = 0;
	// All the threads share this one object on the test's stack. A worker does not use it after
	// its release, so the acquire of all eight units also marks the end of their use of it.
	Worker worker{done, &counter};
	for (int i = 0; i < kWorkers; i++) {
		thread_id thread = spawn_thread(ReleasingWorker, "worker", B_NORMAL_PRIORITY, &worker);
		ASSERT_GE(thread, 0);
		resume_thread(thread);
	}
	// A single acquire for eight units stands in for eight separate waits; it returns when the
	// last worker has released its unit.
	EXPECT_EQ(acquire_sem_etc(done, kWorkers, 0, 0), B_OK);
	EXPECT_EQ(atomic_get(&counter), kWorkers);
	delete_sem(done);
}
