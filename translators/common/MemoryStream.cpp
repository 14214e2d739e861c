// MemoryStream: a growable in-memory vistel_stream.
#include "TranslatorCommon.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Translators {

// Implements the stream hooks over one byte vector and one position, with the object itself as the
// cookie. Reads, writes and seeks share that position, while DirectHook works from its own offset
// and leaves it alone.
MemoryStream::MemoryStream() : MemoryStream(std::vector<uint8>()) {}

MemoryStream::MemoryStream(std::vector<uint8> data) : fData(std::move(data))
{
	fStream =
	        vistel_stream{this, ReadHook, WriteHook, SeekHook, PositionHook, SizeHook, DirectHook};
}

int64_t MemoryStream::ReadHook(void* cookie, void* buffer, size_t size)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	// A seek may leave the position past the end; reading there gives 0 bytes, as at the end.
	if (self->fPosition >= self->fData.size())
		return 0;
	size_t count = std::min(size, self->fData.size() - self->fPosition);
	memcpy(buffer, self->fData.data() + self->fPosition, count);
	self->fPosition += count;
	return int64_t(count);
}

int64_t MemoryStream::WriteHook(void* cookie, const void* buffer, size_t size)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	try {
		// Writing past the end fills the gap with zeros: 2 bytes at position 10 of a 4-byte stream
		// make it 12 long.
		if (self->fPosition + size > self->fData.size())
			self->fData.resize(self->fPosition + size);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	if (size > 0)
		memcpy(self->fData.data() + self->fPosition, buffer, size);
	self->fPosition += size;
	return int64_t(size);
}

int64_t MemoryStream::SeekHook(void* cookie, int64_t offset, int whence)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	int64_t base = whence == SEEK_SET   ? 0
	               : whence == SEEK_CUR ? int64_t(self->fPosition)
	                                    : int64_t(self->fData.size());
	// An unknown whence has taken the size as its base above, but is refused before that base is
	// used.
	if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
		return B_BAD_VALUE;
	// Comparing before adding avoids signed overflow. With a base of 10, an offset of -10 is
	// accepted and -11 refused.
	if (offset < -base || offset > INT64_MAX - base)
		return B_BAD_VALUE;
	self->fPosition = size_t(base + offset);
	return int64_t(self->fPosition);
}

int64_t MemoryStream::PositionHook(void* cookie)
{
	return int64_t(static_cast<MemoryStream*>(cookie)->fPosition);
}

int64_t MemoryStream::SizeHook(void* cookie)
{
	return int64_t(static_cast<MemoryStream*>(cookie)->fData.size());
}

void* MemoryStream::DirectHook(void* cookie, int64_t offset, size_t size)
{
	auto* self = static_cast<MemoryStream*>(cookie);
	if (!self->fDirectEnabled || offset < 0)
		return nullptr;
	try {
		// A direct request past the end grows the data. Later growth may move the storage, so the
		// returned pointer holds only until then.
		if (size_t(offset) + size > self->fData.size())
			self->fData.resize(size_t(offset) + size);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
	return self->fData.data() + offset;
}

} // namespace Translators
