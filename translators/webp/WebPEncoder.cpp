// Writes a bitmap stream as WebP with libwebp: the rows go straight into the
// encoder's ARGB picture, and its output straight to the stream. Pictures of
// at most 256 colours (drawings, screenshots, former GIFs) are written
// lossless, which for them is both exact and smaller; others lossy.
#include "WebPCodec.h"

#include <webp/encode.h>

#include <memory>
#include <unordered_set>
#include <vector>

namespace WebPCodec {

namespace {

// The format's own limit on either side.
constexpr uint32 kMaxDimension = 16383;
// Up to this many colours a picture is written lossless (with a palette).
constexpr size_t kMaxPaletteColors = 256;

struct PictureFree
{
	void operator()(WebPPicture* picture) const { WebPPictureFree(picture); }
};

int WriteHook(const uint8_t* data, size_t size, const WebPPicture* picture)
{
	auto* stream = static_cast<Translators::Stream*>(picture->custom_ptr);
	return stream->WriteAll(data, size) == B_OK ? 1 : 0;
}

status_t StatusFor(WebPEncodingError error)
{
	switch (error) {
	case VP8_ENC_OK:
		return B_OK;
	case VP8_ENC_ERROR_OUT_OF_MEMORY:
	case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
		return B_NO_MEMORY;
	case VP8_ENC_ERROR_BAD_WRITE:
		return B_IO_ERROR;
	case VP8_ENC_ERROR_BAD_DIMENSION:
		return B_NOT_SUPPORTED;
	default:
		return B_ERROR;
	}
}

// Fills the picture's ARGB words from the reader's rows, and tells whether
// it has few enough colours for a palette.
status_t FillPicture(Translators::BitmapReader& reader, WebPPicture* picture, bool* fewColors)
{
	std::unordered_set<uint32_t> colors;
	*fewColors = true;
	std::vector<uint8> rgba(size_t(reader.Width()) * 4);
	for (uint32 y = 0; y < reader.Height(); y++) {
		status_t status = reader.ReadRowRGBA(rgba.data());
		if (status != B_OK)
			return status;
		uint32_t* argb = picture->argb + size_t(y) * uint32(picture->argb_stride);
		const uint8* pixel = rgba.data();
		for (uint32 x = 0; x < reader.Width(); x++, pixel += 4) {
			argb[x] = (uint32_t(pixel[3]) << 24) | (uint32_t(pixel[0]) << 16) |
			          (uint32_t(pixel[1]) << 8) | uint32_t(pixel[2]);
			if (*fewColors) {
				colors.insert(argb[x]);
				*fewColors = colors.size() <= kMaxPaletteColors;
			}
		}
	}
	return B_OK;
}

} // namespace

status_t Encode(Translators::BitmapReader& reader, vistel_stream* destination)
{
	if (reader.Width() > kMaxDimension || reader.Height() > kMaxDimension)
		return B_NOT_SUPPORTED;
	WebPConfig config;
	WebPPicture picture;
	if (!WebPPictureInit(&picture))
		return B_ERROR;
	picture.use_argb = 1;
	picture.width = int(reader.Width());
	picture.height = int(reader.Height());
	if (!WebPPictureAlloc(&picture))
		return B_NO_MEMORY;
	std::unique_ptr<WebPPicture, PictureFree> owner(&picture);
	bool fewColors = false;
	status_t status = FillPicture(reader, &picture, &fewColors);
	if (status != B_OK)
		return status;
	if (!WebPConfigPreset(&config, WEBP_PRESET_DEFAULT, kQuality))
		return B_ERROR;
	if (fewColors) {
		config.lossless = 1;
		config.exact = 1;
	} else {
		// Sharp RGB to YUV conversion keeps colour edges from bleeding
		// through the subsampled chroma. Lossy colour keeps an alpha
		// channel losslessly where one is used (libwebp leaves it out of
		// fully opaque pictures).
		config.use_sharp_yuv = 1;
	}
	if (!WebPValidateConfig(&config))
		return B_ERROR;
	Translators::Stream stream(destination);
	picture.writer = WriteHook;
	picture.custom_ptr = &stream;
	if (!WebPEncode(&config, &picture))
		return StatusFor(picture.error_code);
	return B_OK;
}

} // namespace WebPCodec
