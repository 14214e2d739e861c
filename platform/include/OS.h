// Kernel services: threads, counting semaphores, atomics, time and system
// information, on POSIX threads underneath.
#pragma once

#include "SupportDefs.h"

// Thread priorities, lowest to highest.
enum
{
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120,
};

typedef status_t (*thread_func)(void* data);

enum
{
	B_SYSTEM_TIMEBASE = 0
};

typedef enum
{
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING,
} thread_state;

typedef struct thread_info
{
	thread_id thread;
	int32 team; // the process id
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority;
} thread_info;

// spawn_thread makes a suspended thread; resume_thread starts it. Spawned
// threads run on pooled system threads, so that spawning is cheap; each has
// an id of its own, above the kernel's thread ids, never used again for
// another. Other threads (such as main) have the kernel's thread ids, as
// top -H and gdb show them. A thread's name is also given to the system
// thread that runs it, cut to the 15 bytes the system keeps; a spawned
// thread's priority becomes that system thread's nice value while it runs.
// The system thread may run later spawned threads: per-thread state that a
// thread function changes beyond these (thread_local objects, signal masks,
// affinity) can outlive the spawned thread.

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* returnValue);
thread_id find_thread(const char* name); // nullptr: the calling thread
status_t rename_thread(thread_id thread, const char* newName);
status_t get_thread_info(thread_id thread, thread_info* info);
status_t snooze(bigtime_t microseconds);
// Sleeps until system_time() reaches `time`; timebase must be B_SYSTEM_TIMEBASE.
status_t snooze_until(bigtime_t time, int timebase);
// Ends the calling thread (one made by spawn_thread) with the given exit value.
void exit_thread(status_t status);
// Sets a thread's priority and returns the one it had, or B_BAD_THREAD_ID.
status_t set_thread_priority(thread_id thread, int32 newPriority);
bigtime_t system_time(); // microseconds since an arbitrary fixed point

// Flags for acquire_sem_etc.
enum
{
	B_CAN_INTERRUPT = 0x01,
	B_TIMEOUT = 0x08,
	B_RELATIVE_TIMEOUT = 0x08,
	B_ABSOLUTE_TIMEOUT = 0x10,
};

// Flags for release_sem_etc.
enum
{
	B_DO_NOT_RESCHEDULE = 0x02,
	B_RELEASE_ALL = 0x08,
	B_RELEASE_IF_WAITING_ONLY = 0x10,
};

// Semaphores count; acquire_sem_etc takes `count` units at once, waiters are
// served in arrival order. A timeout of 0 with B_RELATIVE_TIMEOUT gives
// B_WOULD_BLOCK when the units are not there; a timeout that passes gives
// B_TIMED_OUT; deleting the semaphore wakes every waiter with B_BAD_SEM_ID.

sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
// The count, or minus the units waiters still lack while threads wait.
status_t get_sem_count(sem_id sem, int32* count);

// Atomic operations return the value held before the operation.
int32 atomic_add(int32* value, int32 addValue);
int32 atomic_and(int32* value, int32 andValue);
int32 atomic_or(int32* value, int32 orValue);
int32 atomic_set(int32* value, int32 newValue);
int32 atomic_get(int32* value);
int32 atomic_test_and_set(int32* value, int32 newValue, int32 testAgainst);
int64 atomic_add64(int64* value, int64 addValue);
int64 atomic_get64(int64* value);
int64 atomic_set64(int64* value, int64 newValue);

typedef struct system_info
{
	int32 cpu_count; // CPUs this process may run on
	int64 max_pages;
	int64 used_pages;
	int32 page_size;
	bigtime_t boot_time;
} system_info;

status_t get_system_info(system_info* info);

// Work classes for suggest_thread_priority.
enum be_task_flags
{
	B_DEFAULT_MEDIA_PRIORITY = 0x000,
	B_OFFLINE_PROCESSING = 0x001,
	B_STATUS_RENDERING = 0x002,
	B_USER_INPUT_HANDLING = 0x004,
	B_LIVE_VIDEO_MANIPULATION = 0x008,
	B_VIDEO_PLAYBACK = 0x010,
	B_VIDEO_RECORDING = 0x020,
	B_LIVE_AUDIO_MANIPULATION = 0x040,
	B_AUDIO_PLAYBACK = 0x080,
	B_AUDIO_RECORDING = 0x100,
	B_LIVE_3D_RENDERING = 0x200,
	B_NUMBER_CRUNCHING = 0x400,
	B_MIDI_PROCESSING = 0x800,
};

int32 suggest_thread_priority(uint32 what = B_DEFAULT_MEDIA_PRIORITY, int32 period = 0,
                              bigtime_t jitter = 0, bigtime_t length = 0);
