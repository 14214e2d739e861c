// Entries of the file system: the entry_ref value that names one (folder
// plus leaf name) and BEntry, the object that looks one up.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "SupportDefs.h"

class BDirectory;
class BPath;

// Names an entry by the folder that holds it and its leaf name: device and
// directory are st_dev and st_ino of the parent folder. The entry itself
// need not exist, its folder must. A plain value: copied and compared by
// value, the name deep-copied. Header-only so that messages can carry refs
// without linking the storage kit; turning a ref into a path is the storage
// kit's business (BPath, BEntry). Linux cannot open a folder by inode, so
// the kit remembers the path of every folder it made a ref for and checks
// on each use that the path still leads to that folder: a ref whose folder
// was moved, removed or never seen by this process gives B_ENTRY_NOT_FOUND
// (until the folder is seen again). The name is the leaf's bytes as the
// file system holds them; "", ".", ".." and names with a slash are refused
// with B_BAD_VALUE (only the root's own ref is named ".").
struct entry_ref
{
	entry_ref() = default;

	entry_ref(dev_t dev, ino_t dir, const char* leaf) : device(dev), directory(dir)
	{
		set_name(leaf);
	}

	entry_ref(const entry_ref& other) : device(other.device), directory(other.directory)
	{
		set_name(other.name);
	}

	entry_ref& operator=(const entry_ref& other)
	{
		if (this != &other) {
			device = other.device;
			directory = other.directory;
			set_name(other.name);
		}
		return *this;
	}

	~entry_ref() { std::free(name); }

	// Copies leaf; nullptr clears the name. B_NO_MEMORY leaves no name.
	status_t set_name(const char* leaf)
	{
		std::free(name);
		name = nullptr;
		if (leaf == nullptr)
			return B_OK;
		name = strdup(leaf);
		return name != nullptr ? B_OK : B_NO_MEMORY;
	}

	bool operator==(const entry_ref& other) const
	{
		if (device != other.device || directory != other.directory)
			return false;
		if (name == nullptr || other.name == nullptr)
			return name == other.name;
		return std::strcmp(name, other.name) == 0;
	}

	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	// A strict order (device, directory, name; no name first) for sorted
	// containers.
	bool operator<(const entry_ref& other) const
	{
		if (device != other.device)
			return device < other.device;
		if (directory != other.directory)
			return directory < other.directory;
		if (name == nullptr || other.name == nullptr)
			return name == nullptr && other.name != nullptr;
		return std::strcmp(name, other.name) < 0;
	}

	dev_t device = (dev_t)-1;
	ino_t directory = (ino_t)-1;
	char* name = nullptr;
};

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
