// BClipboard: a named clipboard (be_clipboard is the "system" one) holding
// one message of data, with watchers told of every change.
#pragma once

#include <memory>
#include <string>

#include "Locker.h"
#include "Message.h"
#include "Messenger.h"

// A local view of a clipboard: Lock() fetches the current contents into
// Data() when they changed since this object last looked; Clear() and
// editing Data() change only the local copy until Commit() publishes it,
// counts it and sends B_CLIPBOARD_CHANGED (string "be:clipboard", int32
// "be:count") to every watcher. A watcher whose queue is full misses that
// notice rather than stalling the committer; SystemCount() still tells.
//
// Any thread, while locked; the lock is this object's own (recursive).
// Owns its data message; the clipboard's contents live in the app kit's
// clipboard store, shared by every BClipboard of the same name.
class BClipboard
{
public:
	// transient is accepted for compatibility.
	explicit BClipboard(const char* name, bool transient = false);
	virtual ~BClipboard();

	BClipboard(const BClipboard&) = delete;
	BClipboard& operator=(const BClipboard&) = delete;

	const char* Name() const { return fName.c_str(); }

	// Commits seen by this object when it last fetched or committed.
	uint32 LocalCount() const;
	// Commits made to the clipboard so far, by anyone.
	uint32 SystemCount() const;
	status_t StartWatching(BMessenger target);
	status_t StopWatching(BMessenger target);

	bool Lock();
	void Unlock();
	bool IsLocked() const;

	// These need the lock (B_NOT_ALLOWED otherwise).
	status_t Clear();
	status_t Commit();
	// With failIfChanged, refuses (B_ERROR) when someone else committed
	// since this object last fetched.
	status_t Commit(bool failIfChanged);
	// Throws away local changes and fetches the current contents.
	status_t Revert();

	// Whoever committed the current contents.
	BMessenger DataSource() const;
	// The data message to read or edit; nullptr unless locked.
	BMessage* Data() const;

private:
	status_t Download();

	std::string fName;
	mutable BLocker fLock;
	std::unique_ptr<BMessage> fData;
	BMessenger fDataSource;
	uint32 fLocalCount = 0;
	bool fFetched = false;
};

// The system clipboard; created and deleted with the application object.
extern BClipboard* be_clipboard;
