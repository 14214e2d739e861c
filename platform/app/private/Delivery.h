// Sending messages to addresses, waiting for replies and reaching the
// private state of messages and messengers: the app kit's one place for
// message transport.
#pragma once

#include <memory>

#include "Handler.h"
#include "MessagePrivate.h"
#include "Messenger.h"

namespace Messaging {

// Static helpers only; each call runs on the caller's thread.
class Delivery
{
public:
	static DeliveryState& State(BMessage& message) { return message.fData->delivery; }
	static const DeliveryState& State(const BMessage& message) { return message.fData->delivery; }
	static MessageData& Data(BMessage& message) { return *message.fData; }
	static int32 Depth(const BMessage& message) { return message.fData->depth; }
	// Gives a waiting sender its answer if the message dies unanswered.
	static void Abandon(BMessage& message);
	// Reads a message nested in another, depth levels down; its bytes must
	// be exactly one flattened message.
	static status_t UnflattenNested(BMessage& message, const uint8* bytes, size_t size,
	                                int32 depth);
	// Moves everything, delivery state included, from one message to another.
	static void TakeAll(BMessage& into, BMessage& from);

	static int32 TokenOf(const BHandler* handler) { return handler->fToken; }
	// Marks a message as dropped at where (screen coordinates), the pointer
	// holding the dragged image at offset: for the interface kit's drops.
	static void SetDropped(BMessage& message, BPoint where, BPoint offset)
	{
		DeliveryState& state = State(message);
		state.dropped = true;
		state.dropPoint = where;
		state.dropOffset = offset;
	}
	static Address AddressOf(const BMessenger& messenger);
	static BMessenger MessengerFor(Address address);

	// Queues message at the target's looper. B_BAD_PORT_ID: the looper has
	// gone; B_BAD_HANDLER: the handler has; B_WOULD_BLOCK / B_TIMED_OUT: the
	// queue stayed full. Takes ownership of message.
	static status_t Send(Address target, std::unique_ptr<BMessage> message, bigtime_t timeout);
	// Sends and waits for the answer, which is moved into reply. Refuses with
	// B_MESSAGE_TO_SELF where waiting could never end: the target looper runs
	// on, or is locked by, the calling thread. Takes ownership of message.
	static status_t SendAndWait(Address target, std::unique_ptr<BMessage> message, BMessage* reply,
	                            bigtime_t deliveryTimeout, bigtime_t replyTimeout);
	// Answers original with a copy of reply (see BMessage::SendReply).
	static status_t Reply(BMessage& original, const BMessage& reply, Address replyTo,
	                      BMessage* replyToReply, bigtime_t sendTimeout, bigtime_t replyTimeout);
};

} // namespace Messaging
