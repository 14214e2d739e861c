// Reading the recent-documents list: its text taken from a regular file
// only, parsed by GLib, and turned into the entries the queries look at.
#include "RecentDocuments.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "FindDirectory.h"
#include "Path.h"
#include "RecentFile.h"

namespace Recent {

namespace {

// Turns the list on disk into plain values and answers queries from those. Load chains the steps:
// ReadText fetches the bytes, Parse gives them to GLib, and SnapshotOf copies each bookmark into
// an Entry, after which the GLib object is dropped. Find then filters and sorts a snapshot without
// touching the file, and Read does both in one call. StampOf stands apart, giving callers a cheap
// way to notice that the file has changed.
struct ErrorDeleter
{
	void operator()(GError* error) const { GLib().error_free(error); }
};

// Owns the descriptor and closes it on every return path of ReadText. Copying is deleted because
// two owners would close the same number twice.
struct FileDescriptor
{
	explicit FileDescriptor(int fd) : fd(fd) {}
	~FileDescriptor()
	{
		if (fd >= 0)
			close(fd);
	}
	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;
	int fd;
};

// Microseconds since the epoch; 0 for no time.
gint64 Microseconds(GDateTime* time)
{
	if (time == nullptr)
		return 0;
	// Whole seconds are scaled up and the fraction added: 1.5 s after the epoch gives 1 * 1000000
	// + 500000 = 1500000.
	return GLib().date_time_to_unix(time) * G_USEC_PER_SEC + GLib().date_time_get_microsecond(time);
}

gint64 ModifiedStamp(GBookmarkFile* file, const char* uri)
{
	gint64 modified = Microseconds(GLib().bookmark_file_get_modified_date_time(file, uri, nullptr));
	// A bookmark without a modified time falls back to the time it was added; with neither, it
	// stays 0 and sorts behind dated entries.
	if (modified == 0)
		modified = Microseconds(GLib().bookmark_file_get_added_date_time(file, uri, nullptr));
	return modified;
}

Entry EntryOf(GBookmarkFile* file, const char* uri)
{
	Entry entry;
	// A URI that names no local file gives null here, which leaves the path empty, and Find passes
	// over such entries.
	GLibString path(GLib().filename_from_uri(uri, nullptr, nullptr));
	if (path != nullptr)
		entry.path = path.get();
	GLibString type(GLib().bookmark_file_get_mime_type(file, uri, nullptr));
	if (type != nullptr)
		entry.mimeType = type.get();
	entry.modified = ModifiedStamp(file, uri);
	// Starts at 0 so that the loop does nothing if GLib returns no applications; strfreev accepts
	// null.
	gsize count = 0;
	gchar** applications = GLib().bookmark_file_get_applications(file, uri, &count, nullptr);
	for (gsize i = 0; i < count; i++)
		entry.applications.emplace_back(applications[i],
		                                ApplicationStamp(file, uri, applications[i]));
	GLib().strfreev(applications);
	return entry;
}

} // namespace

std::string ListPath()
{
	BPath folder;
	if (find_directory(B_USER_DATA_DIRECTORY, &folder) != B_OK)
		return {};
	return std::string(folder.Path()) + "/recently-used.xbel";
}

FileStamp StampOf(const std::string& listPath)
{
	FileStamp stamp;
	struct stat info;
	if (stat(listPath.c_str(), &info) != 0)
		return stamp;
	stamp.exists = true;
	stamp.device = info.st_dev;
	stamp.inode = info.st_ino;
	stamp.size = info.st_size;
	// Nanoseconds, so that two writes within one second can still differ: 2 s and 5 ns gives
	// 2000000005.
	stamp.modified = int64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
	return stamp;
}

status_t ReadText(const std::string& listPath, std::string* text)
{
	text->clear();
	// Non-blocking, so a pipe or a device in the list's place cannot hold
	// the open; fstat then refuses everything but a regular file.
	FileDescriptor file(open(listPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
	if (file.fd < 0)
		return errno == ENOENT ? B_ENTRY_NOT_FOUND : -errno;
	struct stat info;
	if (fstat(file.fd, &info) != 0)
		return -errno;
	if (!S_ISREG(info.st_mode) || info.st_size > kMaxListBytes)
		return B_BAD_DATA;
	// One byte more than the reported size lets an unchanged file end without growing the buffer.
	// For 100 bytes the buffer is 101: the first read may take 100, the next finds the end with
	// one byte still free.
	text->resize(static_cast<size_t>(info.st_size) + 1);
	size_t got = 0;
	while (true) {
		if (got == text->size()) {
			// The file grew while it was read: allow up to the cap.
			if (text->size() > static_cast<size_t>(kMaxListBytes))
				return B_BAD_DATA;
			// The ceiling is one byte above the cap, so a completely filled buffer of that size
			// proves the file is too large.
			text->resize(std::min(text->size() * 2, static_cast<size_t>(kMaxListBytes) + 1));
		}
		ssize_t bytes = read(file.fd, text->data() + got, text->size() - got);
		if (bytes < 0 && errno == EINTR)
			continue;
		if (bytes < 0)
			return -errno;
		if (bytes == 0)
			break;
		got += static_cast<size_t>(bytes);
	}
	// Cuts off the unused tail, which would otherwise reach the parser as zero bytes.
	text->resize(got);
	return B_OK;
}

status_t Parse(const std::string& text, BookmarkFile* file)
{
	if (!Libraries::LoadGLib())
		return B_NOT_SUPPORTED;
	file->reset(GLib().bookmark_file_new());
	if (text.empty())
		return B_OK;
	GError* rawError = nullptr;
	if (GLib().bookmark_file_load_from_data(file->get(), text.data(), text.size(), &rawError))
		return B_OK;
	std::unique_ptr<GError, ErrorDeleter> error(rawError);
	// Replaces the object whose load failed, so the caller is left with an empty list rather than
	// a partly filled one.
	file->reset(GLib().bookmark_file_new());
	return B_BAD_DATA;
}

// Returns -1 when the application has no record, which keeps that case apart from a record without
// a time, which gives 0.
gint64 ApplicationStamp(GBookmarkFile* file, const char* uri, const char* application)
{
	GDateTime* stamp = nullptr;
	if (!GLib().bookmark_file_get_application_info(file, uri, application, nullptr, nullptr, &stamp,
	                                               nullptr))
		return -1;
	return Microseconds(stamp);
}

Snapshot SnapshotOf(GBookmarkFile* file)
{
	Snapshot snapshot;
	gsize count = 0;
	gchar** uris = GLib().bookmark_file_get_uris(file, &count);
	snapshot.reserve(count);
	for (gsize i = 0; i < count; i++)
		snapshot.push_back(EntryOf(file, uris[i]));
	GLib().strfreev(uris);
	return snapshot;
}

// A missing file or an empty path counts as an empty list and succeeds. The snapshot is cleared
// first, so after a failure it is empty too.
status_t Load(const std::string& listPath, Snapshot* snapshot)
{
	snapshot->clear();
	if (listPath.empty())
		return B_OK;
	std::string text;
	status_t status = ReadText(listPath, &text);
	if (status == B_ENTRY_NOT_FOUND)
		return B_OK;
	if (status != B_OK)
		return status;
	BookmarkFile file;
	status = Parse(text, &file);
	if (status != B_OK)
		return status;
	*snapshot = SnapshotOf(file.get());
	return B_OK;
}

bool TypeMatches(const std::string& type, const std::vector<std::string>& accepted)
{
	if (accepted.empty())
		return true;
	for (const std::string& wanted : accepted) {
		// A wanted type without a slash matches a whole group: "text" accepts "text/plain" but
		// neither "text" nor "textual/x", because the slash must follow directly.
		if (wanted.find('/') == std::string::npos) {
			if (type.size() > wanted.size() && type[wanted.size()] == '/' &&
			    strncasecmp(type.c_str(), wanted.c_str(), wanted.size()) == 0)
				return true;
		} else if (strcasecmp(type.c_str(), wanted.c_str()) == 0) {
			return true;
		}
	}
	return false;
}

std::vector<std::string> Find(const Snapshot& snapshot, const Query& query)
{
	// Holds pointers to the paths inside the snapshot, which must stay unchanged until the results
	// are copied out.
	std::vector<std::pair<int64, const std::string*>> found;
	for (const Entry& entry : snapshot) {
		if (entry.path.empty() || !TypeMatches(entry.mimeType, query.types))
			continue;
		int64 stamp = entry.modified;
		if (!query.application.empty()) {
			auto own = std::find_if(
			        entry.applications.begin(), entry.applications.end(),
			        [&](const auto& record) { return record.first == query.application; });
			if (own == entry.applications.end())
				continue;
			// With an application in the query, its own time of use decides the order, not the
			// bookmark's modified time.
			stamp = own->second;
		}
		found.emplace_back(stamp, &entry.path);
	}
	// Newest first; entries with equal stamps keep their order from the list. The loop below keeps
	// the first occurrence of a path, which is therefore its newest.
	std::stable_sort(found.begin(), found.end(),
	                 [](const auto& a, const auto& b) { return a.first > b.first; });
	std::vector<std::string> paths;
	std::unordered_set<std::string> seen;
	for (const auto& [stamp, path] : found) {
		if (seen.insert(*path).second)
			paths.push_back(*path);
	}
	return paths;
}

std::vector<std::string> Read(const std::string& listPath, const Query& query)
{
	Snapshot snapshot;
	if (Load(listPath, &snapshot) != B_OK)
		return {};
	return Find(snapshot, query);
}

} // namespace Recent
