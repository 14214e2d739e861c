// BNode: an open file system node (file or folder) with its attributes.
#pragma once

#include <sys/stat.h>

#include "Entry.h"
#include "StorageDefs.h"

class BDirectory;

// An open node of the file system. Symbolic links are followed: a node is
// always the file or folder itself. Attributes are Linux extended
// attributes in the "user." namespace ("user." is put before the name
// given); they carry no type on Linux, so the type passed is not stored and
// not checked. Used from one thread at a time; owns its file descriptor.
class BNode
{
public:
	BNode();
	explicit BNode(const char* path);
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& other);
	BNode& operator=(const BNode& other);
	virtual ~BNode();

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* dir, const char* path);
	virtual void Unset();
	status_t InitCheck() const;

	status_t GetStat(struct stat* st) const;
	// Flushes the node's data to the disk (fsync); for a folder, its
	// entries, so that a rename into it survives a crash.
	status_t Sync();

	// Reads up to length bytes of the attribute from offset on; returns
	// the count read or an error (B_ENTRY_NOT_FOUND when there is none).
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
	                 size_t length) const;
	// Writes length bytes at offset: at offset 0 they replace the whole
	// value, further on they go over the old value (a gap is zero-filled).
	// Returns the count written or an error.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	                  size_t length);
	status_t RemoveAttr(const char* name);
	// The attribute's size in bytes, or an error.
	ssize_t GetAttrSize(const char* name) const;

	// The open descriptor, for the storage kit itself.
	int Descriptor() const { return fFd; }

protected:
	// Takes ownership of fd (or of nothing when it is negative) and sets the
	// status; used by subclasses that open their node their own way.
	status_t Adopt(int fd, status_t status);
	// Opens path (absolute) for reading; a node that cannot be read is
	// opened as a bare handle, which still reaches its attributes.
	static int OpenNode(const char* path, int flags, status_t* status);

private:
	int fFd;
	bool fPathOnly; // opened with O_PATH: attributes go through /proc
	status_t fStatus;
};
