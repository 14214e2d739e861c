// The table of spawned threads and the helpers that reach the system thread.
#include "private/ThreadTable.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Kernel {

ThreadTable& ThreadTable::Default()
{
	// Never destroyed: pooled workers may still end threads while the
	// process runs its static destructors.
	static ThreadTable* sTable = new ThreadTable;
	return *sTable;
}

void ThreadTable::Add(const std::shared_ptr<ThreadRecord>& record)
{
	std::lock_guard lock(fLock);
	// Ids come back only after some two thousand million spawns; the old
	// record is stale by then.
	if (fEnded.erase(record->id) > 0)
		std::erase(fEndedOrder, record->id);
	fLive[record->id] = record;
}

void ThreadTable::MarkEnded(thread_id id)
{
	std::lock_guard lock(fLock);
	auto found = fLive.find(id);
	if (found == fLive.end())
		return;
	fEnded[id] = std::move(found->second);
	fEndedOrder.push_back(id);
	fLive.erase(found);
	if (fEndedOrder.size() > kMaxEnded) {
		fEnded.erase(fEndedOrder.front());
		fEndedOrder.pop_front();
	}
}

std::shared_ptr<ThreadRecord> ThreadTable::Find(thread_id id)
{
	std::lock_guard lock(fLock);
	auto found = fLive.find(id);
	if (found != fLive.end())
		return found->second;
	found = fEnded.find(id);
	return found != fEnded.end() ? found->second : nullptr;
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

int BaseNice()
{
	// The main thread's nice value is the process's base.
	static const int sBaseNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
	return sBaseNice;
}

int NiceFor(int32 priority)
{
	int offset = priority >= B_NORMAL_PRIORITY ? 0 : B_NORMAL_PRIORITY - priority;
	if (priority <= B_IDLE_PRIORITY)
		offset = 19;
	return std::min(19, BaseNice() + offset);
}

void ApplyPriority(thread_id kernelId, int32 priority)
{
	setpriority(PRIO_PROCESS, static_cast<id_t>(kernelId), NiceFor(priority));
}

} // namespace Kernel
