// libtiff's client procedures over a vistel_stream.
#include "TIFFStream.h"

#include "TIFFCodec.h"

namespace TiffCodec {

namespace {

// libtiff's messages are of no use to the viewer; a failing call's status
// is what counts.
int SilentHandler(TIFF*, void*, const char*, const char*, va_list)
{
	// Nonzero marks the message as handled, so libtiff does not pass it on to its global handlers.
	return 1;
}

} // namespace

// fBase is read through fStream, so fStream has to stay declared before it in the class.
TIFFStream::TIFFStream(vistel_stream* stream) : fStream(stream), fBase(fStream.Position()) {}

TIFFHandle TIFFStream::Open(const char* mode)
{
	if (fBase < 0)
		return nullptr;
	TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
	if (options == nullptr)
		return nullptr;
	TIFFOpenOptionsSetErrorHandlerExtR(options, SilentHandler, nullptr);
	TIFFOpenOptionsSetWarningHandlerExtR(options, SilentHandler, nullptr);
	TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(kMaxAllocationBytes));
	// Only the first letter of mode is used: "w" becomes "wm", where m turns memory mapping off.
	char fullMode[4] = {mode[0], 'm', '\0', '\0'};
	TIFF* tiff = TIFFClientOpenExt("stream", fullMode, this, ReadHook, WriteHook, SeekHook,
	                               CloseHook, SizeHook, MapHook, UnmapHook, options);
	TIFFOpenOptionsFree(options);
	return TIFFHandle(tiff);
}

int64 TIFFStream::Length()
{
	int64 size = fStream.Size();
	// With the base at 20, a size of 100 gives 80; a negative size also ends up as -1.
	return size < fBase ? -1 : size - fBase;
}

tmsize_t TIFFStream::ReadHook(thandle_t handle, void* buffer, tmsize_t size)
{
	auto* self = static_cast<TIFFStream*>(handle);
	if (size <= 0)
		return 0;
	int64 count = self->fStream.Read(buffer, size_t(size));
	return count < 0 ? -1 : tmsize_t(count);
}

tmsize_t TIFFStream::WriteHook(thandle_t handle, void* buffer, tmsize_t size)
{
	auto* self = static_cast<TIFFStream*>(handle);
	if (size <= 0)
		return 0;
	return self->fStream.WriteAll(buffer, size_t(size)) == B_OK ? size : -1;
}

toff_t TIFFStream::SeekHook(thandle_t handle, toff_t offset, int whence)
{
	auto* self = static_cast<TIFFStream*>(handle);
	// Offsets come from the file: keep them inside int64 before adding.
	if (offset > toff_t(INT64_MAX / 2))
		return toff_t(-1);
	int64 position;
	// Only SEEK_SET counts from the base: with the base at 20, offset 8 seeks to 28 and returns 8.
	// Other origins already lie in the stream's own coordinates.
	if (whence == SEEK_SET)
		position = self->fStream.Seek(self->fBase + int64(offset), SEEK_SET);
	else
		position = self->fStream.Seek(int64(offset), whence);
	// Catches failed seeks, which are negative, as well as positions before the base.
	if (position < self->fBase)
		return toff_t(-1);
	return toff_t(position - self->fBase);
}

int TIFFStream::CloseHook(thandle_t)
{
	// The stream is borrowed, so closing the TIFF handle leaves it open.
	return 0;
}

toff_t TIFFStream::SizeHook(thandle_t handle)
{
	int64 length = static_cast<TIFFStream*>(handle)->Length();
	// toff_t is unsigned, so -1 would read as an enormous file.
	return length < 0 ? 0 : toff_t(length);
}

int TIFFStream::MapHook(thandle_t, void**, toff_t*)
{
	return 0;
}

void TIFFStream::UnmapHook(thandle_t, void*, toff_t) {}

} // namespace TiffCodec
