// The system clipboard on the desktop's clipboard: our commits offered as
// typed representations that are converted when another program asks, and
// other programs' data read back as a data message.
#include "DisplayClipboard.h"

#include <algorithm>

#include "ClipboardFormats.h"
#include "Message.h"
#include "TypeConstants.h"

namespace Interface {

namespace {

// Joins the "system" clipboard to the desktop's, while other names go to a local store. A write
// keeps the bytes and offers the backend types that are mostly converted on demand; a read returns
// those bytes while the backend says we own the clipboard, and otherwise fetches and caches the
// other program's data. Each commit or foreign change raises one counter, which also tells whether
// a fetched result is still current. The store's state is guarded by fLock, which is released
// before the backend is called or watchers are notified.
constexpr const char* kSystemName = "system";
// The field that holds text, as programs of the platform put it.
constexpr const char* kTextField = "text/plain";
constexpr const char* kTextType = "text/plain;charset=utf-8";

// Guards only the pointer. Callers get their own shared_ptr and use the converter without the
// lock, even if it is replaced meanwhile.
std::mutex sFormatsLock;
std::shared_ptr<ClipboardFormats> sFormats;

std::mutex sInstalledLock;
// Weak, so this record does not keep a store alive; whoever receives the store must hold it.
std::weak_ptr<Clipboard::Store> sInstalled;

bool Offers(const std::vector<std::string>& types, const std::string& type)
{
	return std::find(types.begin(), types.end(), type) != types.end();
}

std::vector<uint8> Flatten(const BMessage& message)
{
	std::vector<uint8> bytes(message.FlattenedSize());
	if (message.Flatten(reinterpret_cast<char*>(bytes.data()), bytes.size()) != B_OK)
		bytes.clear();
	return bytes;
}

// What our data message is offered as: what the converter makes of it
// (PNG first, each converted when asked for), then the message itself,
// then its text.
Display::ClipboardContent OfferedContent(std::shared_ptr<const std::vector<uint8>> flattened)
{
	auto message = std::make_shared<BMessage>();
	// If the bytes cannot be read as a message there is nothing to convert, but they are still
	// offered unchanged as the message type.
	if (message->Unflatten(reinterpret_cast<const char*>(flattened->data()), flattened->size()) !=
	    B_OK)
		message->MakeEmpty();
	std::shared_ptr<ClipboardFormats> formats = GetClipboardFormats();
	Display::ClipboardContent content;
	if (formats != nullptr) {
		for (const std::string& type : formats->ExportTypes(*message))
			content.AddLazy(type);
	}
	content.AddLazy(kClipboardMessageType);
	const void* text = nullptr;
	ssize_t textSize = 0;
	if (message->FindData(kTextField, B_MIME_TYPE, &text, &textSize) == B_OK) {
		const uint8* start = static_cast<const uint8*>(text);
		// Text is copied in at once, so unlike the types added with AddLazy it is already there
		// when asked for.
		content.Add(kTextType, std::vector<uint8>(start, start + textSize));
	}
	// The producer can run long after this function returns, so it owns the bytes, the message and
	// the converter that listed the types. A later SetClipboardFormats does not change what this
	// offer can deliver.
	content.producer = [flattened, message, formats](const std::string& type,
	                                                 std::vector<uint8>* bytes) -> status_t {
		if (type == kClipboardMessageType) {
			*bytes = *flattened;
			return B_OK;
		}
		if (formats == nullptr)
			return B_NAME_NOT_FOUND;
		return formats->Export(*message, type, bytes);
	};
	return content;
}

} // namespace

bool SetClipboardFormats(std::shared_ptr<ClipboardFormats> formats)
{
	std::lock_guard<std::mutex> lock(sFormatsLock);
	sFormats = std::move(formats);
	return true;
}

std::shared_ptr<ClipboardFormats> GetClipboardFormats()
{
	std::lock_guard<std::mutex> lock(sFormatsLock);
	return sFormats;
}

status_t ImportClipboardData(const std::string& mimeType, const std::vector<uint8>& bytes,
                             BMessage* data)
{
	data->MakeEmpty();
	data->what = 0;
	if (mimeType == kClipboardMessageType) {
		// Both failure paths empty the message again, because ReadForeign ignores the status and
		// looks only at whether the message has content.
		if (data->Unflatten(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == B_OK)
			return B_OK;
		data->MakeEmpty();
		data->what = 0;
		return B_BAD_DATA;
	}
	// Either spelling of the type ends up in the one text field, with its exact byte length and no
	// terminator added.
	if (mimeType == kTextType || mimeType == "text/plain")
		return data->AddData(kTextField, B_MIME_TYPE, bytes.data(), bytes.size());
	std::shared_ptr<ClipboardFormats> formats = GetClipboardFormats();
	if (formats == nullptr)
		return B_NO_TRANSLATOR;
	status_t status = formats->Import(mimeType, bytes, data);
	if (status != B_OK) {
		data->MakeEmpty();
		data->what = 0;
	}
	return status;
}

DisplayClipboardStore::DisplayClipboardStore(std::shared_ptr<Display::Backend> backend)
    : fBackend(std::move(backend)), fLocal(Clipboard::MakeLocalStore())
{
	fBackend->SetListener(this);
}

DisplayClipboardStore::~DisplayClipboardStore()
{
	// The backend must drop its pointer to this listener before the members are destroyed.
	fBackend->SetListener(nullptr);
}

status_t DisplayClipboardStore::Read(const char* name, Clipboard::Contents* contents)
{
	if (std::string(name) != kSystemName)
		return fLocal->Read(name, contents);
	if (fBackend->OwnsClipboard()) {
		std::lock_guard<std::mutex> lock(fLock);
		*contents = fOurs;
		// The count may have moved on since fOurs was written, so the current one is given.
		contents->count = fCount;
		return B_OK;
	}
	ReadForeign(contents);
	return B_OK;
}

// Another program's data, or nothing: the platform's own message where it
// is offered, else the converter's choice among the types, else text.
void DisplayClipboardStore::ReadForeign(Clipboard::Contents* contents)
{
	// Held for the whole fetch, so that a second reader waits and then finds the cached result
	// instead of asking the other program again. ClipboardChanged takes only fLock and is not held
	// up by a slow read.
	std::lock_guard<std::mutex> reading(fReadLock);
	uint32 count;
	{
		std::lock_guard<std::mutex> lock(fLock);
		if (fForeignValid) {
			*contents = fForeign;
			return;
		}
		count = fCount;
	}
	std::vector<std::string> types;
	fBackend->ClipboardTypes(&types);
	std::string wanted;
	std::shared_ptr<ClipboardFormats> formats = GetClipboardFormats();
	if (Offers(types, kClipboardMessageType))
		wanted = kClipboardMessageType;
	else if (formats != nullptr)
		wanted = formats->ImportType(types);
	// Text is also the fallback when a converter is set but picks none of the types.
	if (wanted.empty() && Offers(types, kTextType))
		wanted = kTextType;
	BMessage data;
	std::vector<uint8> bytes;
	// A failed read or import leaves data empty; the caller then gets empty contents, and that
	// result is cached like any other.
	if (!wanted.empty() && fBackend->ReadClipboard(wanted, &bytes) == B_OK)
		ImportClipboardData(wanted, bytes, &data);
	Clipboard::Contents read;
	if (!data.IsEmpty())
		read.flattened = Flatten(data);
	read.count = count;
	// If the count was 7 at the start and another program took the clipboard meanwhile, it is now
	// 8: the result goes out marked 7 but is not cached.
	std::lock_guard<std::mutex> lock(fLock);
	// A change while reading makes the next Read look again.
	if (fCount == count) {
		fForeign = read;
		fForeignValid = true;
	}
	*contents = std::move(read);
}

status_t DisplayClipboardStore::Write(const char* name, std::vector<uint8> flattened,
                                      BMessenger source, uint32* count)
{
	if (std::string(name) != kSystemName)
		return fLocal->Write(name, std::move(flattened), source, count);
	// The offer needs its own copy, as the original is moved into fOurs below and may be replaced
	// by a later write while the producer still uses the old bytes.
	auto shared = std::make_shared<const std::vector<uint8>>(flattened);
	{
		std::lock_guard<std::mutex> lock(fLock);
		fOurs.flattened = std::move(flattened);
		fOurs.source = source;
		*count = ++fCount;
		fForeignValid = false;
	}
	// Called without fLock, since ClipboardChanged takes that lock and could otherwise deadlock if
	// the backend reported the change from within this call.
	status_t status = fBackend->SetClipboard(OfferedContent(shared));
	// Watchers are told whatever the status, because the stored bytes and the count have changed
	// already.
	Clipboard::NotifyWatchers(name, *count);
	return status;
}

uint32 DisplayClipboardStore::Count(const char* name)
{
	if (std::string(name) != kSystemName)
		return fLocal->Count(name);
	std::lock_guard<std::mutex> lock(fLock);
	return fCount;
}

void DisplayClipboardStore::ApplicationEnding()
{
	fBackend->HandOverClipboard();
}

// Our own commits are counted as they are made; another program taking the
// clipboard is a change of its own.
void DisplayClipboardStore::ClipboardChanged(bool ownedByUs)
{
	// Write has counted and announced this change; doing it again would notify watchers twice.
	if (ownedByUs)
		return;
	uint32 count;
	{
		std::lock_guard<std::mutex> lock(fLock);
		count = ++fCount;
		fForeignValid = false;
	}
	Clipboard::NotifyWatchers(kSystemName, count);
}

std::shared_ptr<Clipboard::Store>
DisplayClipboardFor(const std::shared_ptr<Display::Backend>& backend)
{
	// A null result makes InstallDisplayClipboard leave the default store as it is.
	if (backend == nullptr || (backend->Capabilities() & Display::kSharedClipboard) == 0)
		return nullptr;
	std::lock_guard<std::mutex> lock(sInstalledLock);
	std::shared_ptr<Clipboard::Store> installed = sInstalled.lock();
	// The cast holds because sInstalled is only ever set below, to a DisplayClipboardStore.
	auto* store = static_cast<DisplayClipboardStore*>(installed.get());
	if (store != nullptr && store->Backend() == backend.get())
		return installed;
	// One store a backend: it is the backend's one listener.
	installed = std::make_shared<DisplayClipboardStore>(backend);
	sInstalled = installed;
	return installed;
}

void InstallDisplayClipboard(const std::shared_ptr<Display::Backend>& backend)
{
	std::shared_ptr<Clipboard::Store> store = DisplayClipboardFor(backend);
	if (store != nullptr)
		Clipboard::SetDefaultStore(store);
}

void RemoveDisplayClipboard()
{
	std::shared_ptr<Clipboard::Store> installed;
	{
		std::lock_guard<std::mutex> lock(sInstalledLock);
		installed = sInstalled.lock();
		sInstalled.reset();
	}
	// A default store that someone else has set since is left in place.
	if (installed != nullptr && installed == Clipboard::DefaultStore())
		Clipboard::SetDefaultStore(nullptr);
}

} // namespace Interface
