// Decodes JPEG with libjpeg-turbo into B_RGB32 rows, upright by the EXIF
// orientation. Errors leave by longjmp instead of exit(); a progress monitor
// bounds the number of progressive scans, which libjpeg-turbo 2.1 does not.
#include "JPEGCodec.h"

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

using Translators::BitmapWriter;
using Translators::Stream;

namespace JPEGCodec {

namespace {

constexpr int kScanLimit = 100;
constexpr size_t kInputBufferSize = 64 * 1024;
// Working memory beyond the output (coefficients of progressive files).
constexpr uint64 kMemoryBase = 64 * 1024 * 1024;
constexpr uint64 kMemoryPerPixel = 8;

struct ErrorManager
{
	jpeg_error_mgr base;
	jmp_buf jump;
};

struct SourceManager
{
	jpeg_source_mgr base;
	Stream* stream;
	uint8* buffer;
	bool ended;
};

// Everything the decoder keeps while libjpeg may longjmp: plain data only.
struct DecodeState
{
	jpeg_decompress_struct info;
	ErrorManager error;
	SourceManager source;
	jpeg_progress_mgr progress;
	uint8* scanline;
	bool truncated;
};

void ErrorExit(j_common_ptr info)
{
	longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

void OutputMessage(j_common_ptr) {}

void Progress(j_common_ptr common)
{
	if (!common->is_decompressor)
		return;
	auto* info = reinterpret_cast<j_decompress_ptr>(common);
	if (info->input_scan_number > kScanLimit)
		ERREXIT(common, JERR_NOT_COMPILED);
}

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr info)
{
	auto* source = reinterpret_cast<SourceManager*>(info->src);
	int64 count = source->ended ? 0 : source->stream->Read(source->buffer, kInputBufferSize);
	if (count <= 0) {
		// A fake end-of-image lets libjpeg finish what it has.
		source->ended = true;
		source->buffer[0] = 0xff;
		source->buffer[1] = JPEG_EOI;
		count = 2;
	}
	source->base.next_input_byte = source->buffer;
	source->base.bytes_in_buffer = size_t(count);
	return TRUE;
}

void SkipInput(j_decompress_ptr info, long count)
{
	auto* source = reinterpret_cast<SourceManager*>(info->src);
	while (count > 0) {
		if (size_t(count) <= source->base.bytes_in_buffer) {
			source->base.next_input_byte += count;
			source->base.bytes_in_buffer -= size_t(count);
			return;
		}
		count -= long(source->base.bytes_in_buffer);
		FillInput(info);
	}
}

void TermSource(j_decompress_ptr) {}

// Where stored pixel (x, y) of a width x height image goes when shown.
inline void Orient(int orientation, uint32 x, uint32 y, uint32 width, uint32 height, uint32* outX,
                   uint32* outY)
{
	switch (orientation) {
	case 2:
		*outX = width - 1 - x;
		*outY = y;
		break;
	case 3:
		*outX = width - 1 - x;
		*outY = height - 1 - y;
		break;
	case 4:
		*outX = x;
		*outY = height - 1 - y;
		break;
	case 5:
		*outX = y;
		*outY = x;
		break;
	case 6:
		*outX = height - 1 - y;
		*outY = x;
		break;
	case 7:
		*outX = height - 1 - y;
		*outY = width - 1 - x;
		break;
	case 8:
		*outX = y;
		*outY = width - 1 - x;
		break;
	default:
		*outX = x;
		*outY = y;
		break;
	}
}

int FindOrientation(j_decompress_ptr info)
{
	for (jpeg_saved_marker_ptr marker = info->marker_list; marker != nullptr;
	     marker = marker->next) {
		if (marker->marker == JPEG_APP0 + 1)
			return OrientationFromExif(marker->data, marker->data_length);
	}
	return 1;
}

// Converts a CMYK scanline in place into B, G, R, A (Adobe files store the
// channels inverted, which is what libjpeg hands back for them).
void ConvertCMYK(uint8* row, uint32 width, bool inverted)
{
	for (uint32 x = 0; x < width; x++, row += 4) {
		uint32 c = row[0], m = row[1], y = row[2], k = row[3];
		if (!inverted) {
			c = 255 - c;
			m = 255 - m;
			y = 255 - y;
			k = 255 - k;
		}
		row[0] = uint8((y * k + 127) / 255);
		row[1] = uint8((m * k + 127) / 255);
		row[2] = uint8((c * k + 127) / 255);
		row[3] = 255;
	}
}

void StoreScanline(DecodeState* state, BitmapWriter* writer, int orientation, uint32 y)
{
	uint32 width = state->info.output_width;
	uint32 height = state->info.output_height;
	if (state->info.out_color_space == JCS_CMYK)
		ConvertCMYK(state->scanline, width, state->info.saw_Adobe_marker);
	const uint32* pixels = reinterpret_cast<const uint32*>(state->scanline);
	for (uint32 x = 0; x < width; x++) {
		uint32 outX, outY;
		Orient(orientation, x, y, width, height, &outX, &outY);
		memcpy(writer->Row(outY) + size_t(outX) * 4, pixels + x, 4);
	}
}

// The part libjpeg may leave by longjmp.
status_t RunDecoder(DecodeState* state, BitmapWriter* writer, std::vector<uint8>* scanline)
{
	j_decompress_ptr info = &state->info;
	if (setjmp(state->error.jump))
		return B_BAD_DATA;
	jpeg_create_decompress(info);
	info->src = &state->source.base;
	info->progress = &state->progress;
	jpeg_save_markers(info, JPEG_APP0 + 1, 0xffff);
	jpeg_read_header(info, TRUE);
	status_t status = Translators::CheckImageSize(info->image_width, info->image_height);
	if (status != B_OK)
		return status;
	info->mem->max_memory_to_use =
	        long(kMemoryBase + kMemoryPerPixel * uint64(info->image_width) * info->image_height);
	int orientation = FindOrientation(info);
	bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
	info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
	jpeg_start_decompress(info);
	uint32 width = info->output_width, height = info->output_height;
	if (info->output_components != 4)
		return B_BAD_DATA;
	bool swap = orientation >= 5;
	status = writer->Begin(swap ? height : width, swap ? width : height, Translators::kColorRGB32);
	if (status != B_OK)
		return status;
	bool direct = orientation == 1 && !cmyk;
	// Rotated rows are scattered; clear them first in case the data ends early.
	if (orientation != 1 && writer->IsDirect())
		writer->ClearRowsFrom(0);
	if (!direct) {
		scanline->resize(size_t(width) * 4);
		state->scanline = scanline->data();
	}
	while (info->output_scanline < height) {
		uint32 y = info->output_scanline;
		JSAMPROW row = direct ? writer->Row(y) : state->scanline;
		if (jpeg_read_scanlines(info, &row, 1) != 1)
			break;
		if (!direct)
			StoreScanline(state, writer, orientation, y);
		// A baseline file that has run out gives nothing more worth the
		// time: keep the rows it had and stop.
		if (state->source.ended && !jpeg_has_multiple_scans(info)) {
			state->truncated = true;
			break;
		}
	}
	if (info->output_scanline < height) {
		state->truncated = true;
		if (orientation == 1)
			writer->ClearRowsFrom(info->output_scanline);
		jpeg_abort_decompress(info);
	} else {
		jpeg_finish_decompress(info);
	}
	return B_OK;
}

} // namespace

status_t Decode(vistel_stream* source, vistel_extension*, vistel_stream* destination)
{
	Stream stream(source);
	std::vector<uint8> input(kInputBufferSize), scanline;
	DecodeState state;
	memset(&state, 0, sizeof(state));
	state.info.err = jpeg_std_error(&state.error.base);
	state.error.base.error_exit = ErrorExit;
	state.error.base.output_message = OutputMessage;
	state.source.base = {nullptr,   0, InitSource, FillInput, SkipInput, jpeg_resync_to_restart,
	                     TermSource};
	state.source.stream = &stream;
	state.source.buffer = input.data();
	state.progress.progress_monitor = Progress;
	BitmapWriter writer(destination);
	status_t status = RunDecoder(&state, &writer, &scanline);
	jpeg_destroy_decompress(&state.info);
	if (status != B_OK)
		return status;
	return writer.Finish();
}

} // namespace JPEGCodec
