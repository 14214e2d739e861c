// The freedesktop recent-documents list (recently-used.xbel) read and
// changed through GLib's bookmark file, safely against other writers.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

namespace Recent {

// $XDG_DATA_HOME/recently-used.xbel, $HOME/.local/share/... by default;
// read from the environment on every call. Empty when neither is set.
std::string ListPath();

// What one entry is about to record.
struct Use
{
	std::string path;        // absolute path of the document
	std::string mimeType;    // empty: leave the entry's type as it is
	std::string application; // the application's signature
	std::string exec;        // how to start it, "%u" standing for the file
};

// Records a use now, under the lock, replacing the list atomically and
// dropping the least recently modified entries beyond maxEntries.
// B_BAD_DATA (and nothing written) when the list exists but cannot be
// parsed; the list's folder is made when missing.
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
// skips what has gone). A missing or broken list gives none.
std::vector<std::string> Read(const std::string& listPath, const Query& query);

// Whether a MIME type is accepted by a list of types or supertypes.
bool TypeMatches(const std::string& type, const std::vector<std::string>& accepted);

} // namespace Recent
