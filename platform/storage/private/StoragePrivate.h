// Path handling shared by the storage classes: making paths absolute,
// normalising them in text, resolving an entry's folder, and turning
// entry_refs back into paths through the folder cache.
#pragma once

#include <sys/stat.h>

#include <string>

#include "Entry.h"

namespace Storage {

// The status for a failed system call's errno.
inline status_t ErrnoStatus(int error)
{
	return error > 0 ? -error : B_ERROR;
}

// A leaf name as an entry_ref or a folder listing holds it: not empty, no
// slash, not "." or "..", shorter than B_FILE_NAME_LENGTH.
bool IsValidLeaf(const char* name);

// path made absolute against the current folder (not normalised).
status_t MakeAbsolute(const char* path, std::string* absolute);

// An absolute path with ".", ".." and repeated or trailing slashes resolved
// in the text alone.
std::string NormalizeText(const std::string& absolutePath);

// Splits an absolute, normalised path into folder and leaf; the root is
// folder "/" and leaf ".".
void SplitPath(const std::string& path, std::string* folder, std::string* leaf);

// Joins a folder and a leaf as SplitPath produced them.
std::string JoinPath(const std::string& folder, const std::string& leaf);

// Finds where path's entry is: its folder as the kernel resolves it
// (symbolic links in the folder part resolved, the folder must exist) and
// its leaf, which need not exist. With traverse, a symbolic link at the end
// is followed to its target, which must exist.
status_t ResolveEntry(const char* path, bool traverse, std::string* folder, std::string* leaf);

// The process-wide cache that maps a folder's (device, inode) to its path,
// so that an entry_ref (which names its folder by inode) can be turned back
// into a path. Every ref the kit makes records its folder here; a cached
// path is used only while it still leads to that same folder, so a folder
// that was moved or removed gives B_ENTRY_NOT_FOUND rather than a wrong
// path. Thread-safe.
void RememberFolder(dev_t device, ino_t inode, const std::string& path);
status_t LookupFolder(dev_t device, ino_t inode, std::string* path);

// Makes a ref for the entry leaf in folder (which must exist) and records
// the folder in the cache.
status_t MakeRef(const std::string& folder, const std::string& leaf, entry_ref* ref);

// The absolute path an entry_ref names (its entry need not exist).
status_t RefToPath(const entry_ref* ref, std::string* path);

} // namespace Storage
