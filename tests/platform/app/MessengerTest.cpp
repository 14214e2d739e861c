// BMessenger and replies: synchronous and asynchronous answers, timeouts,
// targets that die, and sends that could only deadlock.
#include <gtest/gtest.h>

#include <semaphore>
#include <thread>

#include "AppTestSupport.h"
#include "Handler.h"

using AppTest::kPatience;
using AppTest::RecordingLooper;
using AppTest::WaitForIdle;

namespace {

// A looper that answers 'ping' with 'pong' carrying the ping's "i" plus one,
// takes 'mute' without answering, and blocks on 'hold' until released.
class Responder : public RecordingLooper
{
public:
	Responder() : RecordingLooper("responder")
	{
		// Hooks React into the recording base class. The lambda holds a plain this, so it must not
		// outlive the looper.
		fReaction = [this](BMessage* message) { return React(message); };
	}

	bool React(BMessage* message)
	{
		switch (message->what) {
		case 'ping': {
			// Stays 0 if the ping carries no "i", so such a ping is answered with 1.
			int32 value = 0;
			message->FindInt32("i", &value);
			BMessage pong('pong');
			pong.AddInt32("i", value + 1);
			fFirstReply = message->SendReply(&pong);
			// Answers a second time on purpose. Both statuses are kept, so a test can see that the
			// second reply was refused.
			fSecondReply = message->SendReply(&pong);
			return true;
		}
		case 'mute':
			return true;
		case 'huh?':
			// Passes the message to the default handling, which tells the sender that it was not
			// understood.
			BLooper::MessageReceived(message);
			return true;
		case 'hold':
			// Reports that the looper is now blocked, then waits. A test that sends 'hold' must
			// release fRelease, or the looper never handles another message.
			fHolding.release();
			fRelease.acquire();
			return true;
		case 'self': {
			BMessage reply;
			// Waits for an answer that this same thread would have to give, so the call must fail
			// instead of blocking.
			fSelfStatus = BMessenger(this).SendMessage('ping', &reply);
			return true;
		}
		case 'talk': {
			// Answers, then waits for the answer to its answer.
			BMessage question('qstn');
			BMessage answer;
			// Blocks until the question is answered, which keeps the looper busy meanwhile.
			fTalkStatus = message->SendReply(&question, &answer);
			fTalkAnswer = answer.what;
			return true;
		}
		default:
			return false;
		}
	}

	std::binary_semaphore fHolding{0};
	std::binary_semaphore fRelease{0};
	// Each status starts with a value that its tests do not expect, so code that never ran cannot
	// pass for a success. The tests read them after WaitForIdle, once the looper has finished
	// writing.
	status_t fFirstReply = B_ERROR;
	status_t fSecondReply = B_ERROR;
	status_t fSelfStatus = B_OK;
	status_t fTalkStatus = B_ERROR;
	uint32 fTalkAnswer = 0;
};

class MessengerTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fResponder = new Responder;
		fResponder->Run();
		fMessenger = BMessenger(fResponder);
	}

	void TearDown() override
	{
		// The messenger is asked first because the raw pointer cannot tell whether the looper
		// still exists.
		if (fMessenger.IsValid())
			AppTest::QuitLooper(fResponder);
	}

	Responder* fResponder = nullptr;
	BMessenger fMessenger;
};

TEST_F(MessengerTest, SynchronousReplyComesBackOnce)
{
	BMessage ping('ping');
	ping.AddInt32("i", 41);
	BMessage reply('old ');
	// A reply replaces the whole content of the message passed in, so this field must be gone
	// afterwards.
	reply.AddString("stale", "gone");
	ASSERT_EQ(fMessenger.SendMessage(&ping, &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('pong'));
	int32 value = 0;
	EXPECT_EQ(reply.FindInt32("i", &value), B_OK);
	EXPECT_EQ(value, 42);
	EXPECT_FALSE(reply.HasString("stale"));
	EXPECT_TRUE(reply.IsReply());
	EXPECT_FALSE(reply.IsSourceWaiting());
	ASSERT_NE(reply.Previous(), nullptr);
	EXPECT_EQ(reply.Previous()->what, uint32('ping'));
	// The sender wakes at the first reply, perhaps before the looper has tried the second, so both
	// statuses are read after it is idle.
	ASSERT_EQ(WaitForIdle(fResponder), B_OK);
	EXPECT_EQ(fResponder->fFirstReply, B_OK);
	EXPECT_EQ(fResponder->fSecondReply, B_DUPLICATE_REPLY);
}

TEST_F(MessengerTest, UnansweredMessagesGetAStandInReply)
{
	BMessage reply;
	ASSERT_EQ(fMessenger.SendMessage('mute', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_NO_REPLY));
	// Nobody in the chain knows 'huh?': the end of the chain says so.
	ASSERT_EQ(fMessenger.SendMessage('huh?', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32(B_MESSAGE_NOT_UNDERSTOOD));
}

TEST_F(MessengerTest, ReplyTimeoutEndsTheWait)
{
	ASSERT_EQ(fMessenger.SendMessage('hold'), B_OK);
	// Once this returns, the looper is stuck in 'hold' and cannot answer the ping in time, however
	// fast the machine is.
	fResponder->fHolding.acquire();
	BMessage ping('ping');
	BMessage reply;
	// Delivery may take as long as it needs; the reply gets 1000 microseconds.
	EXPECT_EQ(fMessenger.SendMessage(&ping, &reply, B_INFINITE_TIMEOUT, 1000), B_TIMED_OUT);
	fResponder->fRelease.release();
	// The late answer finds nobody waiting, and harms nothing.
	ASSERT_EQ(WaitForIdle(fResponder), B_OK);
	EXPECT_EQ(fResponder->fFirstReply, B_BAD_PORT_ID);
}

TEST_F(MessengerTest, AsynchronousRepliesGoToTheNamedHandler)
{
	auto* client = new RecordingLooper("client");
	client->Run();
	BMessage ping('ping');
	ping.AddInt32("i", 1);
	ASSERT_EQ(fMessenger.SendMessage(&ping, client), B_OK);
	// The order matters: when the responder is idle the pong has been sent, and then the client is
	// given time to handle it. Waiting for the client first could find it idle before the pong
	// arrives.
	ASSERT_EQ(WaitForIdle(fResponder), B_OK);
	ASSERT_EQ(WaitForIdle(client), B_OK);
	EXPECT_EQ(client->Codes(), std::vector<uint32>{'pong'});
	// The single value is 1 + 1. The responder's second reply does not arrive.
	EXPECT_EQ(client->Values(), std::vector<int32>{2});
	AppTest::QuitLooper(client);
}

TEST_F(MessengerTest, RepliesCanBeAnsweredInTurn)
{
	BMessage reply;
	ASSERT_EQ(fMessenger.SendMessage('talk', &reply), B_OK);
	EXPECT_EQ(reply.what, uint32('qstn'));
	// The responder is blocked inside its own SendReply until the next line but one answers it.
	EXPECT_TRUE(reply.IsSourceWaiting());
	EXPECT_EQ(reply.SendReply('answ'), B_OK);
	EXPECT_FALSE(reply.IsSourceWaiting());
	ASSERT_EQ(WaitForIdle(fResponder), B_OK);
	EXPECT_EQ(fResponder->fTalkStatus, B_OK);
	EXPECT_EQ(fResponder->fTalkAnswer, uint32('answ'));
}

TEST_F(MessengerTest, WaitingOnOnesOwnLooperIsRefused)
{
	ASSERT_EQ(fMessenger.SendMessage('self'), B_OK);
	ASSERT_EQ(WaitForIdle(fResponder), B_OK);
	EXPECT_EQ(fResponder->fSelfStatus, B_MESSAGE_TO_SELF);

	// Holding the target's lock would keep it from ever answering.
	ASSERT_TRUE(fMessenger.LockTarget());
	BMessage reply;
	EXPECT_EQ(fMessenger.SendMessage('ping', &reply), B_MESSAGE_TO_SELF);
	// The lock must be given back before waiting, as the looper needs it to handle its messages.
	fResponder->Unlock();
	EXPECT_EQ(BLooper::Private(fResponder).WaitForIdle(kPatience), B_OK);
}

TEST(MessengerTargetTest, AWaitingSenderLearnsThatItsTargetWent)
{
	// Never run: the question stays queued until the looper goes.
	auto* looper = new RecordingLooper("doomed");
	BMessenger messenger(looper);
	status_t status = B_OK;
	std::thread sender([&] {
		BMessage reply;
		status = messenger.SendMessage('ping', &reply);
	});
	// The sender may or may not have queued its message by now. Either way it must end with
	// B_BAD_PORT_ID.
	looper->Quit();
	// Joining first makes it valid to read status, which the other thread writes.
	sender.join();
	EXPECT_EQ(status, B_BAD_PORT_ID);
}

TEST(MessengerTargetTest, MessagesFailForDeadOrMissingTargets)
{
	BMessenger empty;
	EXPECT_FALSE(empty.IsValid());
	EXPECT_EQ(empty.SendMessage('none'), B_BAD_PORT_ID);
	status_t status = B_OK;
	BMessenger nothing(static_cast<BHandler*>(nullptr), nullptr, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	// A handler that belongs to no looper exists but cannot receive messages, so it gets a
	// different error from a null one.
	BHandler loose("loose");
	BMessenger toLoose(&loose, nullptr, &status);
	EXPECT_EQ(status, B_MISMATCHED_VALUES);
	EXPECT_FALSE(toLoose.IsValid());

	auto* looper = new RecordingLooper("short-lived");
	auto* handler = new BHandler("handler");
	looper->AddHandler(handler);
	BMessenger toHandler(handler);
	BMessenger toLooper(looper);
	// Both lead to the same looper, but the handler is part of what is compared.
	EXPECT_NE(toHandler, toLooper);
	EXPECT_EQ(toLooper, BMessenger(looper));
	looper->RemoveHandler(handler);
	EXPECT_EQ(toHandler.SendMessage('gone'), B_BAD_HANDLER);
	looper->AddHandler(handler);
	// The messenger made before the removal works again once its handler is back in the looper.
	EXPECT_EQ(toHandler.SendMessage('back'), B_OK);
	looper->Quit();
	EXPECT_EQ(toHandler.SendMessage('gone'), B_BAD_PORT_ID);
	// The handler is still the test's to delete after the looper has quit.
	delete handler;
}

} // namespace
