// The vistel_stream view of a BPositionIO.
#include "StreamAdapter.h"

#include "BitmapStream.h"

namespace Translation {

// Wraps a BPositionIO in the table of C callbacks that add-ons use. The position at construction
// becomes offset 0, so an image inside a larger stream looks like a stream of its own. The cookie
// is this object's address, so the adapter must stay in place while the table is in use.
StreamAdapter::StreamAdapter(BPositionIO* stream) : fSource(stream), fBase(stream->Position())
{
	if (fBase < 0)
		fBase = 0;
	fStream = vistel_stream{this, Read, Write, Seek, Position, Size, Direct};
}

status_t StreamAdapter::Rewind()
{
	off_t position = fSource->Seek(fBase, SEEK_SET);
	return position < 0 ? status_t(position) : B_OK;
}

int64_t StreamAdapter::Read(void* cookie, void* buffer, size_t size)
{
	return static_cast<StreamAdapter*>(cookie)->fSource->Read(buffer, size);
}

int64_t StreamAdapter::Write(void* cookie, const void* buffer, size_t size)
{
	return static_cast<StreamAdapter*>(cookie)->fSource->Write(buffer, size);
}

// With a base of 100, seeking to 20 moves the source to 120 and returns 20. Offsets for the other
// modes are passed on unchanged, as they don't count from the start.
int64_t StreamAdapter::Seek(void* cookie, int64_t offset, int whence)
{
	auto* self = static_cast<StreamAdapter*>(cookie);
	if (whence == SEEK_SET) {
		if (offset < 0)
			return B_BAD_VALUE;
		offset += self->fBase;
	}
	off_t position = self->fSource->Seek(offset, uint32(whence));
	if (position < 0)
		return position;
	return position - self->fBase;
}

int64_t StreamAdapter::Position(void* cookie)
{
	auto* self = static_cast<StreamAdapter*>(cookie);
	off_t position = self->fSource->Position();
	return position < 0 ? position : position - self->fBase;
}

int64_t StreamAdapter::Size(void* cookie)
{
	auto* self = static_cast<StreamAdapter*>(cookie);
	off_t size = 0;
	status_t status = self->fSource->GetSize(&size);
	if (status != B_OK)
		return status;
	// A base at or past the end gives 0, not a negative size that would read as an error.
	return size > self->fBase ? size - self->fBase : 0;
}

// Only a BBitmapStream can lend its memory; for other sources null sends the add-on back to Read
// and Write.
void* StreamAdapter::Direct(void* cookie, int64_t offset, size_t size)
{
	auto* self = static_cast<StreamAdapter*>(cookie);
	auto* bitmapStream = dynamic_cast<BBitmapStream*>(self->fSource);
	if (bitmapStream == nullptr || offset < 0)
		return nullptr;
	return bitmapStream->DirectData(self->fBase + offset, size);
}

} // namespace Translation
