// Platform-internal access to loopers for the other kits (the interface
// kit's BWindow) and for test harnesses: window registration, the pulse,
// and waiting until a looper is idle.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "Looper.h"
#include "Messenger.h"

class BWindow;

// A thin accessor over one looper; holds a borrowed pointer.
class BLooper::Private
{
public:
	explicit Private(BLooper* looper) : fLooper(looper) {}

	// Marks the looper as one of the application's windows: window is the
	// same object seen as a BWindow (BWindow's constructor passes this). It
	// then counts in BApplication::CountWindows, WindowAt returns it, and the
	// application's quit handling asks it QuitRequested. nullptr unmarks.
	void SetWindow(BWindow* window);

	// Sends B_PULSE to the looper itself every rate microseconds while it
	// runs; 0 stops. Any thread.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;
	// Queues one B_PULSE for the looper itself now, whatever its rate: with
	// SetManualPulses(true) this is how tests drive pulses without waiting.
	status_t Pulse();
	// Process-wide: true stops every pulse timer, so that only Pulse()
	// delivers pulses. Set it before the loopers under test start.
	static void SetManualPulses(bool manual);
	// How many messages all loopers have been sent so far; WaitForIdle
	// callers use it to see that nothing moved while they looked.
	static uint64 MessagesQueued();

	// The looper's token, as messengers hold it.
	int32 Token() const;

	// Waits until the looper's queue is empty and its loop is between
	// messages (also when it has not been run and nothing is queued). B_OK,
	// B_TIMED_OUT, B_BAD_PORT_ID once the looper has gone, B_WOULD_BLOCK
	// from the looper's own thread. The messenger variant is safe against a
	// looper that is deleted meanwhile.
	status_t WaitForIdle(bigtime_t timeout) const;
	static status_t WaitForIdle(const BMessenger& target, bigtime_t timeout);

	// On the looper's own thread while a handler waits (a modal Go): takes
	// the queued messages whose code is one of whats, in order, leaving the
	// rest queued. The caller handles them.
	std::vector<std::unique_ptr<BMessage>> TakeQueued(std::initializer_list<uint32> whats);

private:
	BLooper* fLooper;
};
