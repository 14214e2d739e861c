// PNG dumps of mismatching test images, through libpng.
#include "ImageDump.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace TestSupport {

namespace {

// Compares two pixel buffers and, at the first difference, saves both as PNG files and returns a
// text describing it. CompareImages scans row by row, takes the target folder from DumpDirectory
// and calls WritePng once for each image. WritePng converts one row at a time from the views' B,
// G, R, A to the R, G, B, A order that PNG stores. The file is held by an owning pointer, so it is
// closed on each return path.
struct FileCloser
{
	void operator()(FILE* file) const { std::fclose(file); }
};

} // namespace

bool WritePng(const std::string& path, const ImageView& image)
{
	std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
	if (!file)
		return false;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (png == nullptr)
		return false;
	png_infop info = png_create_info_struct(png);
	// Built before setjmp, so that a libpng error jumping back there does not leap over its
	// construction.
	std::vector<uint8> row(size_t(image.width) * 4);
	// setjmp yields 0 at first; an error in a later png_ call comes back here with a nonzero
	// value, so one cleanup serves both a null info and a failed write.
	if (info == nullptr || setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, file.get());
	png_set_IHDR(png, info, uint32(image.width), uint32(image.height), 8, PNG_COLOR_TYPE_RGBA,
	             PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = 0; y < image.height; y++) {
		const uint8* in = image.bits + size_t(y) * size_t(image.bytesPerRow);
		for (int32 x = 0; x < image.width; x++) {
			// Swaps blue and red: the bytes 10 20 30 ff become 30 20 10 ff.
			row[size_t(x) * 4 + 0] = in[x * 4 + 2];
			row[size_t(x) * 4 + 1] = in[x * 4 + 1];
			row[size_t(x) * 4 + 2] = in[x * 4 + 0];
			row[size_t(x) * 4 + 3] = in[x * 4 + 3];
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return true;
}

std::string DumpDirectory()
{
	const char* folder = std::getenv("VISTEL_IMAGE_DUMP_DIR");
	// An empty variable counts as unset; otherwise the path built in CompareImages would start at
	// the root folder.
	return folder != nullptr && folder[0] != '\0' ? std::string(folder) : std::string(".");
}

std::string CompareImages(const std::string& name, const ImageView& actual,
                          const ImageView& expected)
{
	if (actual.width != expected.width || actual.height != expected.height)
		return name + ": sizes differ";
	for (int32 y = 0; y < actual.height; y++) {
		const uint8* a = actual.bits + size_t(y) * size_t(actual.bytesPerRow);
		const uint8* e = expected.bits + size_t(y) * size_t(expected.bytesPerRow);
		for (int32 x = 0; x < actual.width; x++) {
			// Alpha counts as a difference too, while row padding beyond width * 4 is not looked
			// at.
			if (std::memcmp(a + x * 4, e + x * 4, 4) == 0)
				continue;
			std::string base = DumpDirectory() + "/" + name;
			WritePng(base + "-actual.png", actual);
			WritePng(base + "-expected.png", expected);
			char text[256];
			std::snprintf(text, sizeof(text),
			              "%s: first difference at (%d, %d): actual B G R A %u %u %u %u, expected "
			              "%u %u %u "
			              "%u; images written to %s-actual.png and -expected.png",
			              name.c_str(), x, y, a[x * 4], a[x * 4 + 1], a[x * 4 + 2], a[x * 4 + 3],
			              e[x * 4], e[x * 4 + 1], e[x * 4 + 2], e[x * 4 + 3], base.c_str());
			return text;
		}
	}
	return std::string();
}

} // namespace TestSupport
