// BLooper: a thread with a message queue that hands each message to a
// handler, under the looper's lock.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include "Handler.h"
#include "OS.h"

class BMessage;
class BMessenger;
class BWindow;

namespace Messaging {
class Port;
}

// Room for this many queued messages; a sender waits (or times out) while
// the queue is full.
#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

// A message loop. Run() starts its thread, named after the looper; until
// then the constructing thread holds its lock. The loop takes all queued
// messages at once and dispatches them one by one, locking the looper around
// each DispatchMessage and AfterDispatch. Posting and sending copy the
// message; the looper owns the copy while it is queued and dispatched.
//
// Quit() from the looper's own thread ends the loop after the current
// message and then deletes the looper. From any other thread it locks the
// looper, ends the loop, waits for the thread and deletes the looper. Delete
// a looper only through Quit(). Messages still queued then die: synchronous
// senders get B_BAD_PORT_ID.
//
// Owns its port and thread; borrows its handlers (it does not delete them).
class BLooper : public BHandler
{
public:
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
	                 int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	// Post to this looper itself (no handler given), to handler (which must
	// belong here, else B_MISMATCHED_VALUES) or, with handler null, to the
	// preferred handler. Waits for room while the queue is full, except
	// where room could never come (on the looper's own thread, or holding
	// the lock of a looper not yet run): B_WOULD_BLOCK.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

	// Hands message to handler. The base handles B_QUIT_REQUESTED addressed
	// to the looper (QuitRequested, then Quit) and passes the rest to
	// handler->MessageReceived. Called by the loop with the looper locked.
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;

	// The message being dispatched; nullptr outside a dispatch.
	BMessage* CurrentMessage() const { return fCurrentMessage; }
	// Takes the current message out of the loop's hands. Caller owns the
	// result.
	BMessage* DetachCurrentMessage();
	// True when more messages wait, queued or already taken by the loop but
	// not yet dispatched (ask from the looper's thread, e.g. in
	// AfterDispatch, to put off work until a burst has been handled).
	bool IsMessageWaiting() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	BHandler* PreferredHandler() const { return fPreferred; }
	void SetPreferredHandler(BHandler* handler);

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	// A recursive lock: the holder may lock again and unlocks as often.
	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;
	int32 CountLockRequests() const;
	sem_id Sem() const { return -1; }

	thread_id Thread() const { return fThread.load(); }
	static BLooper* LooperForThread(thread_id thread);

	// Platform-internal access for other kits and tests; see LooperPrivate.h.
	class Private;

protected:
	// Runs after every DispatchMessage of the loop, still locked: where a
	// window presents what its views drew.
	virtual void AfterDispatch();

private:
	friend class Private;
	friend class BApplication;

	static status_t LoopThread(void* data);
	void Loop();
	void DispatchOne(std::unique_ptr<BMessage> message);
	void DispatchPulse();
	BHandler* ResolveTarget(const BMessage& message) const;
	void UnlockFully();
	void Retire();

	std::shared_ptr<Messaging::Port> fPort;
	std::unique_ptr<std::deque<std::unique_ptr<BMessage>>> fBatch; // loop thread only
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred = nullptr;
	BMessage* fCurrentMessage = nullptr;
	bool fCurrentDetached = false;
	int32 fPriority;
	std::atomic<thread_id> fThread{-1};
	std::atomic<bool> fQuitting{false};
	std::atomic<bool> fRunning{false};
	std::atomic<bool> fDeleteWhenLoopEnds{false}; // set by Quit() on the own thread
};
