// Encodes a bitmap stream as baseline JPEG at quality 90 with libjpeg-turbo.
#include "JPEGCodec.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

using Translators::BitmapReader;
using Translators::Stream;

namespace JPEGCodec {

namespace {

// Feeds rows from a BitmapReader to libjpeg and passes the compressed bytes through a fixed buffer
// to a Stream. Encode owns the buffers and the state, RunEncoder drives the library, and the
// destination callbacks empty the buffer during that run and at its end. A libjpeg error jumps
// back into RunEncoder, which turns it into a status, and Encode then destroys the compressor on
// success and failure alike.
constexpr int kQuality = 90;
constexpr size_t kOutputBufferSize = 64 * 1024;

struct ErrorManager
{
	// Must stay first: ErrorExit casts libjpeg's pointer to base back to the whole struct.
	jpeg_error_mgr base;
	jmp_buf jump;
};

struct DestinationManager
{
	jpeg_destination_mgr base;
	Stream* stream;
	uint8* buffer;
	status_t status;
};

struct EncodeState
{
	jpeg_compress_struct info;
	ErrorManager error;
	DestinationManager destination;
};

void ErrorExit(j_common_ptr info)
{
	longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OutputMessage(j_common_ptr) {}

void InitDestination(j_compress_ptr info)
{
	auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
	destination->base.next_output_byte = destination->buffer;
	destination->base.free_in_buffer = kOutputBufferSize;
}

boolean EmptyOutput(j_compress_ptr info)
{
	auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
	// The whole buffer is written whatever free_in_buffer says, because libjpeg's contract for
	// this callback leaves that count stale.
	destination->status = destination->stream->WriteAll(destination->buffer, kOutputBufferSize);
	if (destination->status != B_OK)
		ERREXIT(info, JERR_FILE_WRITE);
	InitDestination(info);
	return TRUE;
}

void TermDestination(j_compress_ptr info)
{
	auto* destination = reinterpret_cast<DestinationManager*>(info->dest);
	// Only the filled part is left: with 65000 bytes free, 65536 - 65000 = 536 are written.
	size_t used = kOutputBufferSize - destination->base.free_in_buffer;
	destination->status = destination->stream->WriteAll(destination->buffer, used);
	if (destination->status != B_OK)
		ERREXIT(info, JERR_FILE_WRITE);
}

status_t RunEncoder(EncodeState* state, BitmapReader* reader, uint8* row)
{
	j_compress_ptr info = &state->info;
	// Set before the first libjpeg call, since ErrorExit needs a live jump target. A failed write
	// reports its own status; other libjpeg errors become B_ERROR.
	if (setjmp(state->error.jump))
		return state->destination.status != B_OK ? state->destination.status : B_ERROR;
	jpeg_create_compress(info);
	// Assigned after jpeg_create_compress, which zeroes the struct apart from err and client_data.
	info->dest = &state->destination.base;
	info->image_width = reader->Width();
	info->image_height = reader->Height();
	info->input_components = 4;
	info->in_color_space = JCS_EXT_RGBX;
	jpeg_set_defaults(info);
	jpeg_set_quality(info, kQuality, TRUE);
	jpeg_start_compress(info, TRUE);
	while (info->next_scanline < info->image_height) {
		status_t status = reader->ReadRowRGBA(row);
		if (status != B_OK)
			return status;
		JSAMPROW rows[1] = {row};
		jpeg_write_scanlines(info, rows, 1);
	}
	jpeg_finish_compress(info);
	return B_OK;
}

} // namespace

status_t Encode(BitmapReader& reader, vistel_stream* destination)
{
	if (reader.Width() > JPEG_MAX_DIMENSION || reader.Height() > JPEG_MAX_DIMENSION)
		return B_NOT_SUPPORTED;
	Stream stream(destination);
	std::vector<uint8> output(kOutputBufferSize), row(size_t(reader.Width()) * 4);
	EncodeState state;
	memset(&state, 0, sizeof(state));
	state.info.err = jpeg_std_error(&state.error.base);
	state.error.base.error_exit = ErrorExit;
	state.error.base.output_message = OutputMessage;
	state.destination.base.init_destination = InitDestination;
	state.destination.base.empty_output_buffer = EmptyOutput;
	state.destination.base.term_destination = TermDestination;
	state.destination.stream = &stream;
	state.destination.buffer = output.data();
	status_t status = RunEncoder(&state, &reader, row.data());
	jpeg_destroy_compress(&state.info);
	return status;
}

} // namespace JPEGCodec
