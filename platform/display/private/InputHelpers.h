// Small pieces of input handling both backends share: the clock events are
// stamped with, and multi-click counting.
#pragma once

#include "../Types.h"

#include <cstdlib>
#include <ctime>

namespace Display {

// Microseconds on the monotonic clock, the clock system_time() reads.
inline bigtime_t MonotonicNow()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Counts presses of the same button close in time and place as one multi-click.
// Owned by one backend, used under its lock.
class ClickCounter
{
public:
	static constexpr bigtime_t kClickInterval = 500000;
	static constexpr int32 kClickDistance = 4;

	int32 Press(uint32 button, IntPoint where, bigtime_t when)
	{
		bool again = fClicks > 0 && button == fButton && when - fWhen <= kClickInterval &&
		             std::abs(where.x - fWhere.x) <= kClickDistance &&
		             std::abs(where.y - fWhere.y) <= kClickDistance;
		fClicks = again ? fClicks + 1 : 1;
		fButton = button;
		fWhere = where;
		fWhen = when;
		return fClicks;
	}

private:
	int32 fClicks = 0;
	uint32 fButton = 0;
	IntPoint fWhere;
	bigtime_t fWhen = 0;
};

// Checks a window size against the backends' limits.
inline bool AcceptableSize(int32 width, int32 height)
{
	return width > 0 && height > 0 && width <= kMaxWindowSide && height <= kMaxWindowSide &&
	       int64(width) * height <= kMaxWindowPixels;
}

} // namespace Display
