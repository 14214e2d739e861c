// BLooper and BHandler: delivery order, the lock, the bounded queue, handler
// chains, quitting and the hooks other kits build on.
#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

#include "AppTestSupport.h"
#include "Autolock.h"
#include "Handler.h"

using AppTest::kPatience;
using AppTest::RecordingLooper;
using AppTest::WaitForIdle;

namespace {

// Puts loopers on their own threads and observes them from the test thread through messengers,
// semaphores and the recorder's locked lists. The usual course is to create, run, send, wait until
// idle, compare the record and quit. A looper is locked by its creator until Run, which several
// tests use to fill the queue or add handlers undisturbed. Quit consumes the lock and deletes the
// object, so afterwards only messengers, thread ids and semaphores kept outside it may be used.
TEST(LooperTest, DeliversInOrderOnItsOwnThreadWithTheLockHeld)
{
	// More messages than the queue holds: the sender waits for room.
	auto* looper = new RecordingLooper("order", 16);
	looper->Run();
	BMessenger messenger(looper);
	// Even numbers go through the messenger and odd ones straight to the looper; both routes must
	// feed one queue for the order to hold.
	for (int32 i = 0; i < 300; i++) {
		BMessage message('ordr');
		message.AddInt32("i", i);
		ASSERT_EQ(i % 2 == 0 ? messenger.SendMessage(&message) : looper->PostMessage(&message),
		          B_OK);
	}
	// Without this wait the record could still be growing when it is read.
	ASSERT_EQ(WaitForIdle(looper), B_OK);
	std::vector<int32> values = looper->Values();
	ASSERT_EQ(values.size(), 300u);
	for (int32 i = 0; i < 300; i++)
		EXPECT_EQ(values[i], i);
	EXPECT_TRUE(looper->LockedWhileHandling());
	// The hook runs once per message, and waiting for idle must not add to it.
	EXPECT_EQ(looper->fAfterDispatchCount.load(), 300);
	AppTest::QuitLooper(looper);
}

TEST(LooperTest, LockIsRecursiveAndExcludesOtherThreads)
{
	auto* looper = new RecordingLooper("lock");
	// The constructing thread holds the lock until Run().
	EXPECT_TRUE(looper->IsLocked());
	looper->Run();
	EXPECT_FALSE(looper->IsLocked());

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(nullptr));
	status_t zero = B_OK;
	status_t timed = B_OK;
	bool otherSeesLocked = true;
	// A second thread is needed because the lock is recursive: the holder's own attempts would
	// succeed. A timeout of 0 fails at once with B_WOULD_BLOCK, one of 1000 microseconds with
	// B_TIMED_OUT.
	std::thread other([&] {
		zero = looper->LockWithTimeout(0);
		timed = looper->LockWithTimeout(1000);
		otherSeesLocked = looper->IsLocked();
	});
	other.join();
	EXPECT_EQ(zero, B_WOULD_BLOCK);
	EXPECT_EQ(timed, B_TIMED_OUT);
	EXPECT_FALSE(otherSeesLocked) << "IsLocked asks whether the caller holds it";

	// While we hold the lock the loop cannot dispatch.
	looper->PostMessage('wait');
	EXPECT_EQ(BLooper::Private(looper).WaitForIdle(2000), B_TIMED_OUT);
	looper->Unlock();
	// Two locks need two unlocks; after the first the count is 1 and the loop is still shut out.
	EXPECT_TRUE(looper->IsLocked());
	looper->Unlock();
	EXPECT_EQ(WaitForIdle(looper), B_OK);
	EXPECT_EQ(looper->Codes(), std::vector<uint32>{'wait'});

	status_t locked = B_ERROR;
	std::thread later([&] {
		// Taken on another thread, so this succeeds only if both locks above were really given
		// back.
		BAutolock autolock(looper);
		locked = autolock.IsLocked() ? B_OK : B_ERROR;
	});
	later.join();
	EXPECT_EQ(locked, B_OK);
	EXPECT_EQ(looper->CountLocks(), 0);
	AppTest::QuitLooper(looper);
}

TEST(LooperTest, AFullQueueBlocksOrFailsTheSender)
{
	// Not run yet, so nothing drains the queue of three.
	auto* looper = new RecordingLooper("full", 3);
	BMessenger messenger(looper);
	BMessage message('full');
	for (int32 i = 0; i < 3; i++) {
		message.MakeEmpty();
		message.AddInt32("i", i);
		// A timeout of 0 never waits, so with room for three the fourth send below fails
		// immediately.
		ASSERT_EQ(messenger.SendMessage(&message, static_cast<BHandler*>(nullptr), 0), B_OK);
	}
	EXPECT_EQ(messenger.SendMessage(&message, static_cast<BHandler*>(nullptr), 0), B_WOULD_BLOCK);
	status_t timed = B_OK;
	// This thread has held the looper's lock since construction, so the timed wait is tried from a
	// thread that has not.
	std::thread([&] {
		timed = messenger.SendMessage(&message, static_cast<BHandler*>(nullptr), 1000);
	}).join();
	EXPECT_EQ(timed, B_TIMED_OUT);

	// The thread holding the lock of a looper not yet run could wait for
	// room forever: it is refused at once.
	EXPECT_EQ(messenger.SendMessage(&message), B_WOULD_BLOCK);
	EXPECT_EQ(looper->PostMessage(&message), B_WOULD_BLOCK);

	// A sender without timeout waits until the loop makes room.
	status_t blocked = B_ERROR;
	std::thread sender([&] {
		BMessage last('full');
		last.AddInt32("i", 3);
		blocked = messenger.SendMessage(&last);
	});
	// Whether the sender is already waiting or only comes later, its message lands behind the
	// three queued ones, so the values end 0, 1, 2, 3 either way.
	looper->Run();
	sender.join();
	EXPECT_EQ(blocked, B_OK);
	ASSERT_EQ(WaitForIdle(looper), B_OK);
	EXPECT_EQ(looper->Values(), (std::vector<int32>{0, 1, 2, 3}));
	AppTest::QuitLooper(looper);
}

TEST(LooperTest, QuitFromAnotherThreadDeletesTheLooperAndItsAddressDies)
{
	std::binary_semaphore deleted(0);
	auto* looper = new RecordingLooper("quit", 200, &deleted);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_TRUE(messenger.IsValid());
	// Quit needs the lock and does not give it back: the looper is gone when it returns, so no
	// Unlock follows.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	EXPECT_TRUE(deleted.try_acquire()) << "deleted before Quit returned";

	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('late'), B_BAD_PORT_ID);
	BMessage reply;
	EXPECT_EQ(messenger.SendMessage('late', &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.LockTarget());
	// Starts as a value that is neither null nor a real looper, so the check below proves that
	// Target cleared it.
	BLooper* target = reinterpret_cast<BLooper*>(1);
	EXPECT_EQ(messenger.Target(&target), nullptr);
	EXPECT_EQ(target, nullptr);
	// A dead target must be reported at once, not after the full patience.
	EXPECT_EQ(BLooper::Private::WaitForIdle(messenger, kPatience), B_BAD_PORT_ID);
}

TEST(LooperTest, QuitRequestedDecidesAndQuitFromItsOwnThreadDeletes)
{
	std::binary_semaphore deleted(0);
	class Reluctant : public RecordingLooper
	{
	public:
		using RecordingLooper::RecordingLooper;
		// Called on the looper's thread while the test changes the answer, hence the atomic.
		bool QuitRequested() override { return fAgree; }
		std::atomic<bool> fAgree{false};
	};
	auto* looper = new Reluctant("reluctant", 200, &deleted);
	// The id is kept because the looper cannot be asked for it once it has deleted itself.
	thread_id thread = looper->Run();
	BMessenger messenger(looper);

	BMessage reply;
	// The reply carries the decision: false here, and the looper lives on.
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	bool result = true;
	EXPECT_EQ(reply.FindBool("result", &result), B_OK);
	EXPECT_FALSE(result);
	EXPECT_TRUE(messenger.IsValid());

	looper->fAgree = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	// Deletion happens on the looper's thread at a time of its own choosing, so this waits instead
	// of only trying.
	ASSERT_TRUE(deleted.try_acquire_for(std::chrono::microseconds(kPatience)));
	// The loop's thread deletes the looper, then ends.
	status_t exitValue = B_ERROR;
	EXPECT_EQ(wait_for_thread(thread, &exitValue), B_OK);
	EXPECT_FALSE(messenger.IsValid());
}

TEST(LooperTest, QuittingFromBothSidesAtOnceDeletesOnce)
{
	for (int round = 0; round < 20; round++) {
		// Room for more than one count, so a second deletion would show up as an extra count to
		// acquire.
		std::counting_semaphore<4> deletions(0);
		std::binary_semaphore entered(0);
		std::binary_semaphore proceed(0);
		class Counted : public RecordingLooper
		{
		public:
			explicit Counted(std::counting_semaphore<4>* deletions)
			    : RecordingLooper("both sides"), fDeletions(deletions)
			{
			}
			~Counted() override { fDeletions->release(); }
			std::counting_semaphore<4>* fDeletions;
		};
		auto* looper = new Counted(&deletions);
		// The two semaphores keep the loop inside this handler, with its own Quit already called,
		// until the other thread has been started.
		looper->fReaction = [&](BMessage*) {
			looper->Quit(); // from its own thread: deleted after this message
			entered.release();
			proceed.acquire();
			return true;
		};
		thread_id thread = looper->Run();
		BMessenger messenger(looper);
		ASSERT_EQ(messenger.SendMessage('bye '), B_OK);
		entered.acquire();
		// Another thread quits it too; whichever side is first deletes it.
		std::thread other([&] {
			// Success means this thread holds the lock and Quit may use it. Failure means the
			// looper has already gone, and its pointer must not be touched.
			if (messenger.LockTarget())
				looper->Quit();
		});
		// Must come before the join: the handler holds the looper's lock, and the other thread may
		// be waiting for it.
		proceed.release();
		other.join();
		status_t exitValue;
		wait_for_thread(thread, &exitValue);
		// One deletion can be acquired and a second cannot, so exactly one side deleted the
		// looper.
		EXPECT_TRUE(deletions.try_acquire());
		EXPECT_FALSE(deletions.try_acquire());
		EXPECT_FALSE(messenger.IsValid());
	}
}

TEST(LooperTest, HandlersChainToTheLooperAndDieCleanly)
{
	auto* looper = new RecordingLooper("handlers");
	class Picky : public BHandler
	{
	public:
		Picky() : BHandler("picky") {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'mine')
				fMine++;
			else
				BHandler::MessageReceived(message);
		}
		std::atomic<int32> fMine{0};
	};
	auto* handler = new Picky;
	// Adding and preferring a handler need the looper's lock, which this thread still holds
	// because Run comes later. The looper is its own handler at index 0, so the new one gets index
	// 1.
	looper->AddHandler(handler);
	EXPECT_EQ(handler->Looper(), looper);
	EXPECT_EQ(handler->NextHandler(), looper);
	EXPECT_EQ(looper->CountHandlers(), 2);
	EXPECT_EQ(looper->HandlerAt(1), handler);
	EXPECT_EQ(looper->IndexOf(handler), 1);
	looper->SetPreferredHandler(handler);
	looper->Run();

	BMessenger toHandler(handler);
	// No handler but a looper means whichever handler is preferred when the message is delivered.
	BMessenger toPreferred(nullptr, looper);
	status_t status = B_OK;
	BLooper* other = new BLooper("other");
	// The handler belongs to the first looper, so pairing it with another is an error.
	BMessenger mismatched(handler, other, &status);
	EXPECT_EQ(status, B_MISMATCHED_VALUES);
	other->Quit();
	ASSERT_EQ(toHandler.SendMessage('mine'), B_OK);
	ASSERT_EQ(toHandler.SendMessage('next'), B_OK); // passed on to the looper
	ASSERT_EQ(toPreferred.SendMessage('mine'), B_OK);
	ASSERT_EQ(looper->PostMessage('mine', nullptr), B_OK);
	ASSERT_EQ(looper->PostMessage('self'), B_OK); // the looper itself
	ASSERT_EQ(WaitForIdle(looper), B_OK);
	// One 'mine' by its own messenger, one through the preferred messenger and one posted with a
	// null handler, which also means the preferred one.
	EXPECT_EQ(handler->fMine.load(), 3);
	EXPECT_EQ(looper->Codes(), (std::vector<uint32>{'next', 'self'}));

	// A deleted handler is unreachable; its looper is still there.
	ASSERT_TRUE(looper->Lock());
	// Deleted under the lock, so the loop cannot be dispatching to it. It takes itself off the
	// looper's list and ceases to be the preferred handler.
	delete handler;
	EXPECT_EQ(looper->CountHandlers(), 1);
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	looper->Unlock();
	EXPECT_EQ(toHandler.SendMessage('mine'), B_BAD_HANDLER);
	// Validity is about the looper, not the handler, so this stays true although sending to the
	// handler fails.
	EXPECT_TRUE(toHandler.IsValid());
	// With no preferred handler left, the looper itself receives the message.
	EXPECT_EQ(toPreferred.SendMessage('pref'), B_OK);
	ASSERT_EQ(WaitForIdle(looper), B_OK);
	EXPECT_EQ(looper->Codes().back(), uint32('pref'));

	BHandler stray("stray");
	// A handler attached to no looper cannot be addressed through this one.
	EXPECT_EQ(looper->PostMessage('x', &stray), B_MISMATCHED_VALUES);
	AppTest::QuitLooper(looper);
}

TEST(LooperTest, CurrentMessageCanBeDetached)
{
	auto* looper = new RecordingLooper("detach");
	std::unique_ptr<BMessage> kept;
	looper->fReaction = [&](BMessage* message) {
		EXPECT_EQ(looper->CurrentMessage(), message);
		// Detaching hands ownership to kept, so the loop no longer deletes the message, and there
		// is no current message from then on.
		kept.reset(looper->DetachCurrentMessage());
		EXPECT_EQ(looper->CurrentMessage(), nullptr);
		return true;
	};
	looper->Run();
	BMessage message('keep');
	message.AddString("payload", "still here");
	looper->PostMessage(&message);
	ASSERT_EQ(WaitForIdle(looper), B_OK);
	AppTest::QuitLooper(looper);
	// Checked only after the looper is gone, which shows that the message does not depend on it.
	ASSERT_NE(kept, nullptr);
	EXPECT_EQ(kept->what, uint32('keep'));
	EXPECT_TRUE(kept->WasDelivered());
	EXPECT_TRUE(kept->HasString("payload"));
}

TEST(LooperTest, PulsesAtTheSetRateUntilStopped)
{
	auto* looper = new RecordingLooper("pulse");
	std::counting_semaphore<100> pulses(0);
	looper->fReaction = [&](BMessage* message) {
		if (message->what == B_PULSE)
			pulses.release();
		// Returning false lets the recorder note the message as well.
		return false;
	};
	looper->Run();
	BLooper::Private(looper).SetPulseRate(1000);
	// Three pulses in a row show that the rate repeats and is not a single shot.
	for (int i = 0; i < 3; i++)
		ASSERT_TRUE(pulses.try_acquire_for(std::chrono::microseconds(kPatience)));
	BLooper::Private(looper).SetPulseRate(0);
	EXPECT_EQ(BLooper::Private(looper).PulseRate(), 0);
	AppTest::QuitLooper(looper);
}

TEST(LooperTest, TestsCanDrivePulsesByHand)
{
	// The switch is static and affects all loopers, so it is set before the rate and must be
	// turned off again at the end for the tests that follow.
	BLooper::Private::SetManualPulses(true);
	auto* looper = new RecordingLooper("manual pulse");
	looper->Run();
	BLooper::Private(looper).SetPulseRate(1);
	for (int i = 0; i < 2; i++)
		ASSERT_EQ(BLooper::Private(looper).Pulse(), B_OK);
	ASSERT_EQ(WaitForIdle(looper), B_OK);
	// Only the two pulses given by hand, however fast the rate.
	EXPECT_EQ(looper->Codes(), (std::vector<uint32>{B_PULSE, B_PULSE}));
	BLooper::Private::SetManualPulses(false);
	AppTest::QuitLooper(looper);
}

TEST(LooperTest, FindsTheLooperOfAThread)
{
	auto* looper = new RecordingLooper("finder");
	thread_id thread = looper->Run();
	EXPECT_EQ(looper->Thread(), thread);
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);
	// The test's own thread runs no looper, so the lookup gives null.
	EXPECT_EQ(BLooper::LooperForThread(find_thread(nullptr)), nullptr);
	AppTest::QuitLooper(looper);
}

} // namespace
