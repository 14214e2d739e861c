// BRoster: recent documents, turning refs into the paths and types the
// shared list records and back into refs for the files that still exist.
#include "Roster.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <memory>
#include <mutex>

#include "Application.h"
#include "ApplicationPrivate.h"
#include "GLibLibrary.h"
#include "Message.h"
#include "Messenger.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "RecentDocuments.h"
#include "RecentStore.h"
#include "SharedLibrary.h"
#include "StorageDefs.h"

namespace {

BRoster sRoster;

// How many bytes of a file the type sniffer looks at.
constexpr size_t kSniffBytes = 4096;

// The type the document records for itself (its user.mime_type
// attribute), or empty: quick enough for the caller's thread.
std::string RecordedType(const char* path)
{
	BNode node(path);
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	if (info.InitCheck() == B_OK && info.GetType(type) == B_OK)
		return type;
	return {};
}

// GIO's type sniffing, opened on first use: GIO and what it brings in
// would otherwise load with every start.
struct Gio
{
	decltype(&g_content_type_guess) contentTypeGuess = nullptr;
	decltype(&g_content_type_get_mime_type) contentTypeGetMimeType = nullptr;
};

const Gio* LoadGio()
{
	static const Gio* gio = []() -> const Gio* {
		static Gio functions;
		Kernel::SharedLibrary library("libgio-2.0.so.0");
		library.Bind(&functions.contentTypeGuess, "g_content_type_guess");
		library.Bind(&functions.contentTypeGetMimeType, "g_content_type_get_mime_type");
		return library.Complete() ? &functions : nullptr;
	}();
	return gio;
}

// What GIO's shared-mime-info database makes of the name and the first
// bytes. Loading that database takes a while, so the store's thread asks.
std::string SniffedType(const std::string& pathString)
{
	const Gio* gio = LoadGio();
	if (gio == nullptr || !Libraries::LoadGLib())
		return {};
	const char* path = pathString.c_str();
	std::string head(kSniffBytes, '\0');
	ssize_t got = -1;
	if (int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); fd >= 0) {
		got = read(fd, head.data(), head.size());
		close(fd);
	}
	head.resize(got > 0 ? static_cast<size_t>(got) : 0);
	gchar* contentType = gio->contentTypeGuess(path, reinterpret_cast<const guchar*>(head.data()),
	                                           head.size(), nullptr);
	gchar* mimeType = contentType != nullptr ? gio->contentTypeGetMimeType(contentType) : nullptr;
	std::string result = mimeType != nullptr ? mimeType : "";
	Libraries::GLib().free(mimeType);
	Libraries::GLib().free(contentType);
	return result;
}

// How a desktop starts the program that recorded an entry.
std::string ExecLine()
{
	char executable[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
	if (length <= 0)
		return "vistel %u";
	executable[length] = '\0';
	const char* name = strrchr(executable, '/');
	return std::string(name != nullptr ? name + 1 : executable) + " %u";
}

// Where the notice of a changed list goes: the running application, as
// last seen by a caller of the roster.
std::mutex sTargetLock;
BMessenger sTarget;

void RememberApplication()
{
	if (be_app == nullptr)
		return;
	std::lock_guard<std::mutex> lock(sTargetLock);
	sTarget = be_app_messenger;
}

void AnnounceChange()
{
	BMessenger target;
	{
		std::lock_guard<std::mutex> lock(sTargetLock);
		target = sTarget;
	}
	// Never waits: with the application's queue full the notice is dropped
	// rather than the roster's thread held.
	BMessage notice(B_RECENT_DOCUMENTS_CHANGED);
	if (target.IsValid())
		target.SendMessage(&notice, static_cast<BHandler*>(nullptr), 0);
}

void FinishRecentDocuments()
{
	Recent::DefaultStore().Finish();
}

} // namespace

Recent::Store& Recent::DefaultStore()
{
	static Store store(SniffedType, AnnounceChange);
	// The store's thread outlives the application: what the application's
	// windows queued is written when it is deleted, and nothing runs there
	// until the next use (another application in a test, changing the
	// environment in between).
	static const bool finishes = [] {
		BApplication::Private::AddEndingWork(FinishRecentDocuments);
		return true;
	}();
	(void)finishes;
	return store;
}

BRoster* be_roster = &sRoster;

status_t BRoster::AddToRecentDocuments(const entry_ref* document, const char* appSignature) const
{
	if (document == nullptr)
		return B_BAD_VALUE;
	std::string signature;
	if (appSignature != nullptr)
		signature = appSignature;
	else if (be_app != nullptr)
		signature = BApplication::Private(be_app).Signature();
	if (signature.empty())
		return B_BAD_VALUE;
	BPath path(document);
	if (path.InitCheck() != B_OK)
		return B_ENTRY_NOT_FOUND;
	struct stat info;
	if (stat(path.Path(), &info) != 0)
		return B_ENTRY_NOT_FOUND;
	std::string listPath = Recent::ListPath();
	if (listPath.empty())
		return B_ENTRY_NOT_FOUND;
	RememberApplication();
	Recent::Use use{path.Path(), RecordedType(path.Path()), signature, ExecLine()};
	Recent::DefaultStore().Add(listPath, std::move(use), kMaxRecentDocuments);
	return B_OK;
}

status_t BRoster::GetRecentDocuments(BMessage* refList, int32 maxCount, const char* fileType,
                                     const char* signature) const
{
	const char* types[] = {fileType};
	return GetRecentDocuments(refList, maxCount, types, fileType != nullptr ? 1 : 0, signature);
}

status_t BRoster::GetRecentDocuments(BMessage* refList, int32 maxCount, const char* fileTypes[],
                                     int32 fileTypesCount, const char* signature) const
{
	if (refList == nullptr)
		return B_BAD_VALUE;
	Recent::Query query;
	if (signature != nullptr)
		query.application = signature;
	for (int32 i = 0; fileTypes != nullptr && i < fileTypesCount; i++) {
		if (fileTypes[i] != nullptr)
			query.types.push_back(fileTypes[i]);
	}
	RememberApplication();
	int32 added = 0;
	for (const std::string& path : Recent::DefaultStore().Find(Recent::ListPath(), query)) {
		if (added >= maxCount)
			break;
		struct stat info;
		entry_ref ref;
		if (stat(path.c_str(), &info) != 0 || get_ref_for_path(path.c_str(), &ref) != B_OK)
			continue;
		if (refList->AddRef("refs", &ref) == B_OK)
			added++;
	}
	return B_OK;
}
