// Byte streams: BDataIO (sequential), BPositionIO (random access) and the
// in-memory streams BMallocIO (growable, owns its buffer) and BMemoryIO
// (a fixed caller-owned buffer).
#pragma once

#include <cstdio> // SEEK_SET, SEEK_CUR, SEEK_END

#include "SupportDefs.h"

// A sequential stream. Read and Write return the number of bytes moved, or a
// negative status. The base versions return B_NOT_SUPPORTED, so a read-only
// stream need only override Read. Not locked; one thread at a time.
class BDataIO
{
public:
	BDataIO() = default;
	virtual ~BDataIO();

	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;

	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	virtual status_t Flush();

	// Loop over Read/Write until all size bytes have moved. A short stream
	// gives B_PARTIAL_READ / B_PARTIAL_WRITE; bytesRead/bytesWritten (may be
	// null) receive what did move.
	status_t ReadExactly(void* buffer, size_t size, size_t* bytesRead = nullptr);
	status_t WriteExactly(const void* buffer, size_t size, size_t* bytesWritten = nullptr);
};

// A stream with a position: Read and Write go through ReadAt and WriteAt at
// Position() and advance it. A negative position gives B_BAD_VALUE.
class BPositionIO : public BDataIO
{
public:
	BPositionIO() = default;
	~BPositionIO() override;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;

	// seekMode is SEEK_SET, SEEK_CUR or SEEK_END. Returns the new position, or
	// a negative status (and the position unchanged).
	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	// The base SetSize returns B_ERROR; GetSize seeks to the end and back.
	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;

protected:
	// Where a Seek lands for a stream at current whose data ends at length:
	// the new position, or B_BAD_VALUE for an unknown mode, an overflow or a
	// position before the start.
	static off_t SeekTarget(off_t position, uint32 seekMode, off_t current, off_t length);
};

// A growable stream in memory. Writing past the end grows it (a gap is zero
// filled). Owns its buffer; one thread at a time.
class BMallocIO : public BPositionIO
{
public:
	BMallocIO();
	~BMallocIO() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	// Growing zero fills; shrinking keeps the position.
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	// The buffer grows in multiples of blockSize bytes (at least 1; 256 by default).
	void SetBlockSize(size_t blockSize);
	// The bytes written so far; nullptr while empty. Valid until the next write.
	const void* Buffer() const { return fData; }
	size_t BufferLength() const { return fLength; }

private:
	status_t Reserve(size_t length);

	size_t fBlockSize = 256;
	size_t fMallocSize = 0;
	size_t fLength = 0;
	char* fData = nullptr;
	off_t fPosition = 0;
};

// A stream over a fixed buffer the caller owns. Built from a const pointer it
// is read-only (writes give B_NOT_ALLOWED); built from a non-const pointer it
// is writable within the buffer's size and never grows beyond it. Borrows the
// buffer; one thread at a time.
class BMemoryIO : public BPositionIO
{
public:
	BMemoryIO(void* data, size_t length);
	BMemoryIO(const void* data, size_t length);
	~BMemoryIO() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	// The length may be set anywhere from 0 to the buffer size.
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	bool fReadOnly;
	char* fBuffer;
	size_t fLength;
	size_t fBufferSize;
	off_t fPosition = 0;
};
