// BInvoker: a message and the target it is sent to, shared by controls and
// menu items.
#pragma once

#include "Messenger.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

// Holds a model message and an address. Invoke sends a copy of the message,
// with "when" (system time) and "source" (a pointer to the invoker) added, to
// the target. Any thread may invoke; the invoker's owner sets it up. Owns its
// message; holds the target as a messenger, never as a pointer.
class BInvoker
{
public:
	BInvoker();
	// Takes ownership of message.
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();

	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership of message (nullptr: no message, Invoke sends nothing).
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	uint32 Command() const;

	// Targets handler in its looper, or looper itself (its preferred handler).
	// B_BAD_VALUE when handler belongs to no looper yet: such a target is kept
	// as a pointer and resolved on each Invoke, when it may have been attached.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return true; }
	// The target handler and looper, as far as they still exist.
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const;
	// True once a target was set (SetTarget with something real).
	bool HasTarget() const;

	status_t SetHandlerForReply(BHandler* handler);
	BHandler* HandlerForReply() const { return fReplyTo; }

	// Sends message (Message() when nullptr) to the target. B_BAD_VALUE when
	// there is no message; B_BAD_PORT_ID when the target has gone.
	virtual status_t Invoke(BMessage* message = nullptr);
	// Like Invoke, but with "be:kind" = kind added (B_CONTROL_MODIFIED...).
	status_t InvokeNotify(BMessage* message, uint32 kind = 'cinv');

	status_t SetTimeout(bigtime_t timeout);
	bigtime_t Timeout() const { return fTimeout; }

protected:
	// The messenger that Invoke would use now (resolves a pending pointer).
	BMessenger ResolvedTarget() const;
	// What "source" names in sent messages: the control or item itself, set
	// by subclasses whose object address differs from the invoker part.
	void SetSource(const void* source) { fSource = source; }

private:
	BMessage* fMessage = nullptr;
	BMessenger fMessenger;
	const BHandler* fPendingHandler = nullptr; // a handler not yet in a looper
	bool fHasTarget = false;
	BHandler* fReplyTo = nullptr;
	bigtime_t fTimeout = B_INFINITE_TIMEOUT;
	const void* fSource = this;
};
