// Message transport: queueing at an address, synchronous waits and replies.
#include "Delivery.h"

#include "Application.h"
#include "Port.h"
#include "ReplyChannel.h"

namespace Messaging {

// Tells the channel of a sender still waiting that no reply will come from this message. The
// channel is dropped either way, so a second call does nothing.
void Delivery::Abandon(BMessage& message)
{
	DeliveryState& state = message.fData->delivery;
	if (state.channel != nullptr && !state.replied)
		state.channel->Abandon(state.dispatched);
	state.channel.reset();
}

status_t Delivery::UnflattenNested(BMessage& message, const uint8* bytes, size_t size, int32 depth)
{
	status_t status = message.UnflattenBytes(bytes, size, depth);
	// The nested message must account for every byte: if 100 bytes were given and the result
	// flattens to 96, it is emptied and refused.
	if (status == B_OK && static_cast<size_t>(message.FlattenedSize()) != size) {
		message.what = 0;
		message.MakeEmpty();
		status = B_BAD_DATA;
	}
	return status;
}

void Delivery::TakeAll(BMessage& into, BMessage& from)
{
	// Must come before the swap, which hands the old data of the target message, with any sender
	// waiting on it, to the other message. The delivery state moves along with the fields.
	Abandon(into);
	into.what = from.what;
	into.fData.swap(from.fData);
}

Address Delivery::AddressOf(const BMessenger& messenger)
{
	return Address{messenger.fLooperToken, messenger.fHandlerToken};
}

BMessenger Delivery::MessengerFor(Address address)
{
	BMessenger messenger;
	messenger.fLooperToken = address.looper;
	messenger.fHandlerToken = address.handler;
	return messenger;
}

// Takes ownership in every case: when the address does not resolve, the message is destroyed on
// return. The shared pointer keeps the port alive during the push.
status_t Delivery::Send(Address target, std::unique_ptr<BMessage> message, bigtime_t timeout)
{
	std::shared_ptr<Port> port;
	status_t status = TokenRegistry::Default().Resolve(target, &port);
	if (status != B_OK)
		return status;
	DeliveryState& state = State(*message);
	state.target = target;
	state.delivered = true;
	return port->Push(std::move(message), timeout);
}

status_t Delivery::SendAndWait(Address target, std::unique_ptr<BMessage> message, BMessage* reply,
                               bigtime_t deliveryTimeout, bigtime_t replyTimeout)
{
	std::shared_ptr<Port> port;
	status_t status = TokenRegistry::Default().Resolve(target, &port);
	if (status != B_OK)
		return status;
	thread_id self = find_thread(nullptr);
	// The thread that runs the target's loop, or holds its lock, would block the very loop it is
	// waiting for.
	if (port->OwnerThread() == self || port->LooperLock().LockingThread() == self)
		return B_MESSAGE_TO_SELF;

	auto channel = std::make_shared<ReplyChannel>();
	DeliveryState& state = State(*message);
	state.target = target;
	state.delivered = true;
	// Set before the push, since the message belongs to the port afterwards and the state
	// reference must no longer be used. Both sides share the channel, so it outlives a sender that
	// stops waiting.
	state.channel = channel;
	status = port->Push(std::move(message), deliveryTimeout);
	if (status != B_OK)
		return status;
	std::unique_ptr<BMessage> answer;
	status = channel->Wait(replyTimeout, &answer);
	if (status == B_OK)
		TakeAll(*reply, *answer);
	return status;
}

status_t Delivery::Reply(BMessage& original, const BMessage& reply, Address replyTo,
                         BMessage* replyToReply, bigtime_t sendTimeout, bigtime_t replyTimeout)
{
	DeliveryState& state = State(original);
	if (state.replied)
		return B_DUPLICATE_REPLY;
	if (!state.delivered)
		return B_BAD_VALUE;

	auto answer = std::make_unique<BMessage>(reply);
	DeliveryState& answerState = State(*answer);
	answerState.isReply = true;
	answerState.previous = std::make_unique<BMessage>(original);
	answerState.replyTo = replyTo;

	if (state.channel != nullptr) {
		std::shared_ptr<ReplyChannel> channel = std::move(state.channel);
		// Marked before delivery, so on this route a failed hand-over also counts as the one
		// reply, and a later attempt gets B_DUPLICATE_REPLY.
		state.replied = true;
		if (replyToReply == nullptr)
			return channel->Deliver(std::move(answer)) ? B_OK : B_BAD_PORT_ID;
		// The waiting sender answers through a channel of the reply's own.
		auto second = std::make_shared<ReplyChannel>();
		answerState.channel = second;
		// Lets the receiver of this answer call Reply on it: the check for undelivered messages
		// passes, and the channel set above brings the result back to the wait below.
		answerState.delivered = true;
		if (!channel->Deliver(std::move(answer)))
			return B_BAD_PORT_ID;
		std::unique_ptr<BMessage> result;
		status_t status = second->Wait(replyTimeout, &result);
		if (status == B_OK)
			TakeAll(*replyToReply, *result);
		return status;
	}

	// Without a return address the answer goes to the application.
	Address target = state.replyTo.IsSet() ? state.replyTo : AddressOf(be_app_messenger);
	if (!target.IsSet())
		return B_BAD_PORT_ID;
	status_t status = replyToReply == nullptr ? Send(target, std::move(answer), sendTimeout)
	                                          : SendAndWait(target, std::move(answer), replyToReply,
	                                                        sendTimeout, replyTimeout);
	// A reply that could not be handed over may be tried again.
	if (status == B_OK)
		state.replied = true;
	return status;
}

} // namespace Messaging
