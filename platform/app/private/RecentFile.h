// The pieces the reader and the writer of recently-used.xbel share: the
// file's text, read safely, and GLib's parsed view of it.
#pragma once

#include <memory>
#include <string>

#include "GLibLibrary.h"
#include "RecentDocuments.h"

namespace Recent {

using Libraries::GLib;

struct BookmarkFileDeleter
{
	void operator()(GBookmarkFile* file) const { GLib().bookmark_file_free(file); }
};
using BookmarkFile = std::unique_ptr<GBookmarkFile, BookmarkFileDeleter>;

struct GFreeDeleter
{
	void operator()(void* memory) const { GLib().free(memory); }
};
using GLibString = std::unique_ptr<char, GFreeDeleter>;

// The list's bytes. B_ENTRY_NOT_FOUND when there is no list; B_BAD_DATA for
// anything but a regular file of at most kMaxListBytes. Never blocks on a
// pipe or a device put in the list's place.
status_t ReadText(const std::string& listPath, std::string* text);

// GLib's view of a list's text; B_BAD_DATA when GLib cannot parse it,
// B_NOT_SUPPORTED when GLib cannot be opened. An empty text is an empty list.
status_t Parse(const std::string& text, BookmarkFile* file);

// Microseconds since the epoch of an application's stamp on an entry; -1
// when the application has no record there.
gint64 ApplicationStamp(GBookmarkFile* file, const char* uri, const char* application);

// Everything the queries need of a parsed list.
Snapshot SnapshotOf(GBookmarkFile* file);

} // namespace Recent
