// BMessage's delivery state and replies.
#include "Message.h"

#include "Delivery.h"
#include "Handler.h"
#include "Messenger.h"

using Messaging::Delivery;

bool BMessage::WasDelivered() const
{
	return Delivery::State(*this).delivered;
}

bool BMessage::IsSourceWaiting() const
{
	const Messaging::DeliveryState& state = Delivery::State(*this);
	return state.channel != nullptr && !state.replied;
}

bool BMessage::IsSourceRemote() const
{
	return false;
}

bool BMessage::IsReply() const
{
	return Delivery::State(*this).isReply;
}

BMessenger BMessage::ReturnAddress() const
{
	return Delivery::MessengerFor(Delivery::State(*this).replyTo);
}

const BMessage* BMessage::Previous() const
{
	return Delivery::State(*this).previous.get();
}

bool BMessage::WasDropped() const
{
	return Delivery::State(*this).dropped;
}

BPoint BMessage::DropPoint(BPoint* offset) const
{
	const Messaging::DeliveryState& state = Delivery::State(*this);
	if (offset != nullptr)
		*offset = state.dropOffset;
	return state.dropPoint;
}

status_t BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}

status_t BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	BMessenger replyMessenger;
	if (replyTo != nullptr)
		replyMessenger = BMessenger(replyTo);
	return SendReply(reply, replyMessenger, timeout);
}

status_t BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	if (reply == nullptr)
		return B_BAD_VALUE;
	return Delivery::Reply(*this, *reply, Delivery::AddressOf(replyTo), nullptr, timeout, 0);
}

status_t BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}

status_t BMessage::SendReply(BMessage* reply, BMessage* replyToReply, bigtime_t sendTimeout,
                             bigtime_t replyTimeout)
{
	if (reply == nullptr || replyToReply == nullptr)
		return B_BAD_VALUE;
	return Delivery::Reply(*this, *reply, Messaging::Address(), replyToReply, sendTimeout,
	                       replyTimeout);
}
