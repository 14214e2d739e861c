// Presents a BPositionIO to translator add-ons as a vistel_stream.
#pragma once

#include "DataIO.h"
#include "TranslatorAddOn.h"

namespace Translation {

// Offsets seen by the add-on count from the stream's position when the
// adapter was made, so an add-on may seek to 0 for "the start of the data".
// A BBitmapStream also offers its rows through the direct hook. Borrows the
// stream; lives on the calling thread for one add-on call.
class StreamAdapter
{
public:
	explicit StreamAdapter(BPositionIO* stream);

	vistel_stream* Raw() { return &fStream; }
	// Moves the stream back to where the adapter began.
	status_t Rewind();

private:
	static int64_t Read(void* cookie, void* buffer, size_t size);
	static int64_t Write(void* cookie, const void* buffer, size_t size);
	static int64_t Seek(void* cookie, int64_t offset, int whence);
	static int64_t Position(void* cookie);
	static int64_t Size(void* cookie);
	static void* Direct(void* cookie, int64_t offset, size_t size);

	BPositionIO* fSource;
	off_t fBase;
	vistel_stream fStream;
};

} // namespace Translation
