// Writing the recent-documents list: under a lock file, by editing only the
// entries that change in the file's own text, checked with GLib and
// replaced atomically, so other writers and other programs lose nothing.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <unordered_map>

#include "OS.h"
#include "RecentDocuments.h"
#include "RecentFile.h"
#include "RecentSplice.h"

namespace Recent {

namespace {

// How long a writer waits for another one to let go of the list.
constexpr bigtime_t kLockTimeout = 10000000;

struct DateTimeDeleter
{
	void operator()(GDateTime* time) const { GLib().date_time_unref(time); }
};
using DateTime = std::unique_ptr<GDateTime, DateTimeDeleter>;

// Holds an exclusive flock on the list's lock file while it lives.
class ListLock
{
public:
	explicit ListLock(const std::string& listPath)
	{
		fFd = open((listPath + ".lock").c_str(),
		           O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
		if (fFd < 0) {
			fStatus = -errno;
			return;
		}
		// Polled, so a writer that never lets go cannot hold us for good.
		bigtime_t deadline = system_time() + kLockTimeout;
		while (flock(fFd, LOCK_EX | LOCK_NB) != 0) {
			if (errno != EWOULDBLOCK && errno != EINTR) {
				fStatus = -errno;
				return;
			}
			if (system_time() > deadline) {
				fStatus = B_TIMED_OUT;
				return;
			}
			poll(nullptr, 0, 10);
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
	if (GLib().mkdir_with_parents(folder.c_str(), 0700) != 0)
		return errno != 0 ? -errno : B_ERROR;
	return B_OK;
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

// Writes the text to a temporary file beside the list, syncs it and renames
// it over the old one: a reader sees the old list or the new, never a part.
status_t Save(const std::string& listPath, const std::string& text)
{
	std::string temporary = listPath + ".XXXXXX";
	int fd = mkostemp(temporary.data(), O_CLOEXEC);
	if (fd < 0)
		return -errno;
	// The list keeps the access its owner gave it.
	struct stat old;
	if (stat(listPath.c_str(), &old) == 0)
		fchmod(fd, old.st_mode & 07777);
	status_t status = WriteAll(fd, text.data(), text.size());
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

GDateTime* NewDateTime(gint64 microseconds)
{
	DateTime seconds(GLib().date_time_new_from_unix_utc(microseconds / G_USEC_PER_SEC));
	return GLib().date_time_add(seconds.get(), microseconds % G_USEC_PER_SEC);
}

// What happens to one entry: uses recorded in order, then the records of
// the applications that dropped it.
struct Change
{
	std::vector<std::pair<const Use*, gint64>> records;
	std::vector<std::string> drops;
};

// Changes in the order of their first mention, by URI.
struct Plan
{
	std::vector<std::string> order;
	std::unordered_map<std::string, Change> changes;

	Change& For(const std::string& uri)
	{
		auto [it, added] = changes.try_emplace(uri);
		if (added)
			order.push_back(uri);
		return it->second;
	}
};

void Record(GBookmarkFile* file, const char* uri, const Use& use, gint64 stamp)
{
	DateTime time(NewDateTime(stamp));
	const char* application = use.application.c_str();
	guint count = 0;
	GLib().bookmark_file_get_application_info(file, uri, application, nullptr, &count, nullptr,
	                                          nullptr);
	GLib().bookmark_file_set_application_info(file, uri, application, use.exec.c_str(),
	                                          static_cast<gint>(count + 1), time.get(), nullptr);
	if (!use.mimeType.empty())
		GLib().bookmark_file_set_mime_type(file, uri, use.mimeType.c_str());
	GLib().bookmark_file_set_modified_date_time(file, uri, time.get());
	GLib().bookmark_file_set_visited_date_time(file, uri, time.get());
}

void ApplyChange(GBookmarkFile* file, const std::string& uri, const Change& change)
{
	for (const auto& [use, stamp] : change.records)
		Record(file, uri.c_str(), *use, stamp);
	for (const std::string& application : change.drops)
		GLib().bookmark_file_remove_application(file, uri.c_str(), application.c_str(), nullptr);
	if (!change.drops.empty() && GLib().bookmark_file_has_item(file, uri.c_str())) {
		gsize left = 0;
		GLib().strfreev(GLib().bookmark_file_get_applications(file, uri.c_str(), &left, nullptr));
		if (left == 0)
			GLib().bookmark_file_remove_item(file, uri.c_str(), nullptr);
	}
}

// Plans the records of the uses and, for each application that recorded
// one, the drops of its entries beyond maxEntries, oldest first. Linear in
// the list's size.
status_t MakePlan(GBookmarkFile* file, const std::vector<Use>& uses, int32 maxEntries, Plan* plan)
{
	// Each application's stamps: its newest existing one, and every entry.
	std::map<std::string, std::vector<std::pair<gint64, std::string>>> owned;
	for (const Use& use : uses)
		owned.try_emplace(use.application);
	gsize count = 0;
	gchar** uris = GLib().bookmark_file_get_uris(file, &count);
	for (gsize i = 0; i < count; i++) {
		for (auto& [application, entries] : owned) {
			gint64 stamp = ApplicationStamp(file, uris[i], application.c_str());
			if (stamp >= 0)
				entries.emplace_back(stamp, uris[i]);
		}
	}
	GLib().strfreev(uris);
	gint64 newest = 0;
	for (const auto& [application, entries] : owned) {
		for (const auto& entry : entries)
			newest = std::max(newest, entry.first);
	}
	// Later than every stamp already there, even within one clock tick.
	gint64 now = std::max(GLib().get_real_time(), newest + 1);
	for (const Use& use : uses) {
		GLibString uri(GLib().filename_to_uri(use.path.c_str(), nullptr, nullptr));
		if (uri == nullptr)
			return B_BAD_VALUE;
		plan->For(uri.get()).records.emplace_back(&use, now);
		owned[use.application].emplace_back(now, uri.get());
		now++;
	}
	for (auto& [application, entries] : owned) {
		// An entry used again appears twice: its newest stamp counts.
		std::sort(entries.begin(), entries.end(), std::greater<>());
		std::unordered_map<std::string_view, bool> seen;
		size_t kept = 0;
		for (const auto& [stamp, uri] : entries) {
			if (!seen.emplace(uri, true).second)
				continue;
			if (kept++ >= static_cast<size_t>(std::max(maxEntries, 0)))
				plan->For(uri).drops.push_back(application);
		}
	}
	return B_OK;
}

// The text of one element as GLib writes it after the change, parsed from
// the element's own text under the list's root tag (so its prefixes mean
// what they mean in the list); empty when the change removes the entry.
bool ChangedElement(const std::string& text, const Layout& layout, const Element* element,
                    const std::string& uri, const Change& change, std::string* out)
{
	std::string single;
	if (element != nullptr) {
		single = text.substr(0, layout.rootOpenEnd) + "\n" +
		         text.substr(element->begin, element->end - element->begin) + "\n</xbel>\n";
	}
	BookmarkFile file;
	if (Parse(single, &file) != B_OK)
		return false;
	if (element != nullptr && !GLib().bookmark_file_has_item(file.get(), uri.c_str()))
		return false;
	ApplyChange(file.get(), uri, change);
	out->clear();
	if (!GLib().bookmark_file_has_item(file.get(), uri.c_str()))
		return true;
	gsize length = 0;
	GLibString data(GLib().bookmark_file_to_data(file.get(), &length, nullptr));
	if (data == nullptr)
		return false;
	std::string written(data.get(), length);
	Layout own;
	if (!ScanLayout(written, &own) || own.bookmarks.size() != 1)
		return false;
	*out = written.substr(own.bookmarks[0].begin, own.bookmarks[0].end - own.bookmarks[0].begin);
	return true;
}

// The list's text with the planned changes made in place; false when the
// text cannot be edited so (GLib's writer is used then).
bool Splice(const std::string& text, gsize entryCount, const Plan& plan, std::string* out)
{
	Layout layout;
	if (!ScanLayout(text, &layout) || layout.bookmarks.size() != entryCount)
		return false;
	std::unordered_map<std::string_view, const Element*> byHref;
	for (const Element& element : layout.bookmarks) {
		if (!byHref.emplace(element.href, &element).second)
			return false;
	}
	std::vector<Edit> edits;
	std::string added;
	for (const std::string& uri : plan.order) {
		const Change& change = plan.changes.at(uri);
		auto found = byHref.find(uri);
		const Element* element = found != byHref.end() ? found->second : nullptr;
		std::string changed;
		if (!ChangedElement(text, layout, element, uri, change, &changed))
			return false;
		if (element == nullptr) {
			if (!changed.empty())
				added += "  " + changed + "\n";
		} else if (changed.empty()) {
			edits.push_back(RemovalOf(text, *element));
		} else {
			edits.push_back({element->begin, element->end, std::move(changed)});
		}
	}
	if (!added.empty()) {
		if (layout.rootClose > 0 && text[layout.rootClose - 1] != '\n')
			added.insert(0, "\n");
		edits.push_back({layout.rootClose, layout.rootClose, std::move(added)});
	}
	*out = ApplyEdits(text, std::move(edits));
	return true;
}

// Whether a written text holds the plan's outcome and nothing else changed
// in number.
bool Holds(GBookmarkFile* before, GBookmarkFile* after, const Plan& plan)
{
	gsize expected = 0;
	GLib().strfreev(GLib().bookmark_file_get_uris(before, &expected));
	for (const std::string& uri : plan.order) {
		const Change& change = plan.changes.at(uri);
		bool wasThere = GLib().bookmark_file_has_item(before, uri.c_str());
		bool isThere = GLib().bookmark_file_has_item(after, uri.c_str());
		expected += (isThere ? 1 : 0) - (wasThere ? 1 : 0);
		for (const auto& record : change.records) {
			bool dropped = std::find(change.drops.begin(), change.drops.end(),
			                         record.first->application) != change.drops.end();
			if (!dropped && !GLib().bookmark_file_has_application(
			                        after, uri.c_str(), record.first->application.c_str(), nullptr))
				return false;
		}
	}
	gsize count = 0;
	GLib().strfreev(GLib().bookmark_file_get_uris(after, &count));
	return count == expected;
}

} // namespace

status_t Add(const std::string& listPath, const std::vector<Use>& uses, int32 maxEntries,
             Snapshot* written)
{
	if (listPath.empty())
		return B_BAD_VALUE;
	for (const Use& use : uses) {
		if (use.path.empty() || use.path[0] != '/' || use.application.empty())
			return B_BAD_VALUE;
	}
	if (!Libraries::LoadGLib())
		return B_NOT_SUPPORTED;
	status_t status = MakeFolders(FolderOf(listPath));
	if (status != B_OK)
		return status;
	ListLock lock(listPath);
	if (lock.Status() != B_OK)
		return lock.Status();
	std::string text;
	status = ReadText(listPath, &text);
	if (status == B_ENTRY_NOT_FOUND)
		text.clear();
	else if (status != B_OK)
		return status; // a list we cannot read is somebody's data: left as it is
	BookmarkFile file;
	if (Parse(text, &file) != B_OK)
		return B_BAD_DATA;
	Plan plan;
	status = MakePlan(file.get(), uses, maxEntries, &plan);
	if (status != B_OK)
		return status;
	gsize count = 0;
	GLib().strfreev(GLib().bookmark_file_get_uris(file.get(), &count));
	std::string out;
	BookmarkFile check;
	bool spliced = !text.empty() && Splice(text, count, plan, &out) && Parse(out, &check) == B_OK &&
	               Holds(file.get(), check.get(), plan);
	if (!spliced) {
		// A new list, or one shaped beyond the scanner: GLib writes it all.
		for (const std::string& uri : plan.order)
			ApplyChange(file.get(), uri, plan.changes.at(uri));
		gsize length = 0;
		GLibString data(GLib().bookmark_file_to_data(file.get(), &length, nullptr));
		if (data == nullptr)
			return B_ERROR;
		out.assign(data.get(), length);
		check = std::move(file);
	}
	status = Save(listPath, out);
	if (status == B_OK && written != nullptr)
		*written = SnapshotOf(check.get());
	return status;
}

status_t Add(const std::string& listPath, const Use& use, int32 maxEntries)
{
	return Add(listPath, std::vector<Use>{use}, maxEntries);
}

} // namespace Recent
