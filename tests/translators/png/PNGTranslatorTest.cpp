// The PNG translator on PngSuite: every valid file decodes to exactly what
// gdk-pixbuf's own PNG loader makes of it, every x* file is refused, and what
// the translator writes reads back unchanged.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

namespace {

// 8-bit RGBA of a file as gdk-pixbuf decodes it (no gamma, 16 bits cut to 8).
bool ReferenceRGBA(const std::string& path, uint32* width, uint32* height, std::vector<uint8>* rgba)
{
	// On failure the outputs stay untouched and the error is freed here, so callers must check the
	// result before using them.
	GError* error = nullptr;
	GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
	if (pixbuf == nullptr) {
		g_clear_error(&error);
		return false;
	}
	*width = gdk_pixbuf_get_width(pixbuf);
	*height = gdk_pixbuf_get_height(pixbuf);
	int channels = gdk_pixbuf_get_n_channels(pixbuf);
	// Rows may be padded, so the stride, not the width times the channels, leads from one row to
	// the next.
	int stride = gdk_pixbuf_get_rowstride(pixbuf);
	// This memory belongs to the pixbuf and is valid only until the unref below, which is why the
	// pixels are copied out.
	const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
	rgba->resize(size_t(*width) * *height * 4);
	for (uint32 y = 0; y < *height; y++) {
		for (uint32 x = 0; x < *width; x++) {
			const guint8* p = pixels + y * stride + x * channels;
			uint8* q = rgba->data() + (size_t(y) * *width + x) * 4;
			q[0] = p[0];
			q[1] = p[1];
			q[2] = p[2];
			// Three-channel images have no alpha byte; reading p[3] there would take the next
			// pixel's red.
			q[3] = channels == 4 ? p[3] : 255;
		}
	}
	g_object_unref(pixbuf);
	return true;
}

std::string BaseName(const std::string& path)
{
	// Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole string is returned.
	return path.substr(path.rfind('/') + 1);
}

class PNGTranslatorTest : public testing::Test
{
protected:
	AddOn fAddOn{"png"};
};

TEST_F(PNGTranslatorTest, DecodesPngSuiteExactly)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	int valid = 0, broken = 0;
	for (const std::string& path : ListFiles(TestData("pngsuite"))) {
		std::string name = BaseName(path);
		// The length is tested first, because size() - 4 would wrap around for a shorter name.
		if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0)
			continue;
		Image image = fAddOn.Decode(ReadFile(path));
		if (name[0] == 'x') {
			broken++;
			EXPECT_NE(image.status, B_OK) << name;
			continue;
		}
		valid++;
		ASSERT_EQ(image.status, B_OK) << name;
		uint32 width, height;
		std::vector<uint8> reference;
		ASSERT_TRUE(ReferenceRGBA(path, &width, &height, &reference)) << name;
		ASSERT_EQ(image.width, width) << name;
		ASSERT_EQ(image.height, height) << name;
		// The check goes one way only: a file with any pixel below 255 must come out as RGBA,
		// while a fully opaque one may come out either way.
		bool translucent = false;
		for (size_t i = 3; i < reference.size(); i += 4)
			translucent = translucent || reference[i] != 255;
		if (translucent) {
			EXPECT_EQ(image.colors, Translators::kColorRGBA32) << name;
		}
		int mismatches = 0;
		for (uint32 y = 0; y < height; y++) {
			for (uint32 x = 0; x < width; x++) {
				const uint8* got = image.Pixel(x, y);
				const uint8* want = reference.data() + (size_t(y) * width + x) * 4;
				// An RGB image's fourth byte carries no meaning, so it counts as opaque whatever
				// it holds.
				uint8 alpha = image.colors == Translators::kColorRGBA32 ? got[3] : 255;
				// The translator gives blue first and the reference red first, hence the crossed
				// indices 2 to 0 and 0 to 2.
				if (got[2] != want[0] || got[1] != want[1] || got[0] != want[2] || alpha != want[3])
					mismatches++;
			}
		}
		EXPECT_EQ(mismatches, 0) << name;
	}
	// The totals catch a missing or incomplete folder, where the loop would pass having tested
	// little or nothing.
	EXPECT_EQ(valid, 161);
	EXPECT_EQ(broken, 14);
}

TEST_F(PNGTranslatorTest, RefusesOversizedHeadersWhenIdentifying)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	for (const char* name :
	     {"png-100000x100000.png", "png-65536x16384-rgba.png", "png-zbomb-20000x20000-1bit.png"}) {
		std::vector<uint8> data = ReadFile(TestData(std::string("corrupt/synthetic/") + name));
		vistel_identity identity;
		// The size has to be judged from the header already when identifying, and decoding must
		// give the same answer.
		EXPECT_EQ(fAddOn.Identify(data, &identity), B_NO_MEMORY) << name;
		EXPECT_EQ(fAddOn.Decode(data).status, B_NO_MEMORY) << name;
	}
}

// The signature and an IHDR chunk (with its CRC) for an 8-bit RGBA image.
std::vector<uint8> HeaderOnlyPNG(uint32 width, uint32 height)
{
	// Eight signature bytes, then the chunk's length of 13 and its type. The length counts the
	// data only, not the type or the CRC.
	std::vector<uint8> data = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
	                           0,    0,   0,   13,  'I',  'H',  'D',  'R'};
	// PNG numbers are big-endian, so the highest byte goes first: 16385 becomes 0, 0, 0x40, 0x01.
	for (uint32 value : {width, height})
		for (int shift = 24; shift >= 0; shift -= 8)
			data.push_back(uint8(value >> shift));
	// Bit depth 8 and colour type 6, which is RGBA, then the standard compression and filter
	// methods and no interlacing.
	data.insert(data.end(), {8, 6, 0, 0, 0});
	// The CRC covers the type and the data but not the length: it starts at 8 + 4 = 12 and runs
	// for 4 + 13 = 17 bytes.
	uLong crc = crc32(0, data.data() + 12, 17);
	for (int shift = 24; shift >= 0; shift -= 8)
		data.push_back(uint8(crc >> shift));
	return data;
}

TEST_F(PNGTranslatorTest, AdmitsThePixelLimitAndNoMore)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	vistel_identity identity;
	// 16384 x 16384 is 268,435,456 pixels, exactly at the limit. One more column adds 16,384 and
	// tips it over.
	EXPECT_EQ(fAddOn.Identify(HeaderOnlyPNG(16384, 16384), &identity), B_OK);
	EXPECT_EQ(fAddOn.Identify(HeaderOnlyPNG(16385, 16384), &identity), B_NO_MEMORY);
	EXPECT_EQ(fAddOn.Decode(HeaderOnlyPNG(16385, 16384)).status, B_NO_MEMORY);
	// Admitted, but the data ends after the header: an error, not a bitmap.
	EXPECT_NE(fAddOn.Decode(HeaderOnlyPNG(16384, 16384)).status, B_OK);
}

TEST_F(PNGTranslatorTest, ShowsTheFirstFrameOfAnAnimation)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	Image image = fAddOn.Decode(ReadFile(TestData("animated/anim-3-rgb.apng.png")));
	ASSERT_EQ(image.status, B_OK);
	ASSERT_EQ(image.width, 16u);
	// The middle of the first frame is pure red, stored as blue 0, green 0, red 255.
	const uint8* pixel = image.Pixel(8, 8);
	EXPECT_EQ(pixel[2], 255);
	EXPECT_EQ(pixel[1], 0);
	EXPECT_EQ(pixel[0], 0);
}

TEST_F(PNGTranslatorTest, RoundTripsOpaqueAndTranslucentImages)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	for (uint32 colors : {Translators::kColorRGB32, Translators::kColorRGBA32}) {
		Image image;
		image.width = 7;
		image.height = 5;
		image.colors = colors;
		// Seven pixels take 28 bytes, so 4 bytes of 0xee end each row. An encoder that ignored
		// rowBytes would take them for pixels and shift the rows after the first.
		image.rowBytes = 32; // wider than the pixels: padding must be skipped
		image.rows.resize(image.rowBytes * image.height, 0xee);
		for (uint32 y = 0; y < image.height; y++) {
			for (uint32 x = 0; x < image.width; x++) {
				uint8* p = image.rows.data() + y * image.rowBytes + x * 4;
				// The factors keep every value within a byte: at most 180, 200, 24 and 216. In the
				// translucent image column 0 has alpha 0 but still has colour, such as green 200
				// at y = 4, which premultiplying by alpha would lose.
				p[0] = uint8(x * 30);
				p[1] = uint8(y * 50);
				p[2] = uint8(x * y);
				p[3] = colors == Translators::kColorRGBA32 ? uint8(x * 36) : 255;
			}
		}
		std::vector<uint8> png;
		ASSERT_EQ(fAddOn.Encode(image, B_PNG_FORMAT, &png), B_OK);
		Image back = fAddOn.Decode(png);
		ASSERT_EQ(back.status, B_OK);
		// An opaque image must not come back with an alpha channel, nor a translucent one without
		// it.
		EXPECT_EQ(back.colors, colors);
		ASSERT_EQ(back.width, image.width);
		ASSERT_EQ(back.height, image.height);
		// Compared pixel by pixel, since the decoded image may have another row length and the
		// padding need not survive.
		for (uint32 y = 0; y < image.height; y++)
			for (uint32 x = 0; x < image.width; x++)
				EXPECT_EQ(memcmp(back.Pixel(x, y), image.Pixel(x, y), 4), 0) << x << "," << y;
	}
}

} // namespace
