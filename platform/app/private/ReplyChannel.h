// The one-shot rendezvous through which a synchronous sender receives the
// reply to the message it sent.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "OS.h"

class BMessage;

namespace Messaging {

// Shared by the waiting sender and the message it sent; whichever side goes
// first leaves its mark, so neither waits for the other forever. Any thread.
class ReplyChannel
{
public:
	// The replier hands over the reply. False when the sender stopped
	// waiting; the reply is then dropped. Takes ownership of reply.
	bool Deliver(std::unique_ptr<BMessage> reply);
	// The message was destroyed without a reply: after its handler had it
	// (the sender gets a B_NO_REPLY message) or before (the sender gets
	// B_BAD_PORT_ID, its target having gone).
	void Abandon(bool dispatched);
	// Waits for the outcome: B_OK with *reply set, B_TIMED_OUT (after which
	// a reply is dropped) or B_BAD_PORT_ID.
	status_t Wait(bigtime_t timeout, std::unique_ptr<BMessage>* reply);

private:
	enum class State
	{
		kWaiting,
		kReplied,
		kNoReply,
		kLost,
		kSenderGone
	};

	std::mutex fLock;
	std::condition_variable fChanged;
	State fState = State::kWaiting;
	std::unique_ptr<BMessage> fReply;
};

// Waits on condition until predicate holds or the relative timeout (in
// microseconds, B_INFINITE_TIMEOUT for none) ends; false on timeout.
template <typename Predicate>
bool WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
             bigtime_t timeout, Predicate predicate)
{
	// Beyond a year is as good as forever, and keeps the clock arithmetic
	// from overflowing.
	if (timeout >= bigtime_t(365) * 24 * 3600 * 1000000) {
		condition.wait(lock, predicate);
		return true;
	}
	return condition.wait_for(lock, std::chrono::microseconds(timeout < 0 ? 0 : timeout),
	                          predicate);
}

} // namespace Messaging
