// The seam behind BClipboard: where the contents of named clipboards are
// kept. In-process by default; the interface kit installs a store that
// speaks the desktop's clipboard when it opens a display that has one.
// Watchers are kept here, apart from any store, so that they stay when the
// store is replaced.
#pragma once

#include <memory>
#include <vector>

#include "Messenger.h"
#include "SupportDefs.h"

namespace Clipboard {

// What a clipboard holds: the flattened data message, its change count and
// whoever committed it (no messenger for another program's data).
struct Contents
{
	std::vector<uint8> flattened; // empty before the first commit
	uint32 count = 0;
	BMessenger source;
};

// A store of named clipboards. Every member may be called from any thread;
// implementations lock inside and never call out while locked.
class Store
{
public:
	virtual ~Store() = default;

	virtual status_t Read(const char* name, Contents* contents) = 0;
	// Replaces the contents, counts the change and notifies the watchers;
	// *count receives the new count. Takes the bytes.
	virtual status_t Write(const char* name, std::vector<uint8> flattened, BMessenger source,
	                       uint32* count) = 0;
	// Changes so far: commits, and, for a desktop clipboard, every time
	// another program took it.
	virtual uint32 Count(const char* name) = 0;
	// The application is ending: a store that shares its clipboards with
	// other programs hands them over while the program can still make them.
	virtual void ApplicationEnding() {}
};

// The store every BClipboard uses: the in-process one unless replaced. A
// caller keeps the store alive while it uses it.
std::shared_ptr<Store> DefaultStore();
// Installs another store (nullptr puts the in-process one back), typically
// as the display opens.
void SetDefaultStore(std::shared_ptr<Store> store);
// A fresh in-process store, for stores that keep some clipboards local.
std::shared_ptr<Store> MakeLocalStore();

// Makes the store that DefaultStore first hands out, or nullptr for the
// in-process one. The interface kit sets one that opens the display, so that
// a program's first use of the clipboard already reaches the desktop's.
// Asked once; any thread, without a store lock held. Returns true, so that
// it can initialise a static.
typedef std::shared_ptr<Store> (*StoreMaker)();
bool SetStoreMaker(StoreMaker maker);

// Tells the store in use, if there is one, that the application is ending.
void ApplicationEnding();

// Who hears of changes to a named clipboard. Any thread.
status_t Watch(const char* name, BMessenger target);
status_t Unwatch(const char* name, BMessenger target);

// Sends B_CLIPBOARD_CHANGED (string "be:clipboard", int32 "be:count") for
// the named clipboard to each of its watchers, without waiting for room in
// a full queue. For stores, after they unlocked.
void NotifyWatchers(const char* name, uint32 count);

} // namespace Clipboard
