// BMessenger: the address of a handler in a looper, through which messages
// are sent to it from any thread.
#pragma once

#include "OS.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

namespace Messaging {
class Delivery;
}

// Holds tokens, never pointers: when the target looper or handler has gone,
// sending fails with B_BAD_PORT_ID or B_BAD_HANDLER and nothing freed is
// touched. A synchronous send waits at most for its timeouts, and fails with
// B_BAD_PORT_ID when the target goes before answering; asking the calling
// thread's own looper for a reply fails with B_MESSAGE_TO_SELF instead of
// waiting forever (also when the caller holds the target's lock). A full
// queue is waited on as BLooper::PostMessage describes. Sending copies the
// message; the caller keeps it. A plain value: copy it freely, use it from
// any thread.
class BMessenger
{
public:
	BMessenger();
	// Targets the application of this process when signature is its own;
	// other applications are not reachable (B_BAD_VALUE). team is ignored.
	BMessenger(const char* signature, int32 team = -1, status_t* result = nullptr);
	// Targets handler in its looper, or looper's preferred handler when
	// handler is null. B_MISMATCHED_VALUES when the handler belongs to no
	// looper or to another one than looper; B_BAD_VALUE when both are null.
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
	           status_t* result = nullptr);
	BMessenger(const BMessenger& other) = default;
	BMessenger& operator=(const BMessenger& other) = default;
	~BMessenger() = default;

	// True while the target looper exists (the handler may have gone).
	bool IsValid() const;
	bool IsTargetLocal() const { return true; }
	// The target handler (nullptr for the preferred handler) and its
	// looper, both nullptr when gone. The pointers are only as safe as the
	// caller's knowledge that the target lives.
	BHandler* Target(BLooper** looper) const;
	// Locks the target looper if it still exists.
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
	                     bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Synchronous: waits for the reply, which replaces reply's contents.
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
	                     bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
	                     bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }
	bool operator<(const BMessenger& other) const;

private:
	friend class Messaging::Delivery;

	int32 fLooperToken;
	int32 fHandlerToken;
};
