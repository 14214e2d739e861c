// The recent-documents list on disk: GLib's bookmark file, changed under a
// lock file and replaced atomically, so concurrent writers never corrupt it.
#include "RecentDocuments.h"

#include <fcntl.h>
#include <glib.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace Recent {

namespace {

struct BookmarkFileDeleter
{
	void operator()(GBookmarkFile* file) const { g_bookmark_file_free(file); }
};
using BookmarkFile = std::unique_ptr<GBookmarkFile, BookmarkFileDeleter>;

struct DateTimeDeleter
{
	void operator()(GDateTime* time) const { g_date_time_unref(time); }
};
using DateTime = std::unique_ptr<GDateTime, DateTimeDeleter>;

struct GFreeDeleter
{
	void operator()(void* memory) const { g_free(memory); }
};
using GLibString = std::unique_ptr<char, GFreeDeleter>;

struct ErrorDeleter
{
	void operator()(GError* error) const { g_error_free(error); }
};

// Holds an exclusive flock on the list's lock file while it lives.
class ListLock
{
public:
	explicit ListLock(const std::string& listPath)
	{
		fFd = open((listPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
		if (fFd < 0) {
			fStatus = -errno;
			return;
		}
		while (flock(fFd, LOCK_EX) != 0) {
			if (errno != EINTR) {
				fStatus = -errno;
				return;
			}
		}
		fStatus = B_OK;
	}
	~ListLock()
	{
		if (fFd >= 0)
			close(fFd); // releases the lock
	}
	ListLock(const ListLock&) = delete;
	ListLock& operator=(const ListLock&) = delete;

	status_t Status() const { return fStatus; }

private:
	int fFd = -1;
	status_t fStatus = B_ERROR;
};

std::string FolderOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

status_t MakeFolders(const std::string& folder)
{
	if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
		return errno != 0 ? -errno : B_ERROR;
	return B_OK;
}

// Loads the list; a missing file gives an empty one, a broken one B_BAD_DATA.
status_t Load(const std::string& listPath, BookmarkFile* file)
{
	file->reset(g_bookmark_file_new());
	GError* rawError = nullptr;
	if (g_bookmark_file_load_from_file(file->get(), listPath.c_str(), &rawError))
		return B_OK;
	std::unique_ptr<GError, ErrorDeleter> error(rawError);
	file->reset(g_bookmark_file_new());
	if (error->domain == G_FILE_ERROR && error->code == G_FILE_ERROR_NOENT)
		return B_OK;
	if (error->domain == G_FILE_ERROR)
		return B_IO_ERROR;
	return B_BAD_DATA;
}

status_t WriteAll(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, data, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return written < 0 ? -errno : B_IO_ERROR;
		data += written;
		size -= static_cast<size_t>(written);
	}
	return B_OK;
}

// Writes the list to a temporary file beside it, syncs it and renames it
// over the old one: a reader sees the old list or the new, never a part.
status_t Save(const std::string& listPath, GBookmarkFile* file)
{
	gsize length = 0;
	GLibString data(g_bookmark_file_to_data(file, &length, nullptr));
	if (data == nullptr)
		return B_ERROR;
	std::string temporary = listPath + ".XXXXXX";
	int fd = mkostemp(temporary.data(), O_CLOEXEC);
	if (fd < 0)
		return -errno;
	status_t status = WriteAll(fd, data.get(), length);
	if (status == B_OK && fsync(fd) != 0)
		status = -errno;
	if (close(fd) != 0 && status == B_OK)
		status = -errno;
	if (status == B_OK && rename(temporary.c_str(), listPath.c_str()) != 0)
		status = -errno;
	if (status != B_OK) {
		unlink(temporary.c_str());
		return status;
	}
	// The rename itself reaches the disk with the folder.
	int folder = open(FolderOf(listPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folder >= 0) {
		fsync(folder);
		close(folder);
	}
	return B_OK;
}

// Microseconds since the epoch; 0 for no time.
gint64 Microseconds(GDateTime* time)
{
	if (time == nullptr)
		return 0;
	return g_date_time_to_unix(time) * G_USEC_PER_SEC + g_date_time_get_microsecond(time);
}

GDateTime* NewDateTime(gint64 microseconds)
{
	DateTime seconds(g_date_time_new_from_unix_utc(microseconds / G_USEC_PER_SEC));
	return g_date_time_add(seconds.get(), microseconds % G_USEC_PER_SEC);
}

gint64 ApplicationStamp(GBookmarkFile* file, const char* uri, const char* application)
{
	GDateTime* stamp = nullptr;
	if (!g_bookmark_file_get_application_info(file, uri, application, nullptr, nullptr, &stamp,
	                                          nullptr))
		return -1;
	return Microseconds(stamp);
}

gint64 ModifiedStamp(GBookmarkFile* file, const char* uri)
{
	gint64 modified = Microseconds(g_bookmark_file_get_modified_date_time(file, uri, nullptr));
	if (modified == 0)
		modified = Microseconds(g_bookmark_file_get_added_date_time(file, uri, nullptr));
	return modified;
}

// The newest stamp the application has anywhere in the list, so a new one
// can be made later than all of them even within one clock tick.
gint64 NewestStamp(GBookmarkFile* file, const char* application)
{
	gint64 newest = 0;
	gsize count = 0;
	gchar** uris = g_bookmark_file_get_uris(file, &count);
	for (gsize i = 0; i < count; i++)
		newest = std::max(newest, ApplicationStamp(file, uris[i], application));
	g_strfreev(uris);
	return newest;
}

void DropOldest(GBookmarkFile* file, int32 maxEntries)
{
	gsize count = 0;
	gchar** uris = g_bookmark_file_get_uris(file, &count);
	if (count > static_cast<gsize>(std::max(maxEntries, 0))) {
		std::vector<std::pair<gint64, const char*>> entries;
		for (gsize i = 0; i < count; i++)
			entries.emplace_back(ModifiedStamp(file, uris[i]), uris[i]);
		std::sort(entries.begin(), entries.end());
		for (size_t i = 0; i + static_cast<size_t>(maxEntries) < entries.size(); i++)
			g_bookmark_file_remove_item(file, entries[i].second, nullptr);
	}
	g_strfreev(uris);
}

status_t Record(GBookmarkFile* file, const Use& use)
{
	GLibString uri(g_filename_to_uri(use.path.c_str(), nullptr, nullptr));
	if (uri == nullptr)
		return B_BAD_VALUE;
	const char* application = use.application.c_str();
	gint64 now = std::max(g_get_real_time(), NewestStamp(file, application) + 1);
	DateTime stamp(NewDateTime(now));
	guint count = 0;
	g_bookmark_file_get_application_info(file, uri.get(), application, nullptr, &count, nullptr,
	                                     nullptr);
	if (!g_bookmark_file_set_application_info(file, uri.get(), application, use.exec.c_str(),
	                                          static_cast<gint>(count + 1), stamp.get(), nullptr))
		return B_ERROR;
	if (!use.mimeType.empty())
		g_bookmark_file_set_mime_type(file, uri.get(), use.mimeType.c_str());
	g_bookmark_file_set_modified_date_time(file, uri.get(), stamp.get());
	g_bookmark_file_set_visited_date_time(file, uri.get(), stamp.get());
	return B_OK;
}

} // namespace

std::string ListPath()
{
	const char* data = std::getenv("XDG_DATA_HOME");
	if (data != nullptr && data[0] == '/')
		return std::string(data) + "/recently-used.xbel";
	const char* home = std::getenv("HOME");
	if (home == nullptr || home[0] != '/')
		return {};
	return std::string(home) + "/.local/share/recently-used.xbel";
}

status_t Add(const std::string& listPath, const Use& use, int32 maxEntries)
{
	if (listPath.empty() || use.path.empty() || use.path[0] != '/' || use.application.empty())
		return B_BAD_VALUE;
	status_t status = MakeFolders(FolderOf(listPath));
	if (status != B_OK)
		return status;
	ListLock lock(listPath);
	if (lock.Status() != B_OK)
		return lock.Status();
	BookmarkFile file;
	status = Load(listPath, &file);
	// A list we cannot read is somebody's data: leave it as it is.
	if (status != B_OK)
		return status;
	status = Record(file.get(), use);
	if (status != B_OK)
		return status;
	DropOldest(file.get(), maxEntries);
	return Save(listPath, file.get());
}

bool TypeMatches(const std::string& type, const std::vector<std::string>& accepted)
{
	if (accepted.empty())
		return true;
	for (const std::string& wanted : accepted) {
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

std::vector<std::string> Read(const std::string& listPath, const Query& query)
{
	BookmarkFile file;
	if (listPath.empty() || Load(listPath, &file) != B_OK)
		return {};
	std::vector<std::pair<gint64, std::string>> found;
	gsize count = 0;
	gchar** uris = g_bookmark_file_get_uris(file.get(), &count);
	for (gsize i = 0; i < count; i++) {
		gint64 stamp = query.application.empty()
		                       ? ModifiedStamp(file.get(), uris[i])
		                       : ApplicationStamp(file.get(), uris[i], query.application.c_str());
		if (stamp < 0)
			continue;
		GLibString type(g_bookmark_file_get_mime_type(file.get(), uris[i], nullptr));
		if (!TypeMatches(type != nullptr ? type.get() : "", query.types))
			continue;
		GLibString path(g_filename_from_uri(uris[i], nullptr, nullptr));
		if (path != nullptr)
			found.emplace_back(stamp, path.get());
	}
	g_strfreev(uris);
	std::stable_sort(found.begin(), found.end(),
	                 [](const auto& a, const auto& b) { return a.first > b.first; });
	std::vector<std::string> paths;
	for (auto& entry : found) {
		if (std::find(paths.begin(), paths.end(), entry.second) == paths.end())
			paths.push_back(std::move(entry.second));
	}
	return paths;
}

} // namespace Recent
