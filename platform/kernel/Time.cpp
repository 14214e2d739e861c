// The platform's clock (CLOCK_MONOTONIC in microseconds) and sleeping on it.
#include "OS.h"

#include <time.h>

#include <cerrno>

namespace {

constexpr bigtime_t kMicrosecondsPerSecond = 1000000;

} // namespace

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * kMicrosecondsPerSecond + now.tv_nsec / 1000;
}

status_t snooze_until(bigtime_t time, int timebase)
{
	if (timebase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	timespec deadline;
	deadline.tv_sec = static_cast<time_t>(time / kMicrosecondsPerSecond);
	deadline.tv_nsec = static_cast<long>(time % kMicrosecondsPerSecond) * 1000;
	// Division truncates towards zero, so a time before zero leaves a negative remainder, which
	// clock_nanosleep rejects. Borrowing a second repairs it: -1500000 splits into -1 s and
	// -500000000 ns, and becomes -2 s and 500000000 ns.
	if (deadline.tv_nsec < 0) {
		deadline.tv_sec -= 1;
		deadline.tv_nsec += 1000000000L;
	}
	// An absolute deadline makes retrying after a signal exact.
	int error;
	do {
		// The error number is the return value here; errno is not used.
		error = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
	} while (error == EINTR);
	return error == 0 ? B_OK : -error;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	bigtime_t now = system_time();
	// Compared by subtraction because the sum could overflow: snooze(INT64_MAX) gets the deadline
	// INT64_MAX.
	bigtime_t deadline = microseconds > INT64_MAX - now ? INT64_MAX : now + microseconds;
	return snooze_until(deadline, B_SYSTEM_TIMEBASE);
}
