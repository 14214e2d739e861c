// BDirectory: an open folder, listed entry by entry and used to make files.
#pragma once

#include <dirent.h>

#include "Node.h"

class BFile;

// An open folder. Listing (GetNextRef, GetNextEntry) walks the entries in file system order,
// skipping "." and ".."; Rewind starts again; CountEntries counts without disturbing the walk.
// Paths given to it are relative to the folder unless absolute. Used from one thread at a time;
// owns its descriptors and its path.
class BDirectory : public BNode
{
public:
	BDirectory();
	explicit BDirectory(const char* path);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	BDirectory(const BDirectory* dir, const char* path);
	BDirectory(const BDirectory& other);
	BDirectory& operator=(const BDirectory& other);
	~BDirectory() override;

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset() override;

	status_t GetEntry(BEntry* entry) const;
	bool IsRootDirectory() const;

	// B_ENTRY_NOT_FOUND at the end of the listing.
	status_t GetNextRef(entry_ref* ref);
	// With traverse, a link that leads nowhere is given as the link itself,
	// so that one dangling link does not end the walk.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t Rewind();
	int32 CountEntries() const;

	// path must name an existing entry (B_ENTRY_NOT_FOUND otherwise).
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	// Whether path (relative or absolute) exists and is of a kind in
	// nodeFlags (node_flavor bits).
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	// Whether entry lies in this folder or below it.
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

	// Creates (or, unless failIfExists, opens and erases) a file, opened
	// read-write into file when file is not nullptr.
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);
	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t CreateSymLink(const char* path, const char* linkToPath);

	// The folder's absolute path as it was opened; nullptr when unset.
	const char* PathName() const { return fPath; }

private:
	status_t OpenPath(const char* absolutePath);
	status_t ChildPath(const char* path, char* buffer, size_t size) const;
	status_t StartListing();

	char* fPath; // owned
	DIR* fListing;
	dev_t fDevice;
	ino_t fInode;
};
