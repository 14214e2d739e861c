// BInvoker: sends a copy of a model message to a target addressed by a
// messenger.
#include "Invoker.h"

#include "Handler.h"
#include "Looper.h"
#include "Message.h"
#include "OS.h"

// Keeps an owned model message and a target, and sends a stamped copy of the model to that target
// when invoked. The target is stored as a messenger, except for a handler that has no looper yet:
// that one is kept as a plain pointer, and ResolvedTarget turns it into a messenger once the
// handler is attached. Such a handler must stay alive while it is pending, because later calls
// dereference it.
BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
    : fMessage(message)
{
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target) : fMessage(message)
{
	SetTarget(target);
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the same message again must not reach the delete, which would leave fMessage
	// pointing at freed memory.
	if (message == fMessage)
		return B_OK;
	delete fMessage;
	fMessage = message;
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	fPendingHandler = nullptr;
	fMessenger = BMessenger();
	fHasTarget = handler != nullptr || looper != nullptr;
	if (!fHasTarget)
		return B_OK;
	if (handler != nullptr && handler->Looper() == nullptr && looper == nullptr) {
		// Menus and controls are often given a target before it is attached.
		fPendingHandler = handler;
		// The error only says that no messenger can be made yet: the handler is remembered and
		// HasTarget() is already true.
		return B_BAD_VALUE;
	}
	status_t result = B_OK;
	fMessenger = BMessenger(handler, looper, &result);
	return result;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fPendingHandler = nullptr;
	fMessenger = messenger;
	fHasTarget = messenger.IsValid();
	return B_OK;
}

BMessenger BInvoker::ResolvedTarget() const
{
	if (fPendingHandler != nullptr && fPendingHandler->Looper() != nullptr)
		return BMessenger(fPendingHandler, fPendingHandler->Looper());
	return fMessenger;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	BLooper* dummy = nullptr;
	// A messenger cannot name a handler without a looper, so the pending pointer itself is
	// returned, with a null looper.
	if (fPendingHandler != nullptr && fPendingHandler->Looper() == nullptr) {
		if (looper != nullptr)
			*looper = nullptr;
		return const_cast<BHandler*>(fPendingHandler);
	}
	return ResolvedTarget().Target(looper != nullptr ? looper : &dummy);
}

BMessenger BInvoker::Messenger() const
{
	return ResolvedTarget();
}

bool BInvoker::HasTarget() const
{
	return fHasTarget;
}

status_t BInvoker::SetHandlerForReply(BHandler* handler)
{
	fReplyTo = handler;
	return B_OK;
}

status_t BInvoker::Invoke(BMessage* message)
{
	return InvokeNotify(message, 'cinv');
}

status_t BInvoker::InvokeNotify(BMessage* message, uint32 kind)
{
	BMessage* model = message != nullptr ? message : fMessage;
	if (model == nullptr)
		return B_BAD_VALUE;
	// The fields below go into a copy, so the model does not gather another "when" and "source" on
	// each call.
	BMessage copy(*model);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", fSource);
	if (kind != 'cinv')
		copy.AddInt32("be:kind", int32(kind));
	BMessenger target = ResolvedTarget();
	// This also catches a pending handler that is still unattached, since fMessenger was left
	// empty for it.
	if (!target.IsValid())
		return B_BAD_PORT_ID;
	return target.SendMessage(&copy, fReplyTo, fTimeout);
}

status_t BInvoker::SetTimeout(bigtime_t timeout)
{
	fTimeout = timeout;
	return B_OK;
}
