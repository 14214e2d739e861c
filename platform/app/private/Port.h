// A looper's message port: its bounded queue, its lock, its pulse timer and
// its idle state, kept apart from the looper so that senders holding a
// reference never touch a looper that has gone.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "Locker.h"
#include "Message.h"

namespace Messaging {

using MessageBatch = std::deque<std::unique_ptr<BMessage>>;

// Shared (std::shared_ptr) by the looper, the token registry and every
// sender in the middle of a send. Senders push from any thread; only the
// looper's thread takes. Once closed, pushes fail with B_BAD_PORT_ID.
class Port
{
public:
	explicit Port(int32 capacity);
	~Port();

	int32 Capacity() const { return fCapacity; }

	// Queues message. When the queue is full: timeout 0 gives B_WOULD_BLOCK,
	// a finite timeout waits and gives B_TIMED_OUT, B_INFINITE_TIMEOUT waits
	// for room. Where room could never come the sender gets B_WOULD_BLOCK
	// at once: on the looper's own thread, and on the thread that holds the
	// lock of a looper that has not been run. Takes ownership of message,
	// and destroys it on failure.
	status_t Push(std::unique_ptr<BMessage> message, bigtime_t timeout);
	// Queues ahead of everything, beyond the capacity: the launch messages
	// of an application.
	void PushFront(std::unique_ptr<BMessage> message);

	// The loop side. Waits until there are messages, a wake-up or the next
	// pulse, then moves every queued message into batch. Returns true when a
	// pulse is due.
	bool Take(MessageBatch* batch);
	// Makes the current or next Take return (to see a quit request).
	void Wake();
	// The loop side, while its thread waits inside a handler: moves the
	// queued messages that matches accepts into the result, in order, and
	// leaves the others queued in theirs.
	MessageBatch TakeMatching(const std::function<bool(const BMessage&)>& matches);

	// Pulse period in microseconds; 0 stops the pulse.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;
	// Process-wide: with manual pulses no timer fires, and tests deliver
	// each pulse themselves (BLooper::Private::Pulse).
	static void SetManualPulses(bool manual);
	// How many messages all ports have queued so far.
	static uint64 MessagesQueued();

	// Waits until the queue is empty and the loop is between messages.
	// B_OK, B_TIMED_OUT, or B_BAD_PORT_ID once the port has closed.
	status_t WaitForIdle(bigtime_t timeout);

	// Refuses further messages and wakes every waiting sender. Returns what
	// was still queued, for the caller to destroy outside the port's lock.
	MessageBatch Close();
	bool IsClosed() const;
	int32 CountQueued() const;

	// True for the first caller only: whoever gets it deletes the looper.
	bool ClaimDeletion() { return !fDeletionClaimed.exchange(true); }

	void SetOwnerThread(thread_id thread);
	thread_id OwnerThread() const;

	// The looper's own lock. It outlives the looper with the port, so that a
	// messenger that locks a looper which is being deleted sees IsClosed().
	BLocker& LooperLock() { return fLooperLock; }

private:
	using Clock = std::chrono::steady_clock;

	bool TimerActive() const;
	bool PulseDue(Clock::time_point now) const;

	const int32 fCapacity;
	mutable std::mutex fLock;
	std::condition_variable fNotEmpty;
	std::condition_variable fNotFull;
	std::condition_variable fIdle;
	MessageBatch fQueue;
	bool fClosed = false;
	bool fWakeRequested = false;
	bool fBusy = false; // the loop is handling what it took last
	thread_id fOwner = -1;
	bigtime_t fPulseRate = 0;
	Clock::time_point fNextPulse;
	BLocker fLooperLock;
	std::atomic<bool> fDeletionClaimed{false};
};

} // namespace Messaging
