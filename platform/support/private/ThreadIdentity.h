// The calling thread's id as the platform names threads: the kernel's thread
// id (as top -H and gdb show it), except while a system thread runs a thread
// made by spawn_thread, which has an id of its own.
#pragma once

#include "SupportDefs.h"

namespace Support {

// Cached per thread; refreshed in the child after fork.
thread_id CurrentThreadId();

// Makes the calling thread answer to `id` from now on: the kernel kit calls it
// when one of its system threads takes up or ends a spawned thread. 0 returns
// to the kernel's id.
void AdoptThreadId(thread_id id);

} // namespace Support
