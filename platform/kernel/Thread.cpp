// Threads on POSIX threads: spawned suspended, named for the system's tools,
// waited for by id; ids are the kernel's thread ids.
#include "OS.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ThreadIdentity.h"
#include "private/ThreadTable.h"

using Kernel::ThreadRecord;
using Kernel::ThreadTable;

namespace {

thread_local ThreadRecord* tCurrentRecord = nullptr;

void CopyName(char* destination, const char* name)
{
	std::snprintf(destination, B_OS_NAME_LENGTH, "%s", name != nullptr ? name : "");
}

// Publishes the end of a spawned thread however it ends, including
// exit_thread's unwinding.
struct ExitPublisher
{
	std::shared_ptr<ThreadRecord> record;

	~ExitPublisher()
	{
		// Into the ended list first: a waiter that sees Exited then forgets
		// the record, and must find it there.
		ThreadTable::Default().MarkEnded(record->id);
		{
			std::lock_guard lock(record->mutex);
			record->state = ThreadRecord::State::Exited;
		}
		record->changed.notify_all();
		tCurrentRecord = nullptr;
	}
};

void* ThreadEntry(void* argument)
{
	auto* handedOver = static_cast<std::shared_ptr<ThreadRecord>*>(argument);
	ExitPublisher publisher{std::move(*handedOver)};
	delete handedOver;
	ThreadRecord& record = *publisher.record;
	tCurrentRecord = &record;

	thread_id self = Support::CurrentThreadId();
	{
		std::unique_lock lock(record.mutex);
		Kernel::SetSystemThreadName(pthread_self(), record.name);
		Kernel::ApplyPriority(self, record.priority);
		record.id = self;
		record.state = ThreadRecord::State::Suspended;
		record.changed.notify_all();
		record.changed.wait(lock, [&] { return record.state == ThreadRecord::State::Running; });
	}
	status_t result = record.function(record.data);
	std::lock_guard lock(record.mutex);
	record.exitValue = result;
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
		if (candidate > 0 && ReadSystemName(candidate, &systemName) && systemName == name) {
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
	record->priority = priority;
	CopyName(record->name, name != nullptr ? name : "unnamed thread");

	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	auto* handedOver = new std::shared_ptr<ThreadRecord>(record);
	int error = pthread_create(&record->handle, &attributes, ThreadEntry, handedOver);
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		delete handedOver;
		return error == EAGAIN ? B_NO_MORE_THREADS : -error;
	}

	std::unique_lock lock(record->mutex);
	record->changed.wait(lock, [&] { return record->state != ThreadRecord::State::Starting; });
	thread_id id = record->id;
	lock.unlock();
	ThreadTable::Default().Add(record);
	return id;
}

status_t resume_thread(thread_id thread)
{
	std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
	if (record == nullptr)
		return B_BAD_THREAD_ID;
	std::lock_guard lock(record->mutex);
	if (record->state == ThreadRecord::State::Exited)
		return B_BAD_THREAD_ID;
	if (record->state != ThreadRecord::State::Suspended)
		return B_BAD_THREAD_STATE;
	record->state = ThreadRecord::State::Running;
	record->changed.notify_all();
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
	}
	record->changed.wait(lock, [&] { return record->state == ThreadRecord::State::Exited; });
	if (returnValue != nullptr)
		*returnValue = record->exitValue;
	// The record stays among the ended ones, so that the id keeps meaning
	// "ended" (rather than some other thread's) while the kernel tears the
	// thread down.
	return B_OK;
}

void exit_thread(status_t status)
{
	if (tCurrentRecord != nullptr) {
		std::lock_guard lock(tCurrentRecord->mutex);
		tCurrentRecord->exitValue = status;
	}
	// Unwinds the stack, so ThreadEntry's publisher still reports the end.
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
		// The handle stays valid while the record is not Exited: the thread
		// cannot pass its publisher without this lock.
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
	int32 oldPriority = B_NORMAL_PRIORITY;
	if (record != nullptr) {
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Exited)
			return B_BAD_THREAD_ID;
		oldPriority = record->priority;
		record->priority = newPriority;
	} else if (thread != Support::CurrentThreadId()) {
		std::string systemName;
		if (!ReadSystemName(thread, &systemName))
			return B_BAD_THREAD_ID;
	}
	Kernel::ApplyPriority(thread, newPriority);
	return oldPriority;
}
