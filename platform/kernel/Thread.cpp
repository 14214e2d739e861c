// Threads on POSIX threads: spawned suspended on a pooled system thread,
// named for the system's tools, waited for by id; spawned threads have ids of
// their own, other threads the kernel's.
#include "OS.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ThreadIdentity.h"
#include "private/ThreadTable.h"
#include "private/WorkerPool.h"

using Kernel::ThreadRecord;
using Kernel::ThreadTable;
using Kernel::Worker;
using Kernel::WorkerPool;

namespace {

// Above every kernel thread id (pid_max is at most 1 << 22), so that a
// spawned thread's id never names a thread that spawn_thread did not make.
constexpr thread_id kFirstSpawnedId = 1 << 24;
// What top -H and gdb show for a worker between two threads.
constexpr const char* kParkedName = "parked thread";

thread_local ThreadRecord* tCurrentRecord = nullptr;

void CopyName(char* destination, const char* name)
{
	std::snprintf(destination, B_OS_NAME_LENGTH, "%s", name != nullptr ? name : "");
}

thread_id NextSpawnedId()
{
	static std::atomic<uint32> sSpawned{0};
	uint32 count = sSpawned.fetch_add(1, std::memory_order_relaxed);
	return kFirstSpawnedId + static_cast<thread_id>(count % uint32(INT32_MAX - kFirstSpawnedId));
}

// Whether the worker leaves its last thread as a fresh one would start: a
// nice value that an unprivileged process cannot take back keeps it from
// being reused.
bool RestoreForReuse(Worker& worker)
{
	errno = 0;
	int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(worker.kernelId));
	if (errno != 0)
		return false;
	if (nice != Kernel::BaseNice()) {
		Kernel::ApplyPriority(worker.kernelId, B_NORMAL_PRIORITY);
		errno = 0;
		nice = getpriority(PRIO_PROCESS, static_cast<id_t>(worker.kernelId));
		if (errno != 0 || nice != Kernel::BaseNice())
			return false;
	}
	worker.nice = nice;
	pthread_setname_np(worker.handle, kParkedName);
	return true;
}

// Publishes the end of a spawned thread however it ends. exit_thread unwinds
// the worker's stack and ends the worker with it; a return from the thread's
// function parks the worker for the next one.
struct EndPublisher
{
	std::shared_ptr<ThreadRecord> record;
	Worker& worker;
	bool published = false;
	bool parked = false;

	~EndPublisher()
	{
		if (!published)
			Publish(nullptr);
	}

	// `result` is the function's return value; without one (exit_thread's
	// unwinding) the value exit_thread stored stands and the worker ends.
	void Publish(const status_t* result)
	{
		published = true;
		tCurrentRecord = nullptr;
		Support::AdoptThreadId(0);
		// Into the ended list first: a waiter that sees Exited then forgets
		// the record, and must find it there.
		ThreadTable::Default().MarkEnded(record->id);
		{
			std::lock_guard lock(record->mutex);
			if (result != nullptr)
				record->exitValue = *result;
			parked = result != nullptr && RestoreForReuse(worker) &&
			         WorkerPool::Default().Park(worker);
			record->state = ThreadRecord::State::Exited;
		}
		record->changed.notify_all();
	}
};

// Runs one spawned thread on the calling worker; true when the worker is
// parked afterwards.
bool RunSpawned(Worker& worker, std::shared_ptr<ThreadRecord> handedOver)
{
	EndPublisher publisher{std::move(handedOver), worker};
	ThreadRecord& record = *publisher.record;
	tCurrentRecord = &record;
	Support::AdoptThreadId(record.id);
	char name[B_OS_NAME_LENGTH];
	int32 priority;
	{
		std::lock_guard lock(record.mutex);
		record.handle = worker.handle;
		record.kernelId = worker.kernelId;
		std::memcpy(name, record.name, sizeof(name));
		priority = record.priority;
	}
	// The system calls go outside the lock, which rename_thread and
	// set_thread_priority want too.
	Kernel::SetSystemThreadName(worker.handle, name);
	if (Kernel::NiceFor(priority) != worker.nice) {
		Kernel::ApplyPriority(worker.kernelId, priority);
		worker.nice = Worker::kUnknownNice; // until RestoreForReuse looks
	}
	{
		std::unique_lock lock(record.mutex);
		// A rename or a new priority meanwhile went to the system itself,
		// perhaps before the older one above did.
		if (std::strcmp(name, record.name) != 0)
			Kernel::SetSystemThreadName(worker.handle, record.name);
		if (priority != record.priority)
			Kernel::ApplyPriority(worker.kernelId, record.priority);
		record.changed.wait(lock, [&] { return record.state == ThreadRecord::State::Running; });
	}
	status_t result = record.function(record.data);
	publisher.Publish(&result);
	return publisher.parked;
}

// Keeps the pool's list of its system threads right however the worker ends.
struct Enlistment
{
	Worker& worker;

	explicit Enlistment(Worker& enlisted) : worker(enlisted)
	{
		WorkerPool::Default().Enlist(worker);
	}
	~Enlistment() { WorkerPool::Default().Delist(worker); }
};

void* WorkerMain(void* argument)
{
	auto* handedOver = static_cast<std::shared_ptr<ThreadRecord>*>(argument);
	std::shared_ptr<ThreadRecord> record = std::move(*handedOver);
	delete handedOver;

	Worker worker;
	worker.handle = pthread_self();
	worker.kernelId = static_cast<thread_id>(gettid());
	Enlistment enlistment(worker);
	while (record != nullptr) {
		if (!RunSpawned(worker, std::move(record)))
			break;
		record = WorkerPool::Default().WaitForWork(worker);
	}
	return nullptr;
}

// The system's name of any thread of this process, from /proc.
bool ReadSystemName(thread_id thread, std::string* name)
{
	char path[64];
	std::snprintf(path, sizeof(path), "/proc/self/task/%d/comm", static_cast<int>(thread));
	FILE* file = std::fopen(path, "re");
	if (file == nullptr)
		return false;
	char buffer[64] = {};
	bool ok = std::fgets(buffer, sizeof(buffer), file) != nullptr;
	std::fclose(file);
	if (!ok)
		return false;
	buffer[std::strcspn(buffer, "\n")] = '\0';
	*name = buffer;
	return true;
}

bool WriteSystemName(thread_id thread, const char* name)
{
	char path[64];
	std::snprintf(path, sizeof(path), "/proc/self/task/%d/comm", static_cast<int>(thread));
	int fd = open(path, O_WRONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	std::string shortName(name, strnlen(name, 15));
	bool ok = write(fd, shortName.data(), shortName.size()) >= 0;
	close(fd);
	return ok;
}

// Threads of this process that spawn_thread did not make (such as main).
thread_id FindSystemThreadByName(const char* name)
{
	if (std::strlen(name) > 15)
		return -1;
	DIR* directory = opendir("/proc/self/task");
	if (directory == nullptr)
		return -1;
	thread_id found = -1;
	while (dirent* entry = readdir(directory)) {
		thread_id candidate = static_cast<thread_id>(std::atoi(entry->d_name));
		std::string systemName;
		// A worker's name is its spawned thread's, found by the table.
		if (candidate > 0 && ReadSystemName(candidate, &systemName) && systemName == name &&
		    !WorkerPool::Default().IsWorker(candidate)) {
			found = candidate;
			break;
		}
	}
	closedir(directory);
	return found;
}

} // namespace

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;
	auto record = std::make_shared<ThreadRecord>();
	record->function = function;
	record->data = data;
	record->id = NextSpawnedId();
	record->priority = priority;
	CopyName(record->name, name != nullptr ? name : "unnamed thread");
	// Nothing reaches the record before its id is returned, and the worker
	// waits for resume_thread; so it may join the table after the handing.
	if (status_t error = WorkerPool::Default().Run(record, WorkerMain); error != B_OK)
		return error;
	ThreadTable::Default().Add(record);
	return record->id;
}

status_t resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	{
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Exited)
			return B_BAD_THREAD_ID;
		if (record->state != ThreadRecord::State::Suspended)
			return B_BAD_THREAD_STATE;
		record->state = ThreadRecord::State::Running;
	}
	// After the unlock, so that the worker does not wake only to wait for it.
	record->changed.notify_all();
	WorkerPool::Wake(*record);
	return B_OK;
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
	if (thread == Support::CurrentThreadId())
		return B_BAD_THREAD_ID;
	std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::unique_lock lock(record->mutex);
	// Waiting for a thread that was never started starts it.
	if (record->state == ThreadRecord::State::Suspended) {
		record->state = ThreadRecord::State::Running;
		record->changed.notify_all();
		WorkerPool::Wake(*record);
	}
	record->changed.wait(lock, [&] { return record->state == ThreadRecord::State::Exited; });
	if (returnValue != nullptr)
		*returnValue = record->exitValue;
	// The record stays among the ended ones, so that later waits for the id
	// still get the exit value.
	return B_OK;
}

void exit_thread(status_t status)
{
	if (tCurrentRecord != nullptr) {
		std::lock_guard lock(tCurrentRecord->mutex);
		tCurrentRecord->exitValue = status;
	}
	// Unwinds the stack, so the worker's publisher still reports the end;
	// the worker ends with it rather than being reused.
	pthread_exit(nullptr);
}

thread_id find_thread(const char* name)
{
	if (name == nullptr)
		return Support::CurrentThreadId();
	thread_id found = ThreadTable::Default().FindByName(name);
	if (found < 0)
		found = FindSystemThreadByName(name);
	return found >= 0 ? found : B_NAME_NOT_FOUND;
}

status_t rename_thread(thread_id thread, const char* newName)
{
	if (newName == nullptr)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
	if (record != nullptr) {
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Exited)
			return B_BAD_THREAD_ID;
		CopyName(record->name, newName);
		// A worker that has not attached yet takes the name when it does.
		if (record->kernelId != 0)
			Kernel::SetSystemThreadName(record->handle, record->name);
		return B_OK;
	}
	if (thread == Support::CurrentThreadId()) {
		Kernel::SetSystemThreadName(pthread_self(), newName);
		return B_OK;
	}
	return WriteSystemName(thread, newName) ? B_OK : B_BAD_THREAD_ID;
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	*info = thread_info{};
	info->thread = thread;
	info->team = static_cast<int32>(getpid());
	std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
	if (record != nullptr) {
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Exited)
			return B_BAD_THREAD_ID;
		std::memcpy(info->name, record->name, sizeof(info->name));
		info->priority = record->priority;
		info->state = record->state == ThreadRecord::State::Suspended ? B_THREAD_SUSPENDED
		                                                              : B_THREAD_RUNNING;
		return B_OK;
	}
	std::string systemName;
	if (!ReadSystemName(thread, &systemName))
		return B_BAD_THREAD_ID;
	CopyName(info->name, systemName.c_str());
	info->priority = B_NORMAL_PRIORITY;
	info->state = B_THREAD_RUNNING;
	return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 newPriority)
{
	std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
	if (record != nullptr) {
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Exited)
			return B_BAD_THREAD_ID;
		int32 oldPriority = record->priority;
		record->priority = newPriority;
		// Under the lock, so that the worker is still this thread's; one that
		// has not attached yet applies the priority when it does.
		if (record->kernelId != 0)
			Kernel::ApplyPriority(record->kernelId, newPriority);
		return oldPriority;
	}
	if (thread != Support::CurrentThreadId()) {
		std::string systemName;
		if (!ReadSystemName(thread, &systemName))
			return B_BAD_THREAD_ID;
	}
	Kernel::ApplyPriority(thread, newPriority);
	return B_NORMAL_PRIORITY;
}
