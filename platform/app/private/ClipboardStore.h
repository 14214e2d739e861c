// The seam behind BClipboard: where the contents of named clipboards are
// kept, and who is told when they change. In-process by default; the
// display backend can install a store that speaks the desktop's clipboard.
#pragma once

#include <memory>
#include <vector>

#include "Messenger.h"
#include "SupportDefs.h"

namespace Clipboard {

// What a clipboard holds: the flattened data message, its commit count and
// whoever committed it.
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
	// Replaces the contents, counts the commit and notifies the watchers;
	// *count receives the new count. Takes the bytes.
	virtual status_t Write(const char* name, std::vector<uint8> flattened, BMessenger source,
	                       uint32* count) = 0;
	virtual uint32 Count(const char* name) = 0;
	virtual status_t Watch(const char* name, BMessenger target) = 0;
	virtual status_t Unwatch(const char* name, BMessenger target) = 0;
};

// The store every BClipboard uses: the in-process one unless replaced. A
// caller keeps the store alive while it uses it.
std::shared_ptr<Store> DefaultStore();
// Installs another store (nullptr puts the in-process one back), typically
// as the display backend starts.
void SetDefaultStore(std::shared_ptr<Store> store);

// Sends B_CLIPBOARD_CHANGED for the named clipboard to each target, without
// waiting for room in a full queue. For stores, after they unlocked.
void NotifyWatchers(const char* name, uint32 count, const std::vector<BMessenger>& targets);

} // namespace Clipboard
