// BMallocIO: a growable in-memory stream; every size is checked before it is
// used, and failing to grow leaves the stream as it was.
#include "DataIO.h"

#include <cstdlib>
#include <cstring>

namespace {

// Streams larger than this are refused; it keeps off_t and ssize_t
// arithmetic safe on every platform.
constexpr size_t kMaxLength = static_cast<size_t>(INT64_MAX / 2);

} // namespace

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO()
{
	std::free(fData);
}

status_t BMallocIO::Reserve(size_t length)
{
	if (length <= fMallocSize)
		return B_OK;
	if (length > kMaxLength)
		return B_NO_MEMORY;
	size_t blocks = length / fBlockSize + (length % fBlockSize != 0 ? 1 : 0);
	size_t newSize = blocks * fBlockSize;
	if (newSize / fBlockSize != blocks)
		return B_NO_MEMORY;
	char* newData = static_cast<char*>(std::realloc(fData, newSize));
	if (newData == nullptr)
		return B_NO_MEMORY;
	fData = newData;
	fMallocSize = newSize;
	return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || buffer == nullptr)
		return B_BAD_VALUE;
	if (static_cast<uint64>(position) >= fLength)
		return 0;
	size_t available = fLength - static_cast<size_t>(position);
	size_t count = size < available ? size : available;
	std::memcpy(buffer, fData + position, count);
	return static_cast<ssize_t>(count);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	if (static_cast<uint64>(position) > kMaxLength || size > kMaxLength - size_t(position))
		return B_NO_MEMORY;
	size_t end = static_cast<size_t>(position) + size;
	if (end > fLength) {
		status_t status = Reserve(end);
		if (status != B_OK)
			return status;
		// Bytes between the old end and the write position read as zero.
		if (static_cast<size_t>(position) > fLength)
			std::memset(fData + fLength, 0, static_cast<size_t>(position) - fLength);
	}
	std::memmove(fData + position, buffer, size);
	if (end > fLength)
		fLength = end;
	return static_cast<ssize_t>(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = SeekTarget(position, seekMode, fPosition, static_cast<off_t>(fLength));
	if (target < 0)
		return target;
	fPosition = target;
	return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0 || static_cast<uint64>(size) > kMaxLength)
		return B_BAD_VALUE;
	size_t length = static_cast<size_t>(size);
	if (length > fLength) {
		status_t status = Reserve(length);
		if (status != B_OK)
			return status;
		std::memset(fData + fLength, 0, length - fLength);
	}
	fLength = length;
	return B_OK;
}

status_t BMallocIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	*size = static_cast<off_t>(fLength);
	return B_OK;
}

void BMallocIO::SetBlockSize(size_t blockSize)
{
	fBlockSize = blockSize > 0 ? blockSize : 1;
}
