// BFile: an open regular file, read and written as a positioned stream.
#pragma once

#include "DataIO.h"
#include "Node.h"

// An open regular file, a BPositionIO over its descriptor. The open mode is
// one of B_READ_ONLY, B_WRITE_ONLY, B_READ_WRITE, or'ed with
// B_CREATE_FILE, B_FAIL_IF_EXISTS (with B_CREATE_FILE: fail when the file
// exists; a symbolic link there is not followed), B_ERASE_FILE (truncate)
// and B_OPEN_AT_END (the position starts at the end). Used from one thread
// at a time; owns its descriptor.
class BFile : public BNode, public BPositionIO
{
public:
	BFile();
	BFile(const char* path, uint32 openMode);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	BFile(const BFile& other);
	BFile& operator=(const BFile& other);
	~BFile() override;

	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);
	void Unset() override;

	bool IsReadable() const;
	bool IsWritable() const;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	uint32 fMode;
};
