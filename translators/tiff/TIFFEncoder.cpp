// Writes a bitmap stream as one TIFF directory: 8-bit RGB, or RGBA with
// unassociated alpha when the alpha channel is used, deflate-compressed with
// the horizontal predictor, strips of libtiff's default size.
#include "TIFFCodec.h"

#include "TIFFStream.h"

#include <vector>

namespace TiffCodec {

namespace {

bool SetFields(TIFF* tiff, uint32 width, uint32 height, bool alpha)
{
	uint16 samples = alpha ? 4 : 3;
	bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) &&
	          TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height) &&
	          TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
	          TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples) &&
	          TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
	          TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
	          TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
	          TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
	          TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
	          TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
	if (ok && alpha) {
		uint16 extra = EXTRASAMPLE_UNASSALPHA;
		ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
	}
	return ok;
}

// Packs one row of R, G, B, A into the file's samples.
void PackRow(const uint8* rgba, uint8* samples, uint32 width, bool alpha)
{
	for (uint32 x = 0; x < width; x++, rgba += 4) {
		*samples++ = rgba[0];
		*samples++ = rgba[1];
		*samples++ = rgba[2];
		if (alpha)
			*samples++ = rgba[3];
	}
}

} // namespace

status_t Encode(Translators::BitmapReader& reader, vistel_stream* destination)
{
	status_t status = reader.ScanAlpha();
	if (status != B_OK)
		return status;
	bool alpha = reader.HasAlpha();
	uint32 width = reader.Width();
	uint32 height = reader.Height();
	TIFFStream stream(destination);
	TIFFHandle tiff = stream.Open("w");
	if (tiff == nullptr)
		return B_IO_ERROR;
	if (!SetFields(tiff.get(), width, height, alpha))
		return B_ERROR;
	std::vector<uint8> rgba(size_t(width) * 4);
	std::vector<uint8> samples(size_t(width) * (alpha ? 4 : 3));
	for (uint32 y = 0; y < height; y++) {
		status = reader.ReadRowRGBA(rgba.data());
		if (status != B_OK)
			return status;
		PackRow(rgba.data(), samples.data(), width, alpha);
		if (TIFFWriteScanline(tiff.get(), samples.data(), y, 0) < 0)
			return B_IO_ERROR;
	}
	// Writing the directory is where a full device shows.
	if (!TIFFFlush(tiff.get()))
		return B_IO_ERROR;
	return B_OK;
}

} // namespace TiffCodec
