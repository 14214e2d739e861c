// BClipboard: a local, lockable copy of a named clipboard in the store.
#include "Clipboard.h"

#include "Application.h"
#include "ClipboardStore.h"

// Keeps a local message copy of one named clipboard and exchanges it with the shared store as
// flattened bytes. Locking refreshes the copy when the store's count has moved on; the caller then
// edits the message that Data returns, and Commit writes the whole message back. Clear, Commit,
// Revert and Data work only under the lock.
BClipboard* be_clipboard = nullptr;

BClipboard::BClipboard(const char* name, bool /*transient*/)
    : fName(name != nullptr ? name : "system"), fLock("clipboard"),
      fData(std::make_unique<BMessage>())
{
}

BClipboard::~BClipboard() = default;

uint32 BClipboard::LocalCount() const
{
	return fLocalCount;
}

uint32 BClipboard::SystemCount() const
{
	return Clipboard::DefaultStore()->Count(fName.c_str());
}

status_t BClipboard::StartWatching(BMessenger target)
{
	return Clipboard::Watch(fName.c_str(), target);
}

status_t BClipboard::StopWatching(BMessenger target)
{
	return Clipboard::Unwatch(fName.c_str(), target);
}

bool BClipboard::Lock()
{
	if (!fLock.Lock())
		return false;
	// Only the outermost lock fetches: a nested Lock keeps local edits.
	if (fLock.CountLocks() == 1 && (!fFetched || SystemCount() != fLocalCount))
		Download();
	return true;
}

void BClipboard::Unlock()
{
	fLock.Unlock();
}

bool BClipboard::IsLocked() const
{
	return fLock.IsLocked();
}

status_t BClipboard::Clear()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	fData->MakeEmpty();
	fData->what = 0;
	return B_OK;
}

status_t BClipboard::Commit()
{
	return Commit(false);
}

status_t BClipboard::Commit(bool failIfChanged)
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	std::shared_ptr<Clipboard::Store> store = Clipboard::DefaultStore();
	// With a local count of 4 and a store count of 5 the copy is out of date, so the call fails
	// and leaves the edits in fData.
	if (failIfChanged && store->Count(fName.c_str()) != fLocalCount)
		return B_ERROR;
	std::vector<uint8> flattened(fData->FlattenedSize());
	status_t status = fData->Flatten(reinterpret_cast<char*>(flattened.data()), flattened.size());
	if (status != B_OK)
		return status;
	BMessenger source = be_app_messenger;
	uint32 count = 0;
	status = store->Write(fName.c_str(), std::move(flattened), source, &count);
	if (status == B_OK) {
		// Taking over the count of this write makes the next outermost Lock see equal counts, so
		// it does not download what was just written.
		fLocalCount = count;
		fDataSource = source;
		fFetched = true;
	}
	return status;
}

status_t BClipboard::Revert()
{
	if (!IsLocked())
		return B_NOT_ALLOWED;
	return Download();
}

BMessenger BClipboard::DataSource() const
{
	return fDataSource;
}

BMessage* BClipboard::Data() const
{
	return IsLocked() ? fData.get() : nullptr;
}

status_t BClipboard::Download()
{
	Clipboard::Contents contents;
	status_t status = Clipboard::DefaultStore()->Read(fName.c_str(), &contents);
	// A failed read returns before anything is touched: the earlier message, count and source
	// stay.
	if (status != B_OK)
		return status;
	fData->MakeEmpty();
	fData->what = 0;
	// Contents that do not read as a message (a foreign store's bytes)
	// leave an empty clipboard.
	if (!contents.flattened.empty()) {
		fData->Unflatten(reinterpret_cast<const char*>(contents.flattened.data()),
		                 contents.flattened.size());
	}
	// Recorded even when the bytes did not unflatten, so Lock does not fetch the same contents
	// again.
	fLocalCount = contents.count;
	fDataSource = contents.source;
	fFetched = true;
	return B_OK;
}
