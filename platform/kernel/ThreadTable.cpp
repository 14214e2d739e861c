// The table of spawned threads and the helpers that reach the system thread.
#include "private/ThreadTable.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Kernel {

ThreadTable& ThreadTable::Default()
{
	static ThreadTable sTable;
	return sTable;
}

void ThreadTable::Add(const std::shared_ptr<ThreadRecord>& record)
{
	std::lock_guard lock(fLock);
	// The kernel reuses ids of ended threads; the old record is stale now.
	std::erase_if(fEnded, [&](const auto& ended) { return ended->id == record->id; });
	fLive[record->id] = record;
}

void ThreadTable::MarkEnded(thread_id id)
{
	std::lock_guard lock(fLock);
	auto found = fLive.find(id);
	if (found == fLive.end())
		return;
	fEnded.push_back(found->second);
	fLive.erase(found);
	if (fEnded.size() > kMaxEnded)
		fEnded.pop_front();
}

std::shared_ptr<ThreadRecord> ThreadTable::Find(thread_id id)
{
	std::lock_guard lock(fLock);
	auto found = fLive.find(id);
	if (found != fLive.end())
		return found->second;
	for (const auto& ended : fEnded) {
		if (ended->id == id)
			return ended;
	}
	return nullptr;
}

thread_id ThreadTable::FindByName(const char* name)
{
	std::lock_guard lock(fLock);
	for (const auto& [id, record] : fLive) {
		std::lock_guard recordLock(record->mutex);
		if (std::strcmp(record->name, name) == 0)
			return id;
	}
	return -1;
}

void SetSystemThreadName(pthread_t handle, const char* name)
{
	constexpr size_t kSystemNameLength = 15;
	char shortName[kSystemNameLength + 1];
	size_t length = std::min(std::strlen(name), kSystemNameLength);
	// Do not cut a UTF-8 sequence in half: back up over continuation bytes.
	if (std::strlen(name) > length) {
		while (length > 0 && (static_cast<uint8>(name[length]) & 0xc0) == 0x80)
			length--;
	}
	std::memcpy(shortName, name, length);
	shortName[length] = '\0';
	pthread_setname_np(handle, shortName);
}

void ApplyPriority(thread_id id, int32 priority)
{
	// The main thread's nice value is the process's base.
	static const int sBaseNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
	int offset = priority >= B_NORMAL_PRIORITY ? 0 : B_NORMAL_PRIORITY - priority;
	if (priority <= B_IDLE_PRIORITY)
		offset = 19;
	int nice = std::min(19, sBaseNice + offset);
	setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
}

} // namespace Kernel
