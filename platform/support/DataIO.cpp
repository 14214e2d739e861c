// The stream base classes: BDataIO's exact-length loops and BPositionIO's
// sequential access through positioned reads and writes.
#include "DataIO.h"

// Gives byte streams their default behaviour on top of a few raw transfers. The exact-length calls
// loop over Read or Write until the whole size has moved. On a positioned stream, sequential
// access takes the current position, hands it to ReadAt or WriteAt, then seeks past what was
// moved. Errors travel as negative values in the same result as counts and offsets, so the sign is
// tested first.
BDataIO::~BDataIO() = default;

ssize_t BDataIO::Read(void* /*buffer*/, size_t /*size*/)
{
	return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void* /*buffer*/, size_t /*size*/)
{
	return B_NOT_SUPPORTED;
}

status_t BDataIO::Flush()
{
	return B_OK;
}

// Stops early on an error or a zero result, and reports the bytes already read in both cases. For
// size 10, reads of 4, 4 and 0 give B_PARTIAL_READ with a count of 8.
status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
	uint8* out = static_cast<uint8*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t result = Read(out + done, size - done);
		if (result < 0) {
			status = static_cast<status_t>(result);
			break;
		}
		if (result == 0) {
			status = B_PARTIAL_READ;
			break;
		}
		done += static_cast<size_t>(result);
	}
	if (bytesRead != nullptr)
		*bytesRead = done;
	return status;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
	const uint8* in = static_cast<const uint8*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t result = Write(in + done, size - done);
		if (result < 0) {
			status = static_cast<status_t>(result);
			break;
		}
		if (result == 0) {
			status = B_PARTIAL_WRITE;
			break;
		}
		done += static_cast<size_t>(result);
	}
	if (bytesWritten != nullptr)
		*bytesWritten = done;
	return status;
}

BPositionIO::~BPositionIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = ReadAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t result = WriteAt(position, buffer, size);
	if (result > 0)
		Seek(position + result, SEEK_SET);
	return result;
}

// There is no upper limit: a target past length is accepted. With length 100, SEEK_END and -30
// give 70.
off_t BPositionIO::SeekTarget(off_t position, uint32 seekMode, off_t current, off_t length)
{
	off_t base;
	switch (seekMode) {
	case SEEK_SET:
		base = 0;
		break;
	case SEEK_CUR:
		base = current;
		break;
	case SEEK_END:
		base = length;
		break;
	default:
		return B_BAD_VALUE;
	}
	off_t target;
	if (__builtin_add_overflow(base, position, &target) || target < 0)
		return B_BAD_VALUE;
	return target;
}

status_t BPositionIO::SetSize(off_t /*size*/)
{
	return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// Seeking does not change what the stream holds, only where it stands.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t position = Position();
	off_t end = self->Seek(0, SEEK_END);
	// Restored before end is checked, so the error path puts the position back too.
	self->Seek(position, SEEK_SET);
	if (end < 0)
		return static_cast<status_t>(end);
	*size = end;
	return B_OK;
}
