// Reads TIFF pages through libtiff's RGBA interface, which covers strips and
// tiles, 1 to 16 bits, palette, grey, alpha, CMYK, YCbCr and the fax codes.
// Every size a directory states is checked here before libtiff reads pixels,
// and the RGBA raster is the output rows themselves.
#include "TIFFCodec.h"

#include "TIFFStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TiffCodec {

namespace {

using Translators::BitmapWriter;

// Ends an RGBA read that TIFFRGBAImageBegin started.
struct RGBAImageEnd
{
	void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

bool IsTIFFSignature(const uint8* header)
{
	return (header[0] == 'I' && header[1] == 'I' && (header[2] == 42 || header[2] == 43) &&
	        header[3] == 0) ||
	       (header[0] == 'M' && header[1] == 'M' && header[2] == 0 &&
	        (header[3] == 42 || header[3] == 43));
}

// Whether libtiff has a codec for the current directory's compression.
// Without one every strip fails to read, and the RGBA interface, which goes
// on past strips it cannot read, would hand back an empty raster as if it
// were the image.
bool HasCodec(TIFF* tiff)
{
	uint16 compression = COMPRESSION_NONE;
	TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
	return TIFFIsCODECConfigured(compression) != 0;
}

// The directories of the main chain, at most kMaxPages. libtiff stops at a
// chain that loops back on itself.
int32 CountPages(TIFF* tiff)
{
	tdir_t count = TIFFNumberOfDirectories(tiff);
	return int32(std::clamp<uint64>(count, 1, uint64(kMaxPages)));
}

// The current directory's size, and what libtiff would have to buffer
// (when it buffers whole strips or tiles) and read for it, against the
// limits and the file's length.
status_t CheckPage(TIFF* tiff, int64 fileLength, bool buffersBlocks)
{
	uint32 width = 0;
	uint32 height = 0;
	if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) ||
	    !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height))
		return B_BAD_DATA;
	status_t status = Translators::CheckImageSize(width, height);
	if (status != B_OK)
		return status;
	if (!HasCodec(tiff))
		return B_NOT_SUPPORTED;
	uint64 block = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
	if (block == 0)
		return B_BAD_DATA;
	if (buffersBlocks && block > kMaxBlockBytes)
		return B_NO_MEMORY;
	uint32 blocks = TIFFNumberOfStrips(tiff);
	for (uint32 i = 0; i < blocks && fileLength >= 0; i++) {
		if (TIFFGetStrileByteCount(tiff, i) > uint64(fileLength))
			return B_BAD_DATA;
	}
	return B_OK;
}

// Turns the raster libtiff filled (R, G, B, A bytes, alpha premultiplied)
// into B_RGB32 or B_RGBA32 rows (B, G, R, A, straight alpha).
void ConvertRaster(BitmapWriter& writer, bool alpha)
{
	for (uint32 y = 0; y < writer.Height(); y++) {
		uint8* pixel = writer.Row(y);
		for (uint32 x = 0; x < writer.Width(); x++, pixel += 4) {
			uint8 red = pixel[0];
			pixel[0] = pixel[2];
			pixel[2] = red;
			uint32 a = pixel[3];
			if (!alpha) {
				pixel[3] = 255;
			} else if (a != 0 && a != 255) {
				for (int channel = 0; channel < 3; channel++)
					pixel[channel] =
					        uint8(std::min<uint32>(255, (pixel[channel] * 255 + a / 2) / a));
			}
		}
	}
}

// Whether the page is 8-bit RGB, or RGBA with straight alpha, in strips
// with the top row first: the layout this translator writes. Such pages are
// read line by line, which keeps straight alpha exact (the RGBA interface
// premultiplies it).
bool IsPlainRGB(TIFF* tiff, bool* alpha)
{
	uint16 bits = 0;
	uint16 samples = 0;
	uint16 photometric = 0;
	uint16 planar = 0;
	uint16 orientation = 0;
	uint16 extraCount = 0;
	uint16* extra = nullptr;
	if (TIFFIsTiled(tiff) || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
	    !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits) ||
	    !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
	    !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) ||
	    !TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation) ||
	    !TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra))
		return false;
	if (bits != 8 || photometric != PHOTOMETRIC_RGB || planar != PLANARCONFIG_CONTIG ||
	    orientation != ORIENTATION_TOPLEFT)
		return false;
	*alpha = samples == 4;
	return (samples == 3 && extraCount == 0) ||
	       (samples == 4 && extraCount == 1 && extra[0] == EXTRASAMPLE_UNASSALPHA);
}

// Fills rows [first, height) with what a line that could not be read shows.
void ClearRows(BitmapWriter& writer, uint32 first, bool alpha)
{
	for (uint32 y = first; y < writer.Height(); y++) {
		uint8* pixel = writer.Row(y);
		for (uint32 x = 0; x < writer.Width(); x++, pixel += 4) {
			pixel[0] = pixel[1] = pixel[2] = 0;
			pixel[3] = alpha ? 0 : 255;
		}
	}
}

status_t DecodeScanlines(TIFF* tiff, bool alpha, vistel_stream* destination)
{
	uint32 width = 0;
	uint32 height = 0;
	TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
	TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
	uint32 samples = alpha ? 4 : 3;
	if (TIFFScanlineSize64(tiff) != uint64(width) * samples)
		return B_BAD_DATA;
	BitmapWriter writer(destination);
	status_t status = writer.Begin(width, height,
	                               alpha ? Translators::kColorRGBA32 : Translators::kColorRGB32);
	if (status != B_OK)
		return status;
	std::vector<uint8> line(size_t(width) * samples);
	uint32 y = 0;
	for (; y < height; y++) {
		if (TIFFReadScanline(tiff, line.data(), y, 0) < 0)
			break;
		uint8* pixel = writer.Row(y);
		const uint8* sample = line.data();
		for (uint32 x = 0; x < width; x++, pixel += 4, sample += samples) {
			pixel[0] = sample[2];
			pixel[1] = sample[1];
			pixel[2] = sample[0];
			pixel[3] = alpha ? sample[3] : 255;
		}
	}
	// Lines up to a broken strip are what could be recovered.
	if (y == 0)
		return B_BAD_DATA;
	ClearRows(writer, y, alpha);
	return writer.Finish();
}

status_t DecodeRGBAImage(TIFF* tiff, vistel_stream* destination)
{
	char message[1024] = "";
	TIFFRGBAImage image;
	if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&image, tiff, 0, message))
		return B_NOT_SUPPORTED;
	std::unique_ptr<TIFFRGBAImage, RGBAImageEnd> end(&image);
	image.req_orientation = ORIENTATION_TOPLEFT;
	bool alpha = image.alpha != 0;
	BitmapWriter writer(destination);
	status_t status = writer.Begin(image.width, image.height,
	                               alpha ? Translators::kColorRGBA32 : Translators::kColorRGB32);
	if (status != B_OK)
		return status;
	// The RGBA interface wants one packed raster: four-byte pixels without
	// padding, which rows of 32-bit pixels are.
	uint8* raster = writer.Row(0);
	if (writer.RowBytes() != image.width * 4 || reinterpret_cast<uintptr_t>(raster) % 4 != 0)
		return B_ERROR;
	writer.ClearRowsFrom(0);
	// Not stopping at errors keeps whatever strips or tiles could be read.
	if (!TIFFRGBAImageGet(&image, reinterpret_cast<uint32*>(raster), image.width, image.height))
		return B_BAD_DATA;
	ConvertRaster(writer, alpha);
	return writer.Finish();
}

} // namespace

status_t Identify(vistel_stream* source, vistel_extension*)
{
	uint8 header[4];
	if (Translators::Peek(source, header, sizeof(header)) != int64(sizeof(header)) ||
	    !IsTIFFSignature(header))
		return B_NO_TRANSLATOR;
	TIFFStream stream(source);
	TIFFHandle tiff = stream.Open("r");
	if (tiff == nullptr)
		return B_BAD_DATA;
	uint32 width = 0;
	uint32 height = 0;
	if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) ||
	    !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height))
		return B_BAD_DATA;
	if (!HasCodec(tiff.get()))
		return B_NO_TRANSLATOR;
	return Translators::CheckImageSize(width, height);
}

status_t Decode(vistel_stream* source, vistel_extension* extension, vistel_stream* destination)
{
	int32 page =
	        extension != nullptr && extension->documentIndex != 0 ? extension->documentIndex : 1;
	if (page < 1)
		return B_BAD_INDEX;
	TIFFStream stream(source);
	TIFFHandle tiff = stream.Open("r");
	if (tiff == nullptr)
		return B_BAD_DATA;
	int32 count = CountPages(tiff.get());
	if (extension != nullptr)
		extension->documentCount = count;
	if (page > count)
		return B_BAD_INDEX;
	if (!TIFFSetDirectory(tiff.get(), tdir_t(page - 1)))
		return B_BAD_DATA;
	bool alpha = false;
	bool plain = IsPlainRGB(tiff.get(), &alpha);
	status_t status = CheckPage(tiff.get(), stream.Length(), !plain);
	if (status != B_OK)
		return status;
	if (plain)
		return DecodeScanlines(tiff.get(), alpha, destination);
	return DecodeRGBAImage(tiff.get(), destination);
}

} // namespace TiffCodec
