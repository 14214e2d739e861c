// The rendezvous between a synchronous sender and its reply.
#include "ReplyChannel.h"

#include "Delivery.h"

namespace Messaging {

bool ReplyChannel::Deliver(std::unique_ptr<BMessage> reply)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fState == State::kWaiting) {
			fReply = std::move(reply);
			fState = State::kReplied;
			fChanged.notify_all();
			return true;
		}
	}
	// The sender has gone: the reply dies here, outside the lock, since its
	// own destruction may answer a channel of its own.
	return false;
}

void ReplyChannel::Abandon(bool dispatched)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fState != State::kWaiting)
		return;
	fState = dispatched ? State::kNoReply : State::kLost;
	fChanged.notify_all();
}

status_t ReplyChannel::Wait(bigtime_t timeout, std::unique_ptr<BMessage>* reply)
{
	std::unique_lock<std::mutex> lock(fLock);
	bool done = WaitFor(fChanged, lock, timeout, [this] { return fState != State::kWaiting; });
	if (!done) {
		fState = State::kSenderGone;
		return B_TIMED_OUT;
	}
	switch (fState) {
	case State::kReplied:
		*reply = std::move(fReply);
		return B_OK;
	case State::kNoReply:
		*reply = std::make_unique<BMessage>(B_NO_REPLY);
		Delivery::State(**reply).isReply = true;
		return B_OK;
	default:
		return B_BAD_PORT_ID;
	}
}

} // namespace Messaging
