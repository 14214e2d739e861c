// The checked C++ wrapper over vistel_stream, and peeking at a stream.
#include "TranslatorCommon.h"

namespace Translators {

// Turns the raw hooks of a vistel_stream into calls that finish the job or report why not. Reads
// and writes loop over partial transfers, and the optional size and direct hooks get a fallback
// when absent. Peek builds on these calls to look ahead and put the position back.
int64 Stream::Read(void* buffer, size_t size)
{
	uint8* bytes = static_cast<uint8*>(buffer);
	size_t done = 0;
	while (done < size) {
		int64 count = fStream->read(fStream->cookie, bytes + done, size - done);
		if (count < 0)
			return done > 0 ? int64(done) : count;
		if (count == 0)
			break;
		done += size_t(count);
	}
	return int64(done);
}

status_t Stream::ReadExact(void* buffer, size_t size)
{
	int64 count = Read(buffer, size);
	if (count < 0)
		return status_t(count);
	// A stream that ends early, or fails after some bytes, gives B_BAD_DATA; only a failure before
	// the first byte keeps its own status.
	return size_t(count) == size ? B_OK : B_BAD_DATA;
}

status_t Stream::WriteAll(const void* buffer, size_t size)
{
	const uint8* bytes = static_cast<const uint8*>(buffer);
	size_t done = 0;
	while (done < size) {
		int64 count = fStream->write(fStream->cookie, bytes + done, size - done);
		if (count < 0)
			return status_t(count);
		if (count == 0)
			return B_IO_ERROR;
		done += size_t(count);
	}
	return B_OK;
}

int64 Stream::Seek(int64 offset, int whence)
{
	return fStream->seek(fStream->cookie, offset, whence);
}

int64 Stream::Position()
{
	return fStream->position(fStream->cookie);
}

int64 Stream::Size()
{
	return fStream->size != nullptr ? fStream->size(fStream->cookie) : int64(B_NOT_SUPPORTED);
}

void* Stream::Direct(int64 offset, size_t size)
{
	if (fStream->direct == nullptr)
		return nullptr;
	return fStream->direct(fStream->cookie, offset, size);
}

int64 Peek(vistel_stream* stream, void* buffer, size_t size)
{
	Stream wrapped(stream);
	int64 start = wrapped.Position();
	if (start < 0)
		return start;
	int64 count = wrapped.Read(buffer, size);
	int64 back = wrapped.Seek(start, SEEK_SET);
	// Without the old position the caller would go on from the wrong place, so this error outranks
	// a good count.
	if (back < 0)
		return back;
	return count;
}

} // namespace Translators
