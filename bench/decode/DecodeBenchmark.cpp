// Decoding a 24-megapixel JPEG and a 4K PNG through the translator roster
// into a BBitmap, against libjpeg-turbo and libpng decoding into memory on
// their own, in the same run; prints the roster's cost as a ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "TranslatorRoster.h"

namespace {

// A photograph-like test picture: smooth gradients with some fine detail.
std::vector<uint8> MakePicture(uint32 width, uint32 height)
{
	// Three bytes a pixel and no padding between rows: 6000 x 4000 takes 72,000,000 bytes. Both
	// encoders below rely on this tight layout.
	std::vector<uint8> rgb(size_t(width) * height * 3);
	uint32 noise = 12345;
	for (uint32 y = 0; y < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			// A fixed seed and unsigned wrap-around give the same noise on every run, so encoded
			// inputs stay comparable between runs.
			noise = noise * 1103515245 + 12345;
			uint8* p = rgb.data() + (size_t(y) * width + x) * 3;
			// Four bits from the upper half, since the low bits of such a generator repeat
			// quickly; the result lies between -8 and 7.
			int detail = int((noise >> 16) & 15) - 8;
			p[0] = uint8(std::clamp(int(128 + 100 * std::sin(x * 0.003)) + detail, 0, 255));
			// Green needs the clamp: the top row starts at 0, so a detail of -8 would wrap to 248,
			// and near the bottom 254 + 7 = 261 would wrap to 5.
			p[1] = uint8(std::clamp(int(y * 255 / height) + detail, 0, 255));
			p[2] = uint8(std::clamp(int((x ^ y) & 0xff) / 2 + 64 + detail, 0, 255));
		}
	}
	return rgb;
}

std::vector<uint8> MakeJPEG(uint32 width, uint32 height)
{
	std::vector<uint8> rgb = MakePicture(width, height);
	jpeg_compress_struct info;
	jpeg_error_mgr error;
	info.err = jpeg_std_error(&error);
	jpeg_create_compress(&info);
	unsigned char* buffer = nullptr;
	unsigned long size = 0;
	// With a null buffer and size 0 the library allocates the output itself and enlarges it as
	// needed; the caller must release it with free().
	jpeg_mem_dest(&info, &buffer, &size);
	info.image_width = width;
	info.image_height = height;
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	// The defaults depend on in_color_space, so that is set first; they also reset the quality, so
	// jpeg_set_quality comes after.
	jpeg_set_defaults(&info);
	jpeg_set_quality(&info, 90, TRUE);
	jpeg_start_compress(&info, TRUE);
	// The library advances next_scanline as it takes rows, which is what ends this loop.
	while (info.next_scanline < height) {
		JSAMPROW row = rgb.data() + size_t(info.next_scanline) * width * 3;
		jpeg_write_scanlines(&info, &row, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	// buffer and size are final only once jpeg_finish_compress has flushed the output. The copy
	// lets the result outlive the library's allocation.
	std::vector<uint8> data(buffer, buffer + size);
	free(buffer);
	return data;
}

std::vector<uint8> MakePNG(uint32 width, uint32 height)
{
	std::vector<uint8> rgb = MakePicture(width, height);
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = width;
	image.height = height;
	image.format = PNG_FORMAT_RGB;
	png_alloc_size_t size = 0;
	// With no memory given, this call only works out the size. The picture is therefore compressed
	// twice, which costs set-up time alone. A row stride of 0 means tightly packed rows.
	png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr);
	std::vector<uint8> data(size);
	png_image_write_to_memory(&image, data.data(), &size, 0, rgb.data(), 0, nullptr);
	// The second call stores the number of bytes it really wrote in size.
	data.resize(size);
	return data;
}

// Encoded on the first call and kept until exit, so the library and roster benchmarks decode
// identical bytes.
const std::vector<uint8>& TheJPEG()
{
	static std::vector<uint8> data = MakeJPEG(6000, 4000);
	return data;
}

const std::vector<uint8>& ThePNG()
{
	static std::vector<uint8> data = MakePNG(3840, 2160);
	return data;
}

// libjpeg-turbo alone: memory source, B, G, R, A rows into a fresh buffer.
void BM_JPEG_Library(benchmark::State& state)
{
	const std::vector<uint8>& data = TheJPEG();
	for (auto _ : state) {
		jpeg_decompress_struct info;
		jpeg_error_mgr error;
		info.err = jpeg_std_error(&error);
		jpeg_create_decompress(&info);
		jpeg_mem_src(&info, data.data(), data.size());
		jpeg_read_header(&info, TRUE);
		// Must stand between the header read, which picks a default output format, and the start
		// of decompression, which fixes it along with the output size.
		info.out_color_space = JCS_EXT_BGRA;
		jpeg_start_decompress(&info);
		size_t rowBytes = size_t(info.output_width) * 4;
		// Allocated within the timed loop on purpose: the roster path also obtains a new bitmap on
		// each pass, so both pay for fresh memory.
		auto* pixels = static_cast<uint8*>(calloc(info.output_height, rowBytes));
		while (info.output_scanline < info.output_height) {
			JSAMPROW row = pixels + info.output_scanline * rowBytes;
			jpeg_read_scanlines(&info, &row, 1);
		}
		jpeg_finish_decompress(&info);
		jpeg_destroy_decompress(&info);
		// Using a byte of the second row keeps the compiler from dropping the work as unused.
		benchmark::DoNotOptimize(pixels[rowBytes]);
		free(pixels);
	}
}

// Feeds libpng from memory. The io pointer is the address of the caller's cursor, so advancing it
// here makes the next read continue where this one ended.
void PNGRead(png_structp png, png_bytep out, size_t length)
{
	auto* cursor = static_cast<const uint8**>(png_get_io_ptr(png));
	memcpy(out, *cursor, length);
	*cursor += length;
}

// libpng alone: the same transformations as the translator, rows into a
// fresh buffer.
void BM_PNG_Library(benchmark::State& state)
{
	const std::vector<uint8>& data = ThePNG();
	for (auto _ : state) {
		// Reset on each pass, so every decode starts at the first byte of the file.
		const uint8* cursor = data.data();
		png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
		png_infop info = png_create_info_struct(png);
		png_set_read_fn(png, &cursor, PNGRead);
		png_read_info(png, info);
		png_set_bgr(png);
		// Adds an opaque fourth byte after B, G, R, which makes a row of 3840 pixels 15360 bytes
		// long.
		png_set_filler(png, 0xff, PNG_FILLER_AFTER);
		// Applies the transformations requested above; it has to follow them and precede the first
		// row.
		png_read_update_info(png, info);
		uint32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
		size_t rowBytes = size_t(width) * 4;
		auto* pixels = static_cast<uint8*>(calloc(height, rowBytes));
		for (uint32 y = 0; y < height; y++)
			png_read_row(png, pixels + y * rowBytes, nullptr);
		png_read_end(png, nullptr);
		png_destroy_read_struct(&png, &info, nullptr);
		benchmark::DoNotOptimize(pixels[rowBytes]);
		free(pixels);
	}
}

// The roster: identify among every installed translator, translate into a
// BBitmapStream, detach the bitmap.
void DecodeThroughRoster(benchmark::State& state, const std::vector<uint8>& data)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	for (auto _ : state) {
		// A new source on each pass starts at position 0. It reads the vector's bytes in place.
		BMemoryIO source(data.data(), data.size());
		translator_info info;
		// No type or MIME hint is passed, and the identification is part of the measured time.
		if (roster->Identify(&source, nullptr, &info, 0, nullptr, B_TRANSLATOR_BITMAP) != B_OK) {
			// The error flag makes RatioReporter ignore this run, so no ratio appears for the
			// format.
			state.SkipWithError("no translator");
			return;
		}
		BBitmapStream stream;
		if (roster->Translate(&source, &info, nullptr, &stream, B_TRANSLATOR_BITMAP) != B_OK) {
			state.SkipWithError("translation failed");
			return;
		}
		BBitmap* bitmap = nullptr;
		// Detaching hands the bitmap to this function, which must delete it; otherwise the stream
		// would delete it on leaving scope.
		stream.DetachBitmap(&bitmap);
		benchmark::DoNotOptimize(bitmap->Bits());
		delete bitmap;
	}
}

void BM_JPEG_Roster(benchmark::State& state)
{
	DecodeThroughRoster(state, TheJPEG());
}

void BM_PNG_Roster(benchmark::State& state)
{
	DecodeThroughRoster(state, ThePNG());
}

// Wall-clock time is what the ratios compare. PrintRatios builds these function names from
// strings, so renaming one here silently drops its ratio.
BENCHMARK(BM_JPEG_Library)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_JPEG_Roster)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_PNG_Library)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_PNG_Roster)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// Keeps each benchmark's time (the median when runs are repeated) so the
// ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			if (run.error_occurred)
				continue;
			// The bare function name, without the suffixes that MinTime and UseRealTime add to the
			// full name, so that Time finds it.
			const std::string& name = run.run_name.function_name;
			if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
				fMedians[name] = run.GetAdjustedRealTime();
			else if (run.run_type == Run::RT_Iteration)
				fLast[name] = run.GetAdjustedRealTime();
		}
		ConsoleReporter::ReportRuns(runs);
	}

	// Call after all benchmarks have run. With 100 ms for the library and 105 ms for the roster it
	// prints 1.050 (+5.0 %). A format lacking either time, for instance through a filter, is left
	// out.
	void PrintRatios() const
	{
		for (const char* format : {"JPEG", "PNG"}) {
			double library = Time(std::string("BM_") + format + "_Library");
			double roster = Time(std::string("BM_") + format + "_Roster");
			if (library > 0 && roster > 0)
				printf("%s: roster / library = %.3f (%+.1f %%)\n", format, roster / library,
				       (roster / library - 1) * 100);
		}
	}

private:
	// Prefers the median to the last single run; 0 means that nothing was recorded.
	double Time(const std::string& name) const
	{
		auto median = fMedians.find(name);
		if (median != fMedians.end())
			return median->second;
		auto last = fLast.find(name);
		return last != fLast.end() ? last->second : 0;
	}

	std::map<std::string, double> fMedians;
	std::map<std::string, double> fLast;
};

} // namespace

int main(int argc, char** argv)
{
	// Takes the benchmark flags out of argv before anything else runs.
	benchmark::Initialize(&argc, argv);
	// Make the inputs before timing starts.
	TheJPEG();
	ThePNG();
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	reporter.PrintRatios();
	benchmark::Shutdown();
	return 0;
}
