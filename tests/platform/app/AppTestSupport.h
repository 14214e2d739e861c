// Small fixtures shared by the app kit's threaded tests: a looper that
// records what it handles, and waiting for a looper to go idle.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <semaphore>
#include <vector>

#include "Looper.h"
#include "LooperPrivate.h"
#include "Message.h"
#include "Messenger.h"

namespace AppTest {

// Generous: only a broken looper ever waits this long.
constexpr bigtime_t kPatience = 20 * 1000 * 1000;

// Records the code and int32 "i" of every message it receives, and runs a
// per-test reaction first. Lives on its own thread once run; the record is
// locked because the test thread reads it.
class RecordingLooper : public BLooper
{
public:
	explicit RecordingLooper(const char* name = "recorder", int32 capacity = 200,
	                         std::binary_semaphore* deleted = nullptr)
	    : BLooper(name, B_NORMAL_PRIORITY, capacity), fDeleted(deleted)
	{
	}

	~RecordingLooper() override
	{
		if (fDeleted != nullptr)
			fDeleted->release();
	}

	void MessageReceived(BMessage* message) override
	{
		if (fReaction && fReaction(message))
			return;
		std::lock_guard<std::mutex> lock(fRecordLock);
		int32 value = -1;
		message->FindInt32("i", &value);
		fCodes.push_back(message->what);
		fValues.push_back(value);
		fLockedWhileHandling =
		        fLockedWhileHandling && IsLocked() && find_thread(nullptr) == Thread();
	}

	void AfterDispatch() override { fAfterDispatchCount++; }

	// Runs before recording; returning true skips the recording. Set before Run().
	std::function<bool(BMessage*)> fReaction;

	std::vector<uint32> Codes()
	{
		std::lock_guard<std::mutex> lock(fRecordLock);
		return fCodes;
	}

	std::vector<int32> Values()
	{
		std::lock_guard<std::mutex> lock(fRecordLock);
		return fValues;
	}

	bool LockedWhileHandling()
	{
		std::lock_guard<std::mutex> lock(fRecordLock);
		return fLockedWhileHandling;
	}

	std::atomic<int32> fAfterDispatchCount{0};

private:
	std::binary_semaphore* fDeleted;
	std::mutex fRecordLock;
	std::vector<uint32> fCodes;
	std::vector<int32> fValues;
	bool fLockedWhileHandling = true;
};

inline status_t WaitForIdle(BLooper* looper)
{
	return BLooper::Private::WaitForIdle(BMessenger(looper), kPatience);
}

inline void QuitLooper(BLooper* looper)
{
	if (looper->Lock())
		looper->Quit();
}

} // namespace AppTest
