// Helpers of the filter tests: a looper that collects completion messages,
// and a way to know that no further message is on its way.
#pragma once

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <atomic>

#include "Filter.h"

namespace FilterTesting {

constexpr uint32 kCompleted = 'fDON';
constexpr uint32 kMarker = 'fMRK';
constexpr bigtime_t kPatience = 20000000; // a hung worker fails the test, not the run

// Counts completion messages and records whether the filter still claimed to
// be running when each arrived. Runs its own thread; deleted through Quit.
class CompletionLooper : public BLooper
{
public:
	CompletionLooper()
	    : BLooper("completion"), fCompleted(create_sem(0, "completed")),
	      fMarked(create_sem(0, "marked"))
	{
	}

	~CompletionLooper() override
	{
		delete_sem(fCompleted);
		delete_sem(fMarked);
	}

	void Watch(Filter* filter) { fFilter.store(filter); }

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kCompleted:
			fMessages++;
			if (fFilter.load() != nullptr && fFilter.load()->IsRunning())
				fRunningAtReceipt++;
			release_sem(fCompleted);
			break;
		case kMarker:
			release_sem(fMarked);
			break;
		default:
			BLooper::MessageReceived(message);
		}
	}

	// Waits for the next completion message.
	bool WaitForCompletion()
	{
		return acquire_sem_etc(fCompleted, 1, B_RELATIVE_TIMEOUT, kPatience) == B_OK;
	}

	// Messages reach the looper in order, so once a marker posted now has been
	// handled, every message sent before it has been counted.
	int32 MessagesSoFar()
	{
		EXPECT_EQ(PostMessage(kMarker), B_OK);
		EXPECT_EQ(acquire_sem_etc(fMarked, 1, B_RELATIVE_TIMEOUT, kPatience), B_OK);
		return fMessages.load();
	}

	int32 RunningAtReceipt() const { return fRunningAtReceipt.load(); }

private:
	sem_id fCompleted;
	sem_id fMarked;
	std::atomic<Filter*> fFilter{nullptr};
	std::atomic<int32> fMessages{0};
	std::atomic<int32> fRunningAtReceipt{0};
};

// Starts a CompletionLooper for the test and quits it afterwards.
class LooperFixture : public testing::Test
{
protected:
	void SetUp() override
	{
		fLooper = new CompletionLooper;
		fLooper->Run();
	}

	void TearDown() override
	{
		fLooper->Lock();
		fLooper->Quit();
	}

	BMessenger Messenger() const { return BMessenger(fLooper); }

	CompletionLooper* fLooper = nullptr;
};

} // namespace FilterTesting
