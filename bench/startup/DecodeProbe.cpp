// Times the bare codec library decoding an image file's first page into
// 32-bit pixels, the work no viewer can skip: the floor that the start-up
// benchmark compares the viewers' first frames with.
//
// Usage: decode_probe FILE [RUNS]
// Prints one line: decode_ms=<median of RUNS decodes, file already in memory>
// jpeglib.h uses FILE without including its header.
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

bool DecodeJpeg(const Bytes& data)
{
	jpeg_decompress_struct info;
	jpeg_error_mgr error;
	info.err = jpeg_std_error(&error);
	jpeg_create_decompress(&info);
	// The memory source only points into data, which must stay alive until the decompressor is
	// destroyed.
	jpeg_mem_src(&info, data.data(), data.size());
	if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
		jpeg_destroy_decompress(&info);
		return false;
	}
	// Must sit between these two calls: jpeg_read_header sets the default output colour space, and
	// jpeg_start_decompress acts on the one chosen. The buffer size below relies on its four bytes
	// per pixel.
	info.out_color_space = JCS_EXT_BGRX;
	jpeg_start_decompress(&info);
	std::vector<unsigned char> pixels(size_t(info.output_width) * info.output_height * 4);
	// jpeg_read_scanlines advances output_scanline, which ends the loop and places the next row:
	// at width 100, scanline 3 starts at byte 1200.
	while (info.output_scanline < info.output_height) {
		JSAMPROW row = pixels.data() + size_t(info.output_scanline) * info.output_width * 4;
		jpeg_read_scanlines(&info, &row, 1);
	}
	jpeg_finish_decompress(&info);
	jpeg_destroy_decompress(&info);
	return true;
}

bool DecodePng(const Bytes& data)
{
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
		return false;
	// Set after the header read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
	// which depends on it.
	image.format = PNG_FORMAT_BGRA;
	std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
	bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
	png_image_free(&image);
	return ok;
}

struct GifSource
{
	const Bytes* data;
	size_t offset;
};

int ReadGif(GifFileType* file, GifByteType* buffer, int length)
{
	auto* source = static_cast<GifSource*>(file->UserData);
	// Clamps the request to what is left, so offset never passes the end and the subtraction
	// cannot wrap. With 10 bytes, offset 8 and length 4, it copies 2; the next call returns 0.
	size_t count = std::min(size_t(length), source->data->size() - source->offset);
	memcpy(buffer, source->data->data() + source->offset, count);
	source->offset += count;
	return int(count);
}

bool DecodeGif(const Bytes& data)
{
	GifSource source = {&data, 0};
	int error = 0;
	GifFileType* file = DGifOpen(&source, ReadGif, &error);
	if (file == nullptr)
		return false;
	bool ok = DGifSlurp(file) == GIF_OK;
	DGifCloseFile(file, &error);
	return ok;
}

bool DecodeTiff(const char* path)
{
	TIFF* tiff = TIFFOpen(path, "r");
	if (tiff == nullptr)
		return false;
	uint32_t width = 0, height = 0;
	TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
	TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
	std::vector<uint32_t> pixels(size_t(width) * height);
	// The final 0 tells libtiff to carry on after a read error instead of stopping at it.
	bool ok = TIFFReadRGBAImageOriented(tiff, width, height, pixels.data(), ORIENTATION_TOPLEFT,
	                                    0) != 0;
	TIFFClose(tiff);
	return ok;
}

bool Decode(const char* path, const Bytes& data)
{
	// The format is chosen by leading bytes, not by file name. Each size test comes first so that
	// the comparison stays inside data; an empty file matches nothing.
	if (data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8)
		return DecodeJpeg(data);
	if (data.size() >= 8 && memcmp(data.data(), "\x89PNG", 4) == 0)
		return DecodePng(data);
	if (data.size() >= 6 && memcmp(data.data(), "GIF8", 4) == 0)
		return DecodeGif(data);
	if (data.size() >= 4 &&
	    (memcmp(data.data(), "II*", 3) == 0 || memcmp(data.data(), "MM", 2) == 0))
		return DecodeTiff(path);
	return false;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
		return 2;
	}
	int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
	std::ifstream file(argv[1], std::ios::binary);
	// The extra parentheses keep this from being parsed as a function declaration. A file that
	// cannot be opened leaves data empty, which Decode then rejects.
	Bytes data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	std::vector<double> times;
	for (int i = 0; i < runs; i++) {
		auto start = std::chrono::steady_clock::now();
		if (!Decode(argv[1], data)) {
			fprintf(stderr, "decode_probe: cannot decode %s\n", argv[1]);
			return 1;
		}
		times.push_back(
		        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
		                .count());
	}
	std::sort(times.begin(), times.end());
	// The default 5 runs give index 2, the third smallest; an even count takes the upper of the
	// two middle values.
	printf("decode_ms=%.2f\n", times[times.size() / 2]);
	return 0;
}
