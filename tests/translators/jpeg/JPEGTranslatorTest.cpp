// The JPEG translator: photos stand upright whatever their EXIF orientation,
// grey, CMYK and YCCK files come out as RGB, progressive files decode, and
// hostile headers and scan floods are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

namespace {

struct Colour
{
	int red, green, blue;
};

bool Near(const uint8* bgra, Colour colour, int tolerance)
{
	return abs(bgra[2] - colour.red) <= tolerance && abs(bgra[1] - colour.green) <= tolerance &&
	       abs(bgra[0] - colour.blue) <= tolerance;
}

// Counts pixels off the four-quadrant layout of the generated set
// (red, green / blue, white), away from the quadrant seams.
int QuadrantMismatches(const Image& image)
{
	const Colour kQuadrants[2][2] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}}};
	int mismatches = 0;
	for (uint32 y = 0; y < image.height; y++) {
		for (uint32 x = 0; x < image.width; x++) {
			if (abs(int(x) - int(image.width / 2)) < 2 || abs(int(y) - int(image.height / 2)) < 2)
				continue;
			Colour want = kQuadrants[y >= image.height / 2][x >= image.width / 2];
			if (!Near(image.Pixel(x, y), want, 8))
				mismatches++;
		}
	}
	return mismatches;
}

class JPEGTranslatorTest : public testing::Test
{
protected:
	Image DecodeFile(const std::string& relative)
	{
		return fAddOn.Decode(ReadFile(TestData(relative)));
	}

	AddOn fAddOn{"jpeg"};
};

TEST_F(JPEGTranslatorTest, AppliesEveryExifOrientation)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	for (const char* name : {"orient-1", "orient-2", "orient-3", "orient-4", "orient-5", "orient-6",
	                         "orient-7", "orient-8", "orient-6-bigendian", "orient-none",
	                         "orient-0", "orient-9", "orient-bad-ifd-offset"}) {
		Image image = DecodeFile(std::string("exif-orientation/generated/") + name + ".jpg");
		ASSERT_EQ(image.status, B_OK) << name;
		EXPECT_EQ(image.colors, Translators::kColorRGB32) << name;
		ASSERT_EQ(image.width, 48u) << name;
		ASSERT_EQ(image.height, 32u) << name;
		EXPECT_EQ(QuadrantMismatches(image), 0) << name;
	}
}

// Mean absolute difference of two images of the same size.
double MeanDifference(const Image& a, const Image& b)
{
	uint64 total = 0;
	for (uint32 y = 0; y < a.height; y++)
		for (uint32 x = 0; x < a.width; x++)
			for (int c = 0; c < 3; c++)
				total += abs(a.Pixel(x, y)[c] - b.Pixel(x, y)[c]);
	return double(total) / (double(a.width) * a.height * 3);
}

TEST_F(JPEGTranslatorTest, PhotosStandUpright)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	for (const char* kind : {"Landscape", "Portrait"}) {
		Image upright = DecodeFile(std::string("exif-orientation/recurser/") + kind + "_1.jpg");
		ASSERT_EQ(upright.status, B_OK);
		for (int orientation = 0; orientation <= 8; orientation++) {
			std::string name = std::string(kind) + "_" + std::to_string(orientation);
			Image image = DecodeFile("exif-orientation/recurser/" + name + ".jpg");
			ASSERT_EQ(image.status, B_OK) << name;
			ASSERT_EQ(image.width, upright.width) << name;
			ASSERT_EQ(image.height, upright.height) << name;
			// Each file shows the same photograph, re-encoded: a wrong turn or
			// mirror would differ far more than the compression does.
			EXPECT_LT(MeanDifference(image, upright), 12.0) << name;
		}
	}
}

// Writes a JPEG of one flat colour with libjpeg itself, in any colour model.
std::vector<uint8> EncodeFlat(J_COLOR_SPACE input, J_COLOR_SPACE stored, const uint8* pixel,
                              int components, bool progressive)
{
	jpeg_compress_struct info;
	jpeg_error_mgr error;
	info.err = jpeg_std_error(&error);
	jpeg_create_compress(&info);
	unsigned char* buffer = nullptr;
	unsigned long size = 0;
	jpeg_mem_dest(&info, &buffer, &size);
	info.image_width = 16;
	info.image_height = 16;
	info.input_components = components;
	info.in_color_space = input;
	jpeg_set_defaults(&info);
	jpeg_set_colorspace(&info, stored);
	jpeg_set_quality(&info, 95, TRUE);
	if (progressive)
		jpeg_simple_progression(&info);
	jpeg_start_compress(&info, TRUE);
	std::vector<uint8> row(16 * components);
	for (int x = 0; x < 16; x++)
		memcpy(row.data() + x * components, pixel, components);
	while (info.next_scanline < info.image_height) {
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	std::vector<uint8> data(buffer, buffer + size);
	free(buffer);
	return data;
}

TEST_F(JPEGTranslatorTest, ConvertsEveryColourModelToRGB)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	// CMYK is stored the Adobe way (inverted), which libjpeg marks with an
	// Adobe segment: C = 0, M = Y = 100 %, K = 0 is red.
	const uint8 kInvertedRed[4] = {255, 0, 0, 255};
	const uint8 kOrange[3] = {250, 120, 10};
	const uint8 kGrey[1] = {90};
	struct Case
	{
		const char* name;
		std::vector<uint8> data;
		Colour expected;
	} cases[] = {
	        {"rgb", EncodeFlat(JCS_RGB, JCS_YCbCr, kOrange, 3, false), {250, 120, 10}},
	        {"progressive", EncodeFlat(JCS_RGB, JCS_YCbCr, kOrange, 3, true), {250, 120, 10}},
	        {"grey", EncodeFlat(JCS_GRAYSCALE, JCS_GRAYSCALE, kGrey, 1, false), {90, 90, 90}},
	        {"cmyk", EncodeFlat(JCS_CMYK, JCS_CMYK, kInvertedRed, 4, false), {255, 0, 0}},
	        {"ycck", EncodeFlat(JCS_CMYK, JCS_YCCK, kInvertedRed, 4, false), {255, 0, 0}},
	};
	for (const Case& test : cases) {
		Image image = fAddOn.Decode(test.data);
		ASSERT_EQ(image.status, B_OK) << test.name;
		ASSERT_EQ(image.width, 16u);
		EXPECT_TRUE(Near(image.Pixel(8, 8), test.expected, 4))
		        << test.name << ": " << int(image.Pixel(8, 8)[2]) << ","
		        << int(image.Pixel(8, 8)[1]) << "," << int(image.Pixel(8, 8)[0]);
		EXPECT_EQ(image.Pixel(8, 8)[3], 255) << test.name;
	}
}

TEST_F(JPEGTranslatorTest, RefusesHostileFiles)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	vistel_identity identity;
	std::vector<uint8> bomb = ReadFile(TestData("corrupt/synthetic/jpeg-65500x65500.jpg"));
	EXPECT_EQ(fAddOn.Identify(bomb, &identity), B_NO_MEMORY);
	EXPECT_EQ(fAddOn.Decode(bomb).status, B_NO_MEMORY);
	std::vector<uint8> scans =
	        ReadFile(TestData("corrupt/synthetic/jpeg-progressive-5000-scans.jpg"));
	EXPECT_EQ(fAddOn.Identify(scans, &identity), B_OK);
	EXPECT_NE(fAddOn.Decode(scans).status, B_OK);
	for (const char* name : {"exif-ifd-loop.jpg", "exif-count-65535.jpg", "jpeg-named.png"}) {
		Image image = DecodeFile(std::string("corrupt/synthetic/") + name);
		EXPECT_EQ(image.status, B_OK) << name;
	}
}

TEST_F(JPEGTranslatorTest, KeepsTheRowsOfATruncatedBaselineFile)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	std::vector<uint8> data = ReadFile(TestData("exif-orientation/recurser/Landscape_1.jpg"));
	Image full = fAddOn.Decode(data);
	ASSERT_EQ(full.status, B_OK);
	data.resize(data.size() / 2);
	Image half = fAddOn.Decode(data);
	ASSERT_EQ(half.status, B_OK);
	ASSERT_EQ(half.width, full.width);
	// The top rows are there; the bottom ones are cleared to transparent black.
	EXPECT_EQ(memcmp(half.Pixel(0, 0), full.Pixel(0, 0), full.rowBytes * 16), 0);
	EXPECT_EQ(half.Pixel(5, half.height - 1)[3], 0);
}

} // namespace
