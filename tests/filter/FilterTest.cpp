// Tests of the filter framework on real worker threads: shares, completion
// message, starting twice, and stopping before, during and after the work.
#include "Filter.h"

#include <Bitmap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "FilterTestSupport.h"

namespace {

using FilterTesting::CompletionLooper;
using FilterTesting::kCompleted;
using FilterTesting::kPatience;

// Records the shares its workers run. Held workers wait in Run until the test
// opens the gate once for each of them, or until a stop request.
class RecordingFilter : public Filter
{
public:
	// Both semaphores start at zero, so whoever acquires one blocks until the other side releases
	// it: the test waits on fEntered, held workers wait on fGate.
	RecordingFilter(BBitmap* source, BMessenger listener, bool makesDest = true)
	    : Filter(source, listener, kCompleted), fMakesDest(makesDest),
	      fEntered(create_sem(0, "entered")), fGate(create_sem(0, "gate"))
	{
	}

	~RecordingFilter() override
	{
		delete_sem(fEntered);
		delete_sem(fGate);
	}

	BBitmap* CreateDestImage(BBitmap* source) override
	{
		// Counted before the checks below, so Created() tells how often an image was asked for,
		// even when none was made.
		fCreated++;
		if (!fMakesDest || source == nullptr)
			return nullptr;
		return new BBitmap(BRect(0, 0, 3, 3), B_RGB32);
	}

	void Run(int i, int n) override
	{
		{
			// Workers call Run concurrently, so the list needs the lock. The scope ends before the
			// hold loop, or one held worker would keep the others from recording their shares.
			std::lock_guard<std::mutex> lock(fLock);
			fShares.emplace_back(i, n);
		}
		// Released after the share is stored: once WaitUntilEntered(n) returns true, n shares are
		// in the list.
		release_sem(fEntered);
		// Polls the running mark as a real worker does between rows.
		while (fHold && IsRunning()) {
			// The timeout is 1000 microseconds, so a held worker looks at IsRunning again about
			// every millisecond and can leave although nobody opens the gate.
			if (acquire_sem_etc(fGate, 1, B_RELATIVE_TIMEOUT, 1000) == B_OK)
				break;
		}
		// The last step of Run, so Left() counts workers that are done, not ones merely told to
		// stop.
		fLeft++;
	}

	// Call it before Start; a worker that reaches the loop earlier runs straight through.
	void Hold() { fHold = true; }
	// Each held worker takes one count, so pass the number of workers to let go.
	void OpenGate(int32 workers) { release_sem_etc(fGate, workers, 0); }
	bool WaitUntilEntered(int32 workers)
	{
		return acquire_sem_etc(fEntered, workers, B_RELATIVE_TIMEOUT, kPatience) == B_OK;
	}

	// Returns a sorted copy, because the workers record their shares in whatever order they get to
	// run.
	std::vector<std::pair<int, int>> Shares()
	{
		std::lock_guard<std::mutex> lock(fLock);
		std::vector<std::pair<int, int>> shares = fShares;
		std::sort(shares.begin(), shares.end());
		return shares;
	}

	int32 Created() const { return fCreated.load(); }
	int32 Left() const { return fLeft.load(); }

private:
	bool fMakesDest;
	std::atomic<bool> fHold{false};
	sem_id fEntered;
	sem_id fGate;
	std::mutex fLock;
	std::vector<std::pair<int, int>> fShares;
	std::atomic<int32> fCreated{0};
	std::atomic<int32> fLeft{0};
};

class FilterTest : public FilterTesting::LooperFixture
{
protected:
	// A fixture member, so it outlives the filters, which are locals of the test bodies and keep a
	// pointer to it.
	BBitmap fSource{BRect(0, 0, 7, 7), B_RGB32};
};

TEST_F(FilterTest, ThreadCountIsTheCpuCount)
{
	system_info info;
	ASSERT_EQ(get_system_info(&info), B_OK);
	RecordingFilter filter(&fSource, Messenger());
	EXPECT_EQ(filter.ThreadCount(), info.cpu_count);
	EXPECT_FALSE(filter.IsRunning());
	EXPECT_EQ(filter.GetDestImage(), nullptr);
	EXPECT_EQ(filter.GetSrcImage(), &fSource);
}

TEST_F(FilterTest, EachWorkerRunsItsShareOnceAndTheLastReports)
{
	// Runs on across the loop because one looper counts the messages of all the filters here.
	int32 expectedMessages = 0;
	for (int32 workers : {1, 2, 5, 16}) {
		SCOPED_TRACE(workers);
		RecordingFilter filter(&fSource, Messenger());
		filter.SetThreadCount(workers);
		fLooper->Watch(&filter);
		filter.Start();
		ASSERT_TRUE(fLooper->WaitForCompletion());
		expectedMessages++;
		EXPECT_FALSE(filter.IsRunning());
		filter.Stop();
		// The looper holds a plain pointer to the filter, which must be cleared before the filter
		// goes out of scope at the end of this pass.
		fLooper->Watch(nullptr);

		// For two workers this is (0, 2) and (1, 2): every index once, each with the same total.
		std::vector<std::pair<int, int>> expected;
		for (int32 i = 0; i < workers; i++)
			expected.emplace_back(i, workers);
		EXPECT_EQ(filter.Shares(), expected);
		EXPECT_EQ(filter.Left(), workers);
		EXPECT_EQ(fLooper->MessagesSoFar(), expectedMessages);
	}
	EXPECT_EQ(fLooper->RunningAtReceipt(), 0) << "the mark is cleared before the message";
}

TEST_F(FilterTest, StartTwiceLaunchesTheWorkersOnce)
{
	RecordingFilter filter(&fSource, Messenger());
	filter.SetThreadCount(3);
	// Held workers keep the filter running until the gate opens, so the second Start surely comes
	// in the middle of the work.
	filter.Hold();
	filter.Start();
	ASSERT_TRUE(filter.WaitUntilEntered(3));
	filter.Start();
	EXPECT_TRUE(filter.IsRunning());
	filter.OpenGate(3);
	ASSERT_TRUE(fLooper->WaitForCompletion());
	filter.Stop();
	EXPECT_EQ(filter.Shares().size(), 3u);
	EXPECT_EQ(filter.Created(), 1);
	EXPECT_EQ(fLooper->MessagesSoFar(), 1);
}

TEST_F(FilterTest, StopBeforeStartChangesNothing)
{
	RecordingFilter filter(&fSource, Messenger());
	filter.SetThreadCount(2);
	filter.Stop();
	EXPECT_FALSE(filter.IsRunning());
	EXPECT_EQ(filter.GetDestImage(), nullptr);
	EXPECT_EQ(filter.Created(), 0);

	// The earlier Stop must leave no trace that would keep this Start from launching its two
	// workers.
	filter.Start();
	ASSERT_TRUE(fLooper->WaitForCompletion());
	filter.Stop();
	EXPECT_EQ(filter.Shares().size(), 2u);
}

TEST_F(FilterTest, StopAfterFinishingSendsNothingMore)
{
	RecordingFilter filter(&fSource, Messenger());
	filter.SetThreadCount(4);
	filter.Start();
	ASSERT_TRUE(fLooper->WaitForCompletion());
	filter.Stop();
	filter.Stop();
	EXPECT_FALSE(filter.IsRunning());
	EXPECT_EQ(fLooper->MessagesSoFar(), 1);
}

TEST_F(FilterTest, StopWhileRunningWaitsForEveryWorkerAndSendsNothing)
{
	RecordingFilter filter(&fSource, Messenger());
	filter.SetThreadCount(4);
	filter.Hold();
	filter.Start();
	ASSERT_TRUE(filter.WaitUntilEntered(4));
	EXPECT_TRUE(filter.IsRunning());
	// The gate stays shut, so the workers can leave their loop only by seeing IsRunning turn
	// false. Left() read right afterwards shows whether Stop waited for them.
	filter.Stop();
	EXPECT_EQ(filter.Left(), 4) << "Stop returned before every worker had ended";
	EXPECT_FALSE(filter.IsRunning());
	EXPECT_EQ(fLooper->MessagesSoFar(), 0);
}

TEST_F(FilterTest, NullSourceNeverStarts)
{
	RecordingFilter filter(nullptr, Messenger());
	EXPECT_EQ(filter.GetBitmap(), nullptr);
	EXPECT_EQ(filter.GetBitmap(), nullptr);
	EXPECT_EQ(filter.Created(), 2) << "each GetBitmap asks again while there is none";
	filter.Start();
	EXPECT_FALSE(filter.IsRunning());
	filter.Stop();
	EXPECT_TRUE(filter.Shares().empty());
	EXPECT_EQ(fLooper->MessagesSoFar(), 0);
}

TEST_F(FilterTest, NoDestinationNeverStarts)
{
	// The source is valid here; the false makes CreateDestImage return null, which is the other
	// way to have no destination.
	RecordingFilter filter(&fSource, Messenger(), false);
	filter.Start();
	EXPECT_FALSE(filter.IsRunning());
	EXPECT_EQ(filter.GetBitmap(), nullptr);
	filter.Stop();
	EXPECT_TRUE(filter.Shares().empty());
	EXPECT_EQ(fLooper->MessagesSoFar(), 0);
}

TEST_F(FilterTest, GetBitmapBeforeStartMakesTheImageStartUses)
{
	RecordingFilter filter(&fSource, Messenger());
	filter.SetThreadCount(2);
	// Asking early creates the destination. The same pointer after the run and a creation count of
	// 1 show that Start did not replace it.
	BBitmap* dest = filter.GetBitmap();
	ASSERT_NE(dest, nullptr);
	filter.Start();
	ASSERT_TRUE(fLooper->WaitForCompletion());
	filter.Stop();
	EXPECT_EQ(filter.GetBitmap(), dest);
	EXPECT_EQ(filter.GetDestImage(), dest);
	EXPECT_EQ(filter.Created(), 1);
}

} // namespace
