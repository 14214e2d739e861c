// BMessenger: addressing a handler by token, sending and locking the target.
#include "Messenger.h"

#include <strings.h>

#include "ApplicationPrivate.h"
#include "Delivery.h"
#include "Looper.h"
#include "Port.h"

using Messaging::Address;
using Messaging::Delivery;
using Messaging::TokenRegistry;

// A messenger keeps two integer tokens, one for a looper and one for a handler, and no pointers.
// Looking up or locking the target therefore goes through the default TokenRegistry at the time of
// the call, so a messenger may outlive what it addresses. Locking goes on from the registry to the
// looper's port, while sending hands a copy of the message to Delivery. Two null tokens mean no
// target, and the other constructors start from that state.
BMessenger::BMessenger() : fLooperToken(Messaging::kNullToken), fHandlerToken(Messaging::kNullToken)
{
}

// Reaches only the running application: the signature is compared with be_app's, ignoring case. On
// any mismatch the tokens stay null and result receives B_BAD_VALUE.
BMessenger::BMessenger(const char* signature, int32 /*team*/, status_t* result) : BMessenger()
{
	status_t status = B_BAD_VALUE;
	if (signature != nullptr && be_app != nullptr &&
	    strcasecmp(signature, BApplication::Private(be_app).Signature()) == 0) {
		*this = BMessenger(be_app);
		status = B_OK;
	}
	if (result != nullptr)
		*result = status;
}

// When both pointers are given, the handler sets the target and the looper is only a cross-check.
// A handler without a looper, or in another one, leaves the tokens null.
BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
    : BMessenger()
{
	status_t status = B_OK;
	TokenRegistry& registry = TokenRegistry::Default();
	if (handler != nullptr) {
		int32 handlerToken = Delivery::TokenOf(handler);
		int32 looperToken = registry.LooperOf(handlerToken);
		if (looperToken == Messaging::kNullToken ||
		    (looper != nullptr && Delivery::TokenOf(looper) != looperToken)) {
			status = B_MISMATCHED_VALUES;
		} else {
			fLooperToken = looperToken;
			fHandlerToken = handlerToken;
		}
	} else if (looper != nullptr) {
		fLooperToken = Delivery::TokenOf(looper);
		// Stores the preferred marker instead of a handler's token, so no particular handler is
		// fixed here.
		fHandlerToken = Messaging::kPreferredToken;
	} else {
		status = B_BAD_VALUE;
	}
	if (result != nullptr)
		*result = status;
}

// Only the looper's address is resolved; fHandlerToken plays no part in the answer.
bool BMessenger::IsValid() const
{
	std::shared_ptr<Messaging::Port> port;
	Address looper{fLooperToken, Messaging::kPreferredToken};
	return TokenRegistry::Default().Resolve(looper, &port) == B_OK;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	TokenRegistry& registry = TokenRegistry::Default();
	BLooper* target = registry.Looper(fLooperToken);
	// Filled in before the early return, so a caller who gets nullptr for a preferred target can
	// still learn the looper.
	if (looper != nullptr)
		*looper = target;
	if (target == nullptr || fHandlerToken == Messaging::kPreferredToken)
		return nullptr;
	return registry.HandlerIn(fHandlerToken, fLooperToken);
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

// On B_OK the caller holds the looper's lock and has to release it; on any other status it holds
// nothing.
status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	std::shared_ptr<Messaging::Port> port;
	Address looper{fLooperToken, Messaging::kPreferredToken};
	status_t status = TokenRegistry::Default().Resolve(looper, &port);
	if (status != B_OK)
		return status;
	// The port keeps the lock alive even if the looper goes while we wait;
	// a looper that went while we waited has closed its port.
	status = port->LooperLock().LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	// Must be checked after the lock is taken, as the port may close during the wait. The lock is
	// given back before the error is returned.
	if (port->IsClosed()) {
		port->LooperLock().Unlock();
		return B_BAD_PORT_ID;
	}
	return B_OK;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	BMessenger replyMessenger;
	if (replyTo != nullptr)
		replyMessenger = BMessenger(replyTo);
	return SendMessage(message, replyMessenger, timeout);
}

// The reply address is written into the copy, so the caller's message stays unchanged and remains
// the caller's.
status_t BMessenger::SendMessage(BMessage* message, BMessenger replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	auto copy = std::make_unique<BMessage>(*message);
	Delivery::State(*copy).replyTo = Delivery::AddressOf(replyTo);
	return Delivery::Send(Delivery::AddressOf(*this), std::move(copy), timeout);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
                                 bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	return Delivery::SendAndWait(Delivery::AddressOf(*this), std::make_unique<BMessage>(*message),
	                             reply, deliveryTimeout, replyTimeout);
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fLooperToken == other.fLooperToken && fHandlerToken == other.fHandlerToken;
}

// Orders by looper first and by handler only on a tie, so (3, 9) comes before (4, 1). This agrees
// with operator==, as sorted containers need.
bool BMessenger::operator<(const BMessenger& other) const
{
	if (fLooperToken != other.fLooperToken)
		return fLooperToken < other.fLooperToken;
	return fHandlerToken < other.fHandlerToken;
}
