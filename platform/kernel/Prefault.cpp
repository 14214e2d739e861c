// The threads of FaultIn start and end with each call: a call is rare (a
// decoded image's bitmap, a new framebuffer) and a thread's start is cheap
// beside the faults of the megabyte it touches.
#include "private/Prefault.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>

#include "OS.h"

namespace Kernel {

namespace {

constexpr size_t kPageBytes = 4096;
// Below this a buffer faults fast enough where it is filled (a window
// fitted to a megapixel image is 4 MB).
constexpr size_t kMinBytes = size_t(2) << 20;
// Each thread's share at least, so that its start pays for itself.
constexpr size_t kSliceBytes = size_t(1) << 20;
constexpr size_t kMaxThreads = 16;
constexpr size_t kStackBytes = size_t(64) << 10;

struct Slice
{
	uint8* begin;
	uint8* end;
};

void TouchPages(const Slice& slice)
{
	// A write that keeps each byte: the memory may already hold content.
	for (uint8* page = slice.begin; page < slice.end; page += kPageBytes)
		__atomic_fetch_or(page, uint8(0), __ATOMIC_RELAXED);
}

void* TouchThread(void* slice)
{
	TouchPages(*static_cast<Slice*>(slice));
	return nullptr;
}

size_t ThreadCount(size_t bytes)
{
	system_info info;
	size_t cpus = get_system_info(&info) == B_OK ? size_t(std::max<int32>(info.cpu_count, 1)) : 1;
	return std::min({cpus, bytes / kSliceBytes, kMaxThreads});
}

} // namespace

void FaultIn(void* address, size_t bytes)
{
	if (address == nullptr || bytes < kMinBytes)
		return;
	auto* begin = static_cast<uint8*>(address);
	uint8* end = begin + bytes;
	// The first page may start before the range: touch its first byte, then
	// every page that starts inside it.
	TouchPages({begin, begin + 1});
	auto* firstPage = reinterpret_cast<uint8*>(
	        (reinterpret_cast<uintptr_t>(begin) + kPageBytes - 1) & ~(kPageBytes - 1));
	size_t threads = ThreadCount(bytes);
	size_t pages = size_t(end - firstPage + kPageBytes - 1) / kPageBytes;
	size_t pagesPerSlice = (pages + threads - 1) / threads;

	Slice slices[kMaxThreads];
	pthread_t handles[kMaxThreads];
	bool started[kMaxThreads] = {};
	pthread_attr_t attributes;
	bool haveAttributes = pthread_attr_init(&attributes) == 0;
	if (haveAttributes)
		pthread_attr_setstacksize(&attributes, kStackBytes);
	for (size_t k = 0; k < threads; k++) {
		uint8* from = firstPage + std::min(pages, k * pagesPerSlice) * kPageBytes;
		uint8* to = firstPage + std::min(pages, (k + 1) * pagesPerSlice) * kPageBytes;
		slices[k] = {from, std::min(to, end)};
		// The caller takes the last slice, and any a thread could not.
		if (k + 1 < threads)
			started[k] = pthread_create(&handles[k], haveAttributes ? &attributes : nullptr,
			                            TouchThread, &slices[k]) == 0;
	}
	if (haveAttributes)
		pthread_attr_destroy(&attributes);
	for (size_t k = threads; k-- > 0;) {
		if (!started[k])
			TouchPages(slices[k]);
	}
	for (size_t k = 0; k < threads; k++) {
		if (started[k])
			pthread_join(handles[k], nullptr);
	}
}

} // namespace Kernel
