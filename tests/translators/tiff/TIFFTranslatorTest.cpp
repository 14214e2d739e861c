// The TIFF translator on the generated multi-page files (known contents),
// libtiff's images against their PNM twins, looping directory chains, the
// corrupt sets, and what it writes read back exactly.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

namespace {

// A path without a slash comes back whole: rfind gives npos, and npos + 1 wraps round to 0.
std::string BaseName(const std::string& path)
{
	return path.substr(path.rfind('/') + 1);
}

// A binary PNM (P4, P5, P6) as 8-bit R, G, B.
bool ReadPNM(const std::string& path, uint32* width, uint32* height, std::vector<uint8>* rgb)
{
	std::vector<uint8> data = ReadFile(path);
	// Reading starts behind the two magic bytes, such as "P6".
	size_t position = 2;
	// Gives the next decimal number of the header. White space and # comments may alternate in
	// front of it, so the loop goes round until neither is left. Where no digit follows the result
	// is 0.
	auto next = [&]() {
		for (;;) {
			while (position < data.size() && isspace(data[position]))
				position++;
			if (position < data.size() && data[position] == '#') {
				while (position < data.size() && data[position] != '\n')
					position++;
				continue;
			}
			break;
		}
		uint32 value = 0;
		while (position < data.size() && isdigit(data[position]))
			value = value * 10 + (data[position++] - '0');
		return value;
	};
	if (data.size() < 3 || data[0] != 'P')
		return false;
	char kind = char(data[1]);
	*width = next();
	*height = next();
	// P4 has no maximum field. Calling next() for it would eat bytes of the bitmap.
	uint32 maximum = kind == '4' ? 1 : next();
	// Exactly one white space byte parts the header from the pixels. Skipping more could swallow
	// pixel bytes that happen to look like white space.
	position++;
	size_t pixels = size_t(*width) * *height;
	rgb->clear();
	for (size_t i = 0; i < pixels; i++) {
		uint32 x = uint32(i % *width), y = uint32(i / *width);
		if (kind == '4') {
			// P4 rows are padded to whole bytes, with the leftmost pixel in the highest bit. At
			// width 10 a row takes 2 bytes, and x = 9 is bit 6 of the second one.
			size_t rowBytes = (*width + 7) / 8;
			uint8 bit = (data[position + y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
			// A set bit is black in a PBM.
			rgb->insert(rgb->end(), 3, bit ? 0 : 255);
			continue;
		}
		int channels = kind == '6' ? 3 : 1;
		// Samples take two bytes, high byte first, once the maximum no longer fits in one.
		int bytes = maximum > 255 ? 2 : 1;
		uint8 sample[3];
		for (int c = 0; c < channels; c++) {
			const uint8* p = &data[position + (i * channels + c) * bytes];
			uint32 value = bytes == 2 ? (uint32(p[0]) << 8 | p[1]) : p[0];
			// Scales to 0..255 and rounds to nearest: with a maximum of 65535, 32768 becomes
			// (32768 * 255 + 32767) / 65535 = 128. The product stays far below the 32-bit limit.
			sample[c] = uint8((value * 255 + maximum / 2) / maximum);
		}
		// A grey sample is repeated for R, G and B, so callers always find three bytes per pixel.
		for (int c = 0; c < 3; c++)
			rgb->push_back(sample[channels == 3 ? c : 0]);
	}
	return true;
}

// Loads the add-on anew for each test, as GoogleTest builds a fixture object per test. A failed
// load ends in SetUp, and the test body is then not run.
class TIFFTranslatorTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error(); }

	// Checks that every pixel of page `page` is the given colour.
	void ExpectSolidPage(const std::vector<uint8>& data, int32 page, int32 pages, uint32 width,
	                     uint32 height, const uint8 (&rgb)[3])
	{
		int32 count = 0;
		// Pages count from 1, and `count` receives the page total that came with this decode. A
		// failed ASSERT below leaves only this helper, so the calling test goes on to its next
		// page.
		Image image = fAddOn.Decode(data, page, &count);
		ASSERT_EQ(image.status, B_OK) << "page " << page;
		EXPECT_EQ(count, pages);
		ASSERT_EQ(image.width, width) << "page " << page;
		ASSERT_EQ(image.height, height) << "page " << page;
		EXPECT_EQ(image.colors, uint32(Translators::kColorRGB32));
		for (uint32 y = 0; y < height; y++) {
			for (uint32 x = 0; x < width; x++) {
				const uint8* p = image.Pixel(x, y);
				// Decoded pixels lie in memory as B, G, R while the expected colour is R, G, B:
				// {200, 30, 30} must be found as the bytes 30, 30, 200.
				ASSERT_TRUE(p[2] == rgb[0] && p[1] == rgb[1] && p[0] == rgb[2])
				        << "page " << page << " at " << x << "," << y;
			}
		}
	}

	AddOn fAddOn{"tiff"};
};

TEST_F(TIFFTranslatorTest, DescribesTheFormat)
{
	const vistel_translator& info = fAddOn.Info();
	EXPECT_EQ(info.inputFormats[0].type, uint32(B_TIFF_FORMAT));
	EXPECT_STREQ(info.inputFormats[0].MIME, "image/tiff");
	EXPECT_STREQ(info.inputFormats[0].name, "TIFF image");
	vistel_identity identity;
	ASSERT_EQ(fAddOn.Identify(ReadFile(TestData("tiff/libtiff/rgb-3c-8b.tiff")), &identity), B_OK);
	EXPECT_STREQ(identity.name, "TIFF image");
	EXPECT_STREQ(identity.MIME, "image/tiff");
}

// The same three pages in five layouts: strips, one row per strip, tiles,
// big-endian and BigTIFF.
TEST_F(TIFFTranslatorTest, ReadsEveryPageOfTheGeneratedFiles)
{
	const char* kFiles[] = {"multipage-3-mixed.tif", "multipage-3-bigtiff.tif",
	                        "multipage-3-bigendian.tif", "multipage-3-tiled.tif",
	                        "multipage-3-rowsperstrip1.tif"};
	for (const char* name : kFiles) {
		SCOPED_TRACE(name);
		std::vector<uint8> data = ReadFile(TestData(std::string("tiff/generated/") + name));
		// The three pages differ in both size and colour, so a decode that picks the wrong
		// directory cannot pass for the right one.
		ExpectSolidPage(data, 1, 3, 64, 48, {200, 30, 30});
		ExpectSolidPage(data, 2, 3, 32, 32, {128, 128, 128});
		ExpectSolidPage(data, 3, 3, 48, 64, {0, 0, 255});
		// Page 4 is the first one past the end. It must be named a bad index and not fall back to
		// another page.
		EXPECT_EQ(fAddOn.Decode(data, 4).status, B_BAD_INDEX);
	}
}

TEST_F(TIFFTranslatorTest, ReadsAHundredPages)
{
	std::vector<uint8> data = ReadFile(TestData("tiff/generated/multipage-100.tif"));
	for (int32 page = 1; page <= 100; page++) {
		// Each page is a grey of its own, page 1 being 0 and page 100 being 99, which shows an
		// index that is off by one.
		uint8 value = uint8(page - 1);
		ExpectSolidPage(data, page, 100, 8, 8, {value, value, value});
	}
	EXPECT_EQ(fAddOn.Decode(data, 101).status, B_BAD_INDEX);
	// Not given means the first page.
	EXPECT_EQ(fAddOn.Decode(data, 0).rows, fAddOn.Decode(data, 1).rows);
}

TEST_F(TIFFTranslatorTest, MatchesThePNMTwins)
{
	struct Pair
	{
		const char* tiff;
		const char* pnm;
		// The largest difference allowed in a channel. The 16-bit pair gets 1 because ReadPNM
		// rounds while another reduction may cut: a sample of 200 rounds to 1, but its high byte
		// is 0.
		int tolerance;
	};
	const Pair kPairs[] = {
	        {"rgb-3c-8b.tiff", "rgb-3c-8b.ppm", 0},
	        {"minisblack-1c-8b.tiff", "minisblack-1c-8b.pgm", 0},
	        {"miniswhite-1c-1b.tiff", "miniswhite-1c-1b.pbm", 0},
	        {"rgb-3c-16b.tiff", "rgb-3c-16b.ppm", 1},
	};
	for (const Pair& pair : kPairs) {
		SCOPED_TRACE(pair.tiff);
		uint32 width = 0, height = 0;
		std::vector<uint8> rgb;
		ASSERT_TRUE(
		        ReadPNM(TestData(std::string("tiff/libtiff/") + pair.pnm), &width, &height, &rgb));
		Image image = fAddOn.Decode(ReadFile(TestData(std::string("tiff/libtiff/") + pair.tiff)));
		ASSERT_EQ(image.status, B_OK);
		ASSERT_EQ(image.width, width);
		ASSERT_EQ(image.height, height);
		// Only the largest difference is kept, so a bad decode gives one failure per file and not
		// one per channel.
		int worst = 0;
		for (uint32 y = 0; y < height; y++) {
			for (uint32 x = 0; x < width; x++) {
				const uint8* p = image.Pixel(x, y);
				const uint8* q = &rgb[(size_t(y) * width + x) * 3];
				// The index 2 - c turns the decoder's B, G, R round to the R, G, B of the twin.
				for (int c = 0; c < 3; c++)
					worst = std::max(worst, abs(int(p[2 - c]) - int(q[c])));
			}
		}
		EXPECT_LE(worst, pair.tolerance);
	}
}

TEST_F(TIFFTranslatorTest, ReadsTheUsualLayouts)
{
	const char* kReadable[] = {"palette-1c-1b.tiff",
	                           "palette-1c-4b.tiff",
	                           "palette-1c-8b.tiff",
	                           "minisblack-1c-16b.tiff",
	                           "minisblack-2c-8b-alpha.tiff",
	                           "quad-tile.jpg.tiff",
	                           "quad-lzw-compat.tiff",
	                           "lzw-single-strip.tiff",
	                           "testfax4.tiff",
	                           "custom_dir_EXIF_GPS.tiff",
	                           "deflate-last-strip-extra-data.tiff",
	                           "logluv-3c-16b.tiff"};
	// These files are checked for a successful decode and a page count only. Their pixels are not
	// compared with anything.
	for (const char* name : kReadable) {
		int32 count = 0;
		Image image =
		        fAddOn.Decode(ReadFile(TestData(std::string("tiff/libtiff/") + name)), 0, &count);
		EXPECT_EQ(image.status, B_OK) << name;
		EXPECT_GE(count, 1) << name;
	}
	// Grey with an alpha sample has to come out as RGBA, or its transparency would be lost.
	Image alpha = fAddOn.Decode(ReadFile(TestData("tiff/libtiff/minisblack-2c-8b-alpha.tiff")));
	EXPECT_EQ(alpha.colors, uint32(Translators::kColorRGBA32));
	int32 count = 0;
	EXPECT_EQ(fAddOn.Decode(ReadFile(TestData("tiff/libtiff/test_two_ifds.tif")), 2, &count).status,
	          B_OK);
	EXPECT_EQ(count, 2);
	// 64-bit floating point samples are beyond the RGBA interface.
	EXPECT_NE(fAddOn.Decode(ReadFile(TestData("tiff/libtiff/test_float64_predictor2_le_lzw.tif")))
	                  .status,
	          B_OK);
}

// Directory chains that point back at themselves end: a finite page count,
// and every page either decodes or fails.
TEST_F(TIFFTranslatorTest, StopsAtLoopingDirectoryChains)
{
	for (const char* name : {"test_ifd_loop_to_self.tif", "test_ifd_loop_to_first.tif",
	                         "test_ifd_loop_subifd.tif", "tiff_with_subifd_chain.tif"}) {
		SCOPED_TRACE(name);
		std::vector<uint8> data = ReadFile(TestData(std::string("tiff/libtiff/") + name));
		int32 count = 0;
		// The status is left unchecked, since a page of such a file may fail. What matters is that
		// the call returns and gives a bounded count.
		fAddOn.Decode(data, 1, &count);
		EXPECT_GE(count, 1);
		// The upper bound catches a count that keeps following the loop: it must stay small,
		// however often the chain comes back to a directory.
		EXPECT_LE(count, 10);
		for (int32 page = 2; page <= count; page++)
			fAddOn.Decode(data, page);
		// The reported count and the accepted page numbers have to agree, so the page right behind
		// the count is refused here too.
		EXPECT_EQ(fAddOn.Decode(data, count + 1).status, B_BAD_INDEX);
	}
}

TEST_F(TIFFTranslatorTest, SurvivesTheCorruptSets)
{
	std::vector<std::string> files;
	for (const char* folder :
	     {"corrupt/synthetic", "corrupt/gdk-pixbuf-fail", "corrupt/imagetestsuite/tif"}) {
		for (const std::string& path : ListFiles(TestData(folder))) {
			// Matches ".tiff" names as well, since ".tif" is part of them.
			if (BaseName(path).find(".tif") != std::string::npos)
				files.push_back(path);
		}
	}
	// Without this a missing or empty folder would let the test pass with nothing checked.
	EXPECT_GE(files.size(), 15u);
	for (const std::string& path : files) {
		std::vector<uint8> data = ReadFile(path);
		int32 count = 0;
		Image image = fAddOn.Decode(data, 0, &count);
		// Damaged files may decode or fail. If one decodes, its buffer has to hold every row its
		// header promises.
		if (image.status == B_OK) {
			EXPECT_EQ(image.rows.size(), size_t(image.rowBytes) * image.height) << path;
		}
		// Later pages are only decoded to see that they return. Five at most are tried, which
		// keeps a file that claims a great many pages from holding up the test.
		for (int32 page = 2; page <= std::min(count, 5); page++)
			fAddOn.Decode(data, page);
	}
	// (libtiff itself replaces the 4 GiB strip byte count of
	// tiff-stripbytecount-huge.tif by an estimate, so that one may decode.)
	for (const char* name : {"tiff-100000x100000.tif", "tiff-strip-offset-past-eof.tif",
	                         "text-named.tif", "empty.tif"}) {
		std::vector<uint8> data = ReadFile(TestData(std::string("corrupt/synthetic/") + name));
		EXPECT_NE(fAddOn.Decode(data).status, B_OK) << name;
	}
	// Identify has to turn the size down by itself, before a caller asks for pixels: 100000 x
	// 100000 at 4 bytes each would be 40 GB.
	vistel_identity identity;
	EXPECT_EQ(fAddOn.Identify(ReadFile(TestData("corrupt/synthetic/tiff-100000x100000.tif")),
	                          &identity),
	          B_NO_MEMORY);
}

// A deflate-compressed grey page of one strip: small on disk, its strip
// holds rows x 8200 bytes once decoded.
std::vector<uint8> OneStripGreyTIFF(uint32 rows)
{
	// mkstemp writes the chosen name over the X characters, so this has to be a writable array and
	// not a pointer to a literal.
	char path[] = "/tmp/tiff-translator-test-XXXXXX";
	int descriptor = mkstemp(path);
	if (descriptor < 0)
		return {};
	// Only the reserved name is needed from here on, as TIFFOpen opens the file by path.
	close(descriptor);
	const uint32 kWidth = 8200;
	if (TIFF* tiff = TIFFOpen(path, "w")) {
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rows);
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
		TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
		// As many rows per strip as the page has puts the whole page into one strip.
		TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
		std::vector<uint8> line(kWidth, 7);
		for (uint32 y = 0; y < rows; y++)
			TIFFWriteScanline(tiff, line.data(), y, 0);
		// Closing writes the directory and the data still buffered, so it must come before the
		// file is read back. If TIFFOpen failed, the file is still zero bytes long, which the
		// tests catch by asserting that the result is not empty.
		TIFFClose(tiff);
	}
	std::vector<uint8> file = ReadFile(path);
	unlink(path);
	return file;
}

// Where libtiff's RGBA interface would buffer a whole decoded strip, one
// beyond the cap is refused from the directory; one below it decodes.
TEST_F(TIFFTranslatorTest, RefusesStripsTooBigToBuffer)
{
	// 8200 x 8200 is 67,240,000 bytes of decoded strip, a little over 64 MiB. The 64-row page
	// below needs only 524,800.
	std::vector<uint8> big = OneStripGreyTIFF(8200);
	ASSERT_FALSE(big.empty());
	EXPECT_EQ(fAddOn.Decode(big).status, B_NO_MEMORY);
	Image small = fAddOn.Decode(OneStripGreyTIFF(64));
	ASSERT_EQ(small.status, B_OK);
	// This is the last pixel of the last row, so the strip was decoded to its end. Each sample was
	// written as 7.
	EXPECT_EQ(small.Pixel(8199, 63)[0], 7);
}

// A small uncompressed page (grey, or 8-bit RGB that is read line by line)
// whose compression tag then says `compression`.
std::vector<uint8> PageCompressedAs(uint16 compression, bool rgb)
{
	char path[] = "/tmp/tiff-translator-test-XXXXXX";
	int descriptor = mkstemp(path);
	if (descriptor < 0)
		return {};
	close(descriptor);
	// The "l" asks for little-endian output on any host, which the byte patching below relies on.
	if (TIFF* tiff = TIFFOpen(path, "wl")) {
		TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 16);
		TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 8);
		TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
		TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, rgb ? 3 : 1);
		TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
		TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
		// The page is written uncompressed and the tag altered afterwards, because libtiff cannot
		// write with a codec it lacks.
		TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
		TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 8);
		// Long enough for an RGB row of 48 bytes. A grey row uses the first 16.
		std::vector<uint8> line(16 * 3, 200);
		for (uint32 y = 0; y < 8; y++)
			TIFFWriteScanline(tiff, line.data(), y, 0);
		TIFFClose(tiff);
	}
	std::vector<uint8> file = ReadFile(path);
	unlink(path);
	// Little-endian: the first directory's entries, 12 bytes each.
	if (file.size() < 8)
		return {};
	// Bytes 4 to 7 of a classic TIFF hold the offset of the first directory, which opens with a
	// 16-bit count of its entries.
	uint32 directory = file[4] | file[5] << 8 | file[6] << 16 | uint32(file[7]) << 24;
	uint16 entries = uint16(file[directory] | file[directory + 1] << 8);
	for (uint16 i = 0; i < entries; i++) {
		// The 2 steps over the entry count: entry 3 starts 2 + 3 * 12 = 38 bytes into the
		// directory.
		uint8* entry = &file[directory + 2 + i * 12];
		if ((entry[0] | entry[1] << 8) == TIFFTAG_COMPRESSION) {
			// An entry is tag, type, count and value, and a single 16-bit value sits inside the
			// entry from byte 8. 60000 is 0xea60, stored as 0x60, 0xea.
			entry[8] = uint8(compression & 0xff);
			entry[9] = uint8(compression >> 8);
			return file;
		}
	}
	return {};
}

// A compression libtiff has no codec for: no strip can be read, which is an
// error and not an empty image, on either way of reading.
TEST_F(TIFFTranslatorTest, RefusesACompressionLibtiffCannotDecode)
{
	for (bool rgb : {false, true}) {
		// The control: patched to the value it already had, the page must decode. The failure
		// further down can then only come from the compression tag.
		std::vector<uint8> plain = PageCompressedAs(COMPRESSION_NONE, rgb);
		ASSERT_FALSE(plain.empty());
		Image image = fAddOn.Decode(plain);
		ASSERT_EQ(image.status, B_OK) << "rgb " << rgb;
		EXPECT_EQ(image.Pixel(15, 7)[0], 200);

		std::vector<uint8> unknown = PageCompressedAs(60000, rgb);
		ASSERT_FALSE(unknown.empty());
		EXPECT_NE(fAddOn.Decode(unknown).status, B_OK) << "rgb " << rgb;
		// Identify must refuse as well, so that such a file is not first accepted and then found
		// unreadable.
		vistel_identity identity;
		EXPECT_NE(fAddOn.Identify(unknown, &identity), B_OK) << "rgb " << rgb;
	}
}

// A bitmap with every kind of pixel: gradients and, for RGBA, alpha from
// transparent to opaque.
Image PatternImage(bool alpha)
{
	Image image;
	image.width = 67;
	image.height = 45;
	image.colors = alpha ? Translators::kColorRGBA32 : Translators::kColorRGB32;
	image.rowBytes = image.width * 4;
	image.rows.resize(size_t(image.rowBytes) * image.height);
	for (uint32 y = 0; y < image.height; y++) {
		for (uint32 x = 0; x < image.width; x++) {
			uint8* p = image.rows.data() + y * image.rowBytes + x * 4;
			// The values wrap at 256 where they grow too large: x * y reaches 66 * 44 = 2904,
			// which is stored as 88.
			p[0] = uint8(x * 3);
			p[1] = uint8(y * 5);
			p[2] = uint8(x * y);
			// Alpha climbs with the pixel's index, from 0 at the first to 3014 * 255 / 3015 = 254
			// at the last. Opaque images hold 255 here because the round trip compares whole rows,
			// this byte included.
			p[3] = alpha ? uint8((x + y * image.width) * 255 / (image.width * image.height)) : 255;
		}
	}
	return image;
}

// The compression tag of a TIFF file in memory.
uint16 CompressionOf(const std::vector<uint8>& file)
{
	char path[] = "/tmp/tiff-translator-test-XXXXXX";
	int descriptor = mkstemp(path);
	if (descriptor < 0)
		return 0;
	// The stream takes over the descriptor, so fclose closes both. It has to run before TIFFOpen,
	// or bytes still buffered would be missing from the file.
	FILE* out = fdopen(descriptor, "wb");
	fwrite(file.data(), 1, file.size(), out);
	fclose(out);
	// Stays 0 if libtiff cannot open the file, which matches no compression the test expects.
	uint16 compression = 0;
	if (TIFF* tiff = TIFFOpen(path, "r")) {
		TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
		TIFFClose(tiff);
	}
	unlink(path);
	return compression;
}

TEST_F(TIFFTranslatorTest, ReadsBackWhatItWritesExactly)
{
	for (bool alpha : {false, true}) {
		SCOPED_TRACE(alpha ? "RGBA" : "RGB");
		Image image = PatternImage(alpha);
		std::vector<uint8> file;
		ASSERT_EQ(fAddOn.Encode(image, B_TIFF_FORMAT, &file), B_OK);
		EXPECT_EQ(CompressionOf(file), COMPRESSION_ADOBE_DEFLATE);
		vistel_identity identity;
		ASSERT_EQ(fAddOn.Identify(file, &identity), B_OK);
		EXPECT_EQ(identity.type, uint32(B_TIFF_FORMAT));
		Image back = fAddOn.Decode(file);
		ASSERT_EQ(back.status, B_OK);
		// The colour space must survive too: an opaque image may not come back as RGBA, nor the
		// other way round.
		EXPECT_EQ(back.colors, image.colors);
		EXPECT_EQ(back.rows, image.rows);
	}
	// A bitmap stream asks for the format it is to become.
	std::vector<uint8> stream = MakeBitmapStream(PatternImage(false));
	vistel_identity identity;
	// The same stream is accepted when TIFF is wanted and refused when PNG is, since that is not a
	// format this add-on writes.
	EXPECT_EQ(fAddOn.Identify(stream, &identity, B_TIFF_FORMAT), B_OK);
	EXPECT_NE(fAddOn.Identify(stream, &identity, B_PNG_FORMAT), B_OK);
}

} // namespace
