// Atomic operations: returned old values, and counts that stay exact under
// contention.
#include <gtest/gtest.h>

#include <vector>

#include "OS.h"

// Two angles on the same operations: this test walks one value through them on a single thread,
// checking both the returned and the stored value, and the later one runs Hammer on several
// threads over one Shared and compares the totals.
TEST(Atomic, OperationsReturnThePreviousValue)
{
	int32 value = 6;
	EXPECT_EQ(atomic_add(&value, -1), 6);
	EXPECT_EQ(value, 5);
	EXPECT_EQ(atomic_or(&value, 0x10), 5);
	EXPECT_EQ(value, 0x15);
	EXPECT_EQ(atomic_and(&value, 0x0f), 0x15);
	EXPECT_EQ(value, 5);
	EXPECT_EQ(atomic_set(&value, 9), 5);
	EXPECT_EQ(atomic_get(&value), 9);
	// The new value comes before the expected one: 1 would be stored only if the value were 8.
	EXPECT_EQ(atomic_test_and_set(&value, 1, 8), 9); // no match: unchanged
	EXPECT_EQ(value, 9);
	EXPECT_EQ(atomic_test_and_set(&value, 1, 9), 9);
	EXPECT_EQ(value, 1);

	// Beyond 32 bits, so an operation that cut the value to an int32 would be caught.
	int64 wide = int64(1) << 40;
	EXPECT_EQ(atomic_add64(&wide, 1), int64(1) << 40);
	EXPECT_EQ(atomic_set64(&wide, -1), (int64(1) << 40) + 1);
	EXPECT_EQ(atomic_get64(&wide), -1);
}

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 20000;

struct Shared
{
	int32 counter = 0;
	int64 wideCounter = 0;
	int32 lastSeen = 0; // how many threads saw the final decrement
	int32 remaining = kThreads;
};

// Runs on every thread; data is the Shared on the test's stack, which must outlive them all.
status_t Hammer(void* data)
{
	auto* shared = static_cast<Shared*>(data);
	for (int i = 0; i < kRounds; i++) {
		atomic_add(&shared->counter, 1);
		atomic_add64(&shared->wideCounter, 2);
	}
	// Exactly one thread may see 1 before its decrement.
	if (atomic_add(&shared->remaining, -1) == 1)
		atomic_add(&shared->lastSeen, 1);
	return B_OK;
}

} // namespace

TEST(Atomic, CountsStayExactUnderContention)
{
	Shared shared;
	std::vector<thread_id> threads;
	for (int i = 0; i < kThreads; i++) {
		// A spawned thread stays suspended until resume_thread.
		threads.push_back(spawn_thread(Hammer, "hammer", B_NORMAL_PRIORITY, &shared));
		resume_thread(threads.back());
	}
	// Joining every thread first makes the plain reads below race-free.
	for (thread_id thread : threads)
		wait_for_thread(thread, nullptr);
	EXPECT_EQ(shared.counter, kThreads * kRounds);
	EXPECT_EQ(shared.wideCounter, int64(2) * kThreads * kRounds);
	EXPECT_EQ(shared.lastSeen, 1);
	EXPECT_EQ(shared.remaining, 0);
}
