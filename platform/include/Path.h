// BPath: an absolute path name held as text.
#pragma once

#include "Entry.h"
#include "StorageDefs.h"

class BDirectory;

// An absolute path in normal form: a relative path is taken from the
// current working folder, and ".", ".." and repeated or trailing slashes
// are resolved in the text (the file system is not asked, so the entry
// need not exist and symbolic links are not followed; ".." above the root
// stays at the root). Used from one thread at a time; owns its text.
class BPath
{
public:
	BPath();
	BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
	explicit BPath(const entry_ref* ref);
	explicit BPath(const BEntry* entry);
	BPath(const BPath& other);
	BPath& operator=(const BPath& other);
	~BPath();

	// leaf may be a relative path (never absolute: B_BAD_VALUE). normalize
	// is accepted for the API's sake: the path is always normalised.
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t Append(const char* path, bool normalize = false);
	void Unset();
	status_t InitCheck() const;

	// nullptr when the path is not initialised.
	const char* Path() const;
	// The last component ("" for the root); nullptr when not initialised.
	const char* Leaf() const;
	status_t GetParent(BPath* path) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }

private:
	char* fName; // owned
	status_t fStatus;
};
