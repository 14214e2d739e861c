// BMemoryIO: a stream over a caller's buffer that never reaches past it.
#include "DataIO.h"

#include <cstring>

// Presents a fixed block of caller-owned memory as a seekable stream, which neither copies nor
// frees it. fBufferSize is the capacity and stays fixed, while fLength is the readable part and
// moves between 0 and that capacity. A null block counts as having no room at all.
BMemoryIO::BMemoryIO(void* data, size_t length)
    : fReadOnly(false), fBuffer(static_cast<char*>(data)), fLength(data != nullptr ? length : 0),
      fBufferSize(fLength)
{
}

BMemoryIO::BMemoryIO(const void* data, size_t length)
    : fReadOnly(true), fBuffer(static_cast<char*>(const_cast<void*>(data))),
      fLength(data != nullptr ? length : 0), fBufferSize(fLength)
{
}

BMemoryIO::~BMemoryIO() = default;

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || buffer == nullptr)
		return B_BAD_VALUE;
	if (static_cast<uint64>(position) >= fLength)
		return 0;
	size_t available = fLength - static_cast<size_t>(position);
	size_t count = size < available ? size : available;
	std::memcpy(buffer, fBuffer + position, count);
	return static_cast<ssize_t>(count);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	// Tested before the subtraction below, which would otherwise wrap around.
	if (static_cast<uint64>(position) >= fBufferSize)
		return 0;
	// Writes are cut at the capacity: 10 bytes at position 12 of a 16-byte buffer store 4 and
	// return 4.
	size_t room = fBufferSize - static_cast<size_t>(position);
	size_t count = size < room ? size : room;
	std::memmove(fBuffer + position, buffer, count);
	size_t end = static_cast<size_t>(position) + count;
	if (end > fLength)
		fLength = end;
	return static_cast<ssize_t>(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = SeekTarget(position, seekMode, fPosition, static_cast<off_t>(fLength));
	if (target < 0)
		return target;
	fPosition = target;
	return fPosition;
}

// Moves only the readable end and touches no bytes, so growing again after a shrink brings the old
// contents back.
status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || static_cast<uint64>(size) > fBufferSize)
		return B_BAD_VALUE;
	fLength = static_cast<size_t>(size);
	return B_OK;
}

status_t BMemoryIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = static_cast<off_t>(fLength);
	return B_OK;
}
