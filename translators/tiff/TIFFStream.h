// libtiff over a vistel_stream: TIFFClientOpenExt with per-handle error and
// warning handlers that stay silent, and a cap on libtiff's allocations.
#pragma once

#include "TranslatorCommon.h"

#include <tiffio.h>

#include <memory>

namespace TiffCodec {

struct TIFFCloser
{
	void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TIFFHandle = std::unique_ptr<TIFF, TIFFCloser>;

// The stream a TIFF handle reads or writes, with offsets counted from where
// the stream stood when it was opened. Lives on the translating thread;
// borrows the stream and must outlive the handle.
class TIFFStream
{
public:
	explicit TIFFStream(vistel_stream* stream);

	// mode is "r" or "w" (memory mapping is always off).
	TIFFHandle Open(const char* mode);
	int64 Base() const { return fBase; }
	// The stream's length from the base, or -1 when it cannot tell.
	int64 Length();

private:
	static tmsize_t ReadHook(thandle_t handle, void* buffer, tmsize_t size);
	static tmsize_t WriteHook(thandle_t handle, void* buffer, tmsize_t size);
	static toff_t SeekHook(thandle_t handle, toff_t offset, int whence);
	static int CloseHook(thandle_t handle);
	static toff_t SizeHook(thandle_t handle);
	static int MapHook(thandle_t handle, void** base, toff_t* size);
	static void UnmapHook(thandle_t handle, void* base, toff_t size);

	Translators::Stream fStream;
	int64 fBase;
};

} // namespace TiffCodec
