// The freedesktop recent-documents list (recently-used.xbel) read and
// changed on disk through GLib's bookmark file, safely against other
// writers. These calls block on the file; BRoster reaches them through
// Recent::Store's thread.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "SupportDefs.h"

namespace Recent {

// The largest list read. A larger one is treated like a broken one: it
// reads as empty and is never rewritten.
constexpr off_t kMaxListBytes = off_t(128) << 20;

// recently-used.xbel in the user's data folder (find_directory's
// B_USER_DATA_DIRECTORY), looked up on every call. Empty without one.
std::string ListPath();

// What one entry is about to record.
struct Use
{
	std::string path;        // absolute path of the document
	std::string mimeType;    // empty: leave the entry's type as it is
	std::string application; // the application's signature
	std::string exec;        // how to start it, "%u" standing for the file
};

// One entry of a list as read.
struct Entry
{
	std::string path; // local path; empty for an entry that is not a file
	std::string mimeType;
	int64 modified = 0;                                      // microseconds since the epoch
	std::vector<std::pair<std::string, int64>> applications; // signature, stamp

	bool operator==(const Entry&) const = default;
};

// A whole list as read, in the order of the file.
using Snapshot = std::vector<Entry>;

// Who the file on disk is, to notice that another writer replaced it.
struct FileStamp
{
	bool exists = false;
	dev_t device = 0;
	ino_t inode = 0;
	off_t size = 0;
	int64 modified = 0; // nanoseconds

	bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& listPath);

// Reads the list. A missing one is an empty list (B_OK); a list that is not
// a regular file, is larger than kMaxListBytes or cannot be parsed gives
// B_BAD_DATA and an empty snapshot.
status_t Load(const std::string& listPath, Snapshot* snapshot);

// Records the uses in this order, each as used now, under the lock, and
// replaces the list atomically. Of each application that recorded a use,
// the entries beyond maxEntries lose that application's record, the oldest
// by its stamp first; an entry left with no application goes. Other
// applications' records are never dropped, and every entry this call does
// not change keeps its bytes. B_BAD_DATA (and nothing written) when the
// list exists but cannot be read; the list's folder is made when missing.
// written, when given, receives the list as written.
status_t Add(const std::string& listPath, const std::vector<Use>& uses, int32 maxEntries,
             Snapshot* written = nullptr);
status_t Add(const std::string& listPath, const Use& use, int32 maxEntries);

// Which entries a read returns.
struct Query
{
	std::string application;        // empty: any
	std::vector<std::string> types; // empty: any; "image" takes "image/..."
};

// The local paths of the matching entries, newest first (by the
// application's own stamp when one is asked for, else by the entry's
// modification time), each path once, existence not checked (the caller
// skips what has gone).
std::vector<std::string> Find(const Snapshot& snapshot, const Query& query);

// Load, then Find; a missing or broken list gives none.
std::vector<std::string> Read(const std::string& listPath, const Query& query);

// Whether a MIME type is accepted by a list of types or supertypes.
bool TypeMatches(const std::string& type, const std::vector<std::string>& accepted);

} // namespace Recent
