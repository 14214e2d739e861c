// The looper's message port: bounded queue, pulse timer and idle state.
#include "Port.h"

#include <atomic>

#include "ReplyChannel.h"

namespace Messaging {

namespace {
std::atomic<bool> sManualPulses{false};
// Every message queued in any port, so a test can tell a quiet moment from
// one in which a message passed between two loopers it had looked at.
std::atomic<uint64> sMessagesQueued{0};
} // namespace

Port::Port(int32 capacity) : fCapacity(capacity > 0 ? capacity : 1), fLooperLock("looper") {}

Port::~Port() = default;

status_t Port::Push(std::unique_ptr<BMessage> message, bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fClosed)
		return B_BAD_PORT_ID;
	if (static_cast<int32>(fQueue.size()) >= fCapacity) {
		// Room could never come for the looper's own thread, nor for the
		// thread that holds the lock of a looper not yet run (only it
		// could run it).
		thread_id self = find_thread(nullptr);
		if (timeout <= 0 || fOwner == self || (fOwner < 0 && fLooperLock.LockingThread() == self))
			return B_WOULD_BLOCK;
		bool room = WaitFor(fNotFull, lock, timeout, [this] {
			return fClosed || static_cast<int32>(fQueue.size()) < fCapacity;
		});
		if (!room)
			return B_TIMED_OUT;
		if (fClosed)
			return B_BAD_PORT_ID;
	}
	fQueue.push_back(std::move(message));
	sMessagesQueued++;
	fNotEmpty.notify_one();
	return B_OK;
}

void Port::PushFront(std::unique_ptr<BMessage> message)
{
	std::lock_guard<std::mutex> lock(fLock);
	if (fClosed)
		return;
	fQueue.push_front(std::move(message));
	sMessagesQueued++;
	fNotEmpty.notify_one();
}

uint64 Port::MessagesQueued()
{
	return sMessagesQueued;
}

void Port::SetManualPulses(bool manual)
{
	sManualPulses = manual;
}

bool Port::TimerActive() const
{
	return fPulseRate > 0 && !sManualPulses;
}

bool Port::PulseDue(Clock::time_point now) const
{
	return TimerActive() && now >= fNextPulse;
}

bool Port::Take(MessageBatch* batch)
{
	std::unique_lock<std::mutex> lock(fLock);
	fBusy = false;
	for (;;) {
		Clock::time_point now = Clock::now();
		bool pulse = PulseDue(now);
		if (pulse) {
			fNextPulse += std::chrono::microseconds(fPulseRate);
			// A loop that fell behind pulses once, not in a burst.
			if (fNextPulse <= now)
				fNextPulse = now + std::chrono::microseconds(fPulseRate);
		}
		if (pulse || !fQueue.empty() || fWakeRequested || fClosed) {
			fWakeRequested = false;
			while (!fQueue.empty()) {
				batch->push_back(std::move(fQueue.front()));
				fQueue.pop_front();
			}
			fBusy = pulse || !batch->empty();
			fNotFull.notify_all();
			return pulse;
		}
		fIdle.notify_all();
		if (TimerActive())
			fNotEmpty.wait_until(lock, fNextPulse);
		else
			fNotEmpty.wait(lock);
	}
}

void Port::Wake()
{
	std::lock_guard<std::mutex> lock(fLock);
	fWakeRequested = true;
	fNotEmpty.notify_one();
}

void Port::SetPulseRate(bigtime_t rate)
{
	std::lock_guard<std::mutex> lock(fLock);
	fPulseRate = rate > 0 ? rate : 0;
	fNextPulse = Clock::now() + std::chrono::microseconds(fPulseRate);
	fNotEmpty.notify_one();
}

bigtime_t Port::PulseRate() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fPulseRate;
}

MessageBatch Port::TakeMatching(const std::function<bool(const BMessage&)>& matches)
{
	MessageBatch taken;
	std::lock_guard<std::mutex> lock(fLock);
	MessageBatch kept;
	for (std::unique_ptr<BMessage>& message : fQueue)
		(matches(*message) ? taken : kept).push_back(std::move(message));
	fQueue.swap(kept);
	if (!taken.empty())
		fNotFull.notify_all();
	return taken;
}

status_t Port::WaitForIdle(bigtime_t timeout)
{
	std::unique_lock<std::mutex> lock(fLock);
	if (fOwner == find_thread(nullptr))
		return B_WOULD_BLOCK;
	bool idle =
	        WaitFor(fIdle, lock, timeout, [this] { return fClosed || (fQueue.empty() && !fBusy); });
	if (fClosed)
		return B_BAD_PORT_ID;
	return idle ? B_OK : B_TIMED_OUT;
}

MessageBatch Port::Close()
{
	std::lock_guard<std::mutex> lock(fLock);
	fClosed = true;
	MessageBatch left;
	left.swap(fQueue);
	fNotFull.notify_all();
	fNotEmpty.notify_all();
	fIdle.notify_all();
	return left;
}

bool Port::IsClosed() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fClosed;
}

int32 Port::CountQueued() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return static_cast<int32>(fQueue.size());
}

void Port::SetOwnerThread(thread_id thread)
{
	std::lock_guard<std::mutex> lock(fLock);
	fOwner = thread;
}

thread_id Port::OwnerThread() const
{
	std::lock_guard<std::mutex> lock(fLock);
	return fOwner;
}

} // namespace Messaging
