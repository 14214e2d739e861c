// The calling thread's id as the platform names threads: the kernel's thread
// id, so that ids match what top -H and gdb show.
#pragma once

#include "OS.h"

namespace Support {

// Cached per thread; refreshed in the child after fork.
thread_id CurrentThreadId();

} // namespace Support
