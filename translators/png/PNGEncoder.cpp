// Writes a bitmap stream as PNG: 8-bit RGB, or RGBA when any pixel is not
// opaque.
#include "PNGCodec.h"

#include <png.h>

#include <csetjmp>
#include <vector>

using Translators::BitmapReader;
using Translators::Stream;

namespace PNGCodec {

namespace {

// Encode scans the pixels for transparency first, because the PNG header goes out before any row
// and must already say RGB or RGBA. WriteImage then takes one row at a time from the reader, packs
// it in place and hands it to libpng, which sends its output through WriteData. The callbacks
// share one WriteContext: WriteData stores the stream's status there before raising a libpng
// error, and HandleError jumps back into WriteImage.
struct WriteContext
{
	Stream destination;
	jmp_buf jump;
	status_t status = B_OK;
};

void WriteData(png_structp png, png_bytep data, size_t length)
{
	auto* context = static_cast<WriteContext*>(png_get_io_ptr(png));
	context->status = context->destination.WriteAll(data, length);
	if (context->status != B_OK)
		png_error(png, "Write failed");
}

void FlushData(png_structp) {}

void HandleError(png_structp png, png_const_charp)
{
	auto* context = static_cast<WriteContext*>(png_get_error_ptr(png));
	longjmp(context->jump, 1);
}

void HandleWarning(png_structp, png_const_charp) {}

// Keeps RGB, or the whole RGBA, of a row read as R, G, B, A.
void PackRow(uint8* row, uint32 width, bool alpha)
{
	if (alpha)
		return;
	// Packing left to right in place works because the write position never passes the read
	// position: pixel 2 moves from bytes 8-10 to 6-8, while pixel 3 still waits at byte 12.
	for (uint32 x = 0; x < width; x++) {
		row[x * 3] = row[x * 4];
		row[x * 3 + 1] = row[x * 4 + 1];
		row[x * 3 + 2] = row[x * 4 + 2];
	}
}

status_t WriteImage(png_structp png, png_infop info, WriteContext* context, BitmapReader* reader,
                    uint8* row)
{
	// A libpng error resumes here. A failed write keeps its stream status, other errors become
	// B_ERROR. The row buffer lives in Encode, so the jump skips no destructor.
	if (setjmp(context->jump))
		return context->status != B_OK ? context->status : B_ERROR;
	bool alpha = reader->HasAlpha();
	png_set_IHDR(png, info, reader->Width(), reader->Height(), 8,
	             alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (uint32 y = 0; y < reader->Height(); y++) {
		status_t status = reader->ReadRowRGBA(row);
		if (status != B_OK) {
			context->status = status;
			return status;
		}
		PackRow(row, reader->Width(), alpha);
		png_write_row(png, row);
	}
	png_write_end(png, info);
	return B_OK;
}

} // namespace

status_t Encode(BitmapReader& reader, vistel_stream* destination)
{
	status_t status = reader.ScanAlpha();
	if (status != B_OK)
		return status;
	std::vector<uint8> row;
	try {
		// Four bytes per pixel even for RGB output, since rows arrive as RGBA before PackRow
		// shrinks them.
		row.resize(size_t(reader.Width()) * 4);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	WriteContext context{Stream(destination), {}};
	png_structp png =
	        png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, HandleError, HandleWarning);
	if (png == nullptr)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (info == nullptr) {
		png_destroy_write_struct(&png, nullptr);
		return B_NO_MEMORY;
	}
	png_set_write_fn(png, &context, WriteData, FlushData);
	status = WriteImage(png, info, &context, &reader, row.data());
	png_destroy_write_struct(&png, &info);
	return status;
}

} // namespace PNGCodec
