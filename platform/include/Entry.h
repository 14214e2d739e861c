// Entries of the file system: BEntry, the object that looks one up, and
// (from EntryRef.h) the entry_ref value that names one.
#pragma once

#include <sys/stat.h>

#include <ctime>

#include "EntryRef.h"
#include "SupportDefs.h"

class BDirectory;
class BPath;

// One entry of the file system, found by path, by ref or by folder and
// name, with or without following a symbolic link at the end. It holds the
// entry's folder and leaf name (not an open file), so it can name an entry
// that does not exist (yet). Used from any one thread at a time; owns its
// strings.
class BEntry
{
public:
	BEntry();
	explicit BEntry(const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	BEntry& operator=(const BEntry& other);
	~BEntry();

	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	// path relative to dir (or absolute, then dir is ignored).
	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	void Unset();
	status_t InitCheck() const;

	bool Exists() const;
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;
	// buffer must hold B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;
	status_t GetStat(struct stat* st) const;
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;

	// newName is a leaf (same folder) or a path (relative to the entry's
	// folder); on success the entry names the new place.
	status_t Rename(const char* newName, bool clobber = false);
	status_t MoveTo(BDirectory* dir, const char* newName = nullptr, bool clobber = false);
	// Removes the entry (a file, link or empty folder); the object stays
	// initialised and names what is now a missing entry.
	status_t Remove();

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
	status_t SetToAbsolute(const char* path, bool traverse);
	status_t FullPath(char* buffer, size_t size) const;

	char* fDirectoryPath; // absolute, normalised folder path; owned
	char* fName;          // leaf name; owned
	status_t fStatus;
};

status_t get_ref_for_path(const char* path, entry_ref* ref);
