// Reads PNG through libpng's ordinary API. libpng 1.6.39 treats an oversized
// chunk as a benign error on reading and would allocate for it, so benign
// errors are made fatal and chunk memory, chunk count and the image size are
// bounded before any row is read.
#include "PNGCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

using Translators::BitmapWriter;
using Translators::Stream;

namespace PNGCodec {

namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kHeaderBytes = kSignatureSize + 8 + 13; // signature, IHDR length+type+data
constexpr png_alloc_size_t kChunkMemoryLimit = 8 * 1024 * 1024;
constexpr png_uint_32 kChunkCountLimit = 1000;

using Translation::GetBig32;

struct ReadContext
{
	Stream source;
	jmp_buf jump;
};

void ReadData(png_structp png, png_bytep data, size_t length)
{
	auto* context = static_cast<ReadContext*>(png_get_io_ptr(png));
	if (context->source.ReadExact(data, length) != B_OK)
		png_error(png, "Read past the end of the data");
}

void HandleError(png_structp png, png_const_charp)
{
	auto* context = static_cast<ReadContext*>(png_get_error_ptr(png));
	longjmp(context->jump, 1);
}

void HandleWarning(png_structp, png_const_charp) {}

// Sets the transformations that turn every PNG into 8-bit B, G, R, A and
// returns the colour space of the result.
uint32 SetTransformations(png_structp png, png_infop info)
{
	int colorType = png_get_color_type(png, info);
	int bitDepth = png_get_bit_depth(png, info);
	bool hasAlpha =
	        (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
	if (colorType == PNG_COLOR_TYPE_PALETTE)
		png_set_palette_to_rgb(png);
	if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
		png_set_expand_gray_1_2_4_to_8(png);
	if (png_get_valid(png, info, PNG_INFO_tRNS))
		png_set_tRNS_to_alpha(png);
	if (bitDepth == 16)
		png_set_strip_16(png);
	if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
		png_set_gray_to_rgb(png);
	png_set_bgr(png);
	if (!hasAlpha)
		png_set_filler(png, 0xff, PNG_FILLER_AFTER);
	return hasAlpha ? Translators::kColorRGBA32 : Translators::kColorRGB32;
}

// The part of decoding that libpng may leave by longjmp: only plain data
// lives in this frame.
status_t ReadImage(png_structp png, png_infop info, ReadContext* context, BitmapWriter* writer)
{
	if (setjmp(context->jump))
		return B_BAD_DATA;
	png_read_info(png, info);
	png_uint_32 width = png_get_image_width(png, info);
	png_uint_32 height = png_get_image_height(png, info);
	status_t status = Translators::CheckImageSize(width, height);
	if (status != B_OK)
		return status;
	uint32 colors = SetTransformations(png, info);
	int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);
	if (png_get_rowbytes(png, info) != size_t(width) * 4)
		return B_BAD_DATA;
	status = writer->Begin(width, height, colors);
	if (status != B_OK)
		return status;
	for (int pass = 0; pass < passes; pass++) {
		for (png_uint_32 y = 0; y < height; y++)
			png_read_row(png, writer->Row(y), nullptr);
	}
	png_read_end(png, nullptr);
	return B_OK;
}

} // namespace

status_t Identify(vistel_stream* source, vistel_extension*)
{
	uint8 header[kHeaderBytes];
	int64 count = Stream(source).Read(header, sizeof(header));
	if (count < int64(kSignatureSize) || png_sig_cmp(header, 0, kSignatureSize) != 0)
		return B_NO_TRANSLATOR;
	if (count < int64(sizeof(header)) || memcmp(header + 12, "IHDR", 4) != 0 ||
	    GetBig32(header + 8) != 13)
		return B_BAD_DATA;
	uint32 width = GetBig32(header + 16);
	uint32 height = GetBig32(header + 20);
	if (width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX)
		return B_BAD_DATA;
	return Translators::CheckImageSize(width, height);
}

status_t Decode(vistel_stream* source, vistel_extension*, vistel_stream* destination)
{
	ReadContext context{Stream(source), {}};
	png_structp png =
	        png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, HandleError, HandleWarning);
	if (png == nullptr)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (info == nullptr) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		return B_NO_MEMORY;
	}
	png_set_read_fn(png, &context, ReadData);
	png_set_benign_errors(png, 0);
	png_set_user_limits(png, uint32(B_TRANSLATOR_MAX_PIXELS), uint32(B_TRANSLATOR_MAX_PIXELS));
	png_set_chunk_malloc_max(png, kChunkMemoryLimit);
	png_set_chunk_cache_max(png, kChunkCountLimit);
	BitmapWriter writer(destination);
	status_t status = ReadImage(png, info, &context, &writer);
	png_destroy_read_struct(&png, &info, nullptr);
	if (status != B_OK)
		return status;
	return writer.Finish();
}

} // namespace PNGCodec
