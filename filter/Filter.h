// Filter: computes a destination image from a source image in the
// background, one worker thread per CPU, and tells its owner when done.
#pragma once

#include <Messenger.h>
#include <OS.h>

#include <atomic>

class BBitmap;

// An abstract background image filter. Its owner's thread (a view's window
// thread) constructs, starts, stops and deletes it and reads its result; the
// workers call Run and Done. A started filter must be stopped before it is
// deleted. Owns its destination image; borrows the source image, which must
// stay alive and unchanged until the filter has been stopped or has finished.
class Filter
{
public:
	Filter(BBitmap* srcImage, BMessenger listener, uint32 what);
	virtual ~Filter();

	// Returns a new destination bitmap for the source, or null when none can
	// be made. Caller owns the result.
	virtual BBitmap* CreateDestImage(BBitmap* srcImage) = 0;
	// Computes share i of n (0 <= i < n) of the destination on a worker
	// thread, returning soon once IsRunning() turns false.
	virtual void Run(int i, int n) = 0;

	void Start();
	void Stop();
	// Called once by each worker as it ends; not by the owner.
	void Done();
	bool IsRunning() const { return fIsRunning.load(std::memory_order_acquire); }

	// The destination image, made first when there is none yet; may be null.
	BBitmap* GetBitmap();
	BBitmap* GetDestImage() { return fDestImage; }
	BBitmap* GetSrcImage() { return fSrcImage; }

	// The number of workers Start launches: the CPU count unless set. Setting
	// it (to at least 1) is for tests and benchmarks, and only while the
	// filter is not started.
	int32 ThreadCount() const { return fThreadCount; }
	void SetThreadCount(int32 count);

private:
	BMessenger fListener;
	uint32 fWhat;
	int32 fThreadCount;
	bool fStarted;
	sem_id fWaitSem;
	int32 fWorkersLeft; // changed only with atomic_add once workers run
	// Written by the owner and by the last worker without a lock; clearing it
	// is how a stop request reaches the workers.
	std::atomic<bool> fIsRunning;
	BBitmap* fSrcImage;
	BBitmap* fDestImage;
};
