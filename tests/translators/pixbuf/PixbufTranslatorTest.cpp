// The GdkPixbuf bridge: lists what the installed loaders read except the
// formats with translators of their own, reads small files of those formats,
// refuses oversized ones before decoding, and leaves PNG and JPEG alone.
#include <gtest/gtest.h>

#include <set>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

namespace {

// Text made from a plain literal ends at its first zero byte, so binary pixels have to be added
// separately.
std::vector<uint8> Bytes(const std::string& text)
{
	return std::vector<uint8>(text.begin(), text.end());
}

// A 3 x 2 binary PPM: red, green, blue / white, black, grey.
std::vector<uint8> SmallPPM()
{
	std::vector<uint8> data = Bytes("P6\n3 2\n255\n");
	// Six pixels of three bytes, top row first, 18 bytes in all.
	data.insert(data.end(),
	            {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128});
	return data;
}

class PixbufTranslatorTest : public testing::Test
{
protected:
	AddOn fAddOn{"pixbuf"};
};

TEST_F(PixbufTranslatorTest, ListsOnlyFormatsWithoutTranslatorsOfTheirOwn)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	// A set, because several formats may share a MIME type; each count below is then 0 or 1.
	std::set<std::string> MIMEs;
	const vistel_translator& info = fAddOn.Info();
	for (int32 i = 0; i < info.inputCount; i++) {
		MIMEs.insert(info.inputFormats[i].MIME);
		// The bound is strict: a quality of 0.5 with a capability of 0.5 gives exactly 0.25 and
		// fails.
		EXPECT_LT(info.inputFormats[i].quality * info.inputFormats[i].capability, 0.25f);
	}
	for (const char* dedicated :
	     {"image/png", "image/jpeg", "image/gif", "image/tiff", "image/bmp", "image/webp"})
		EXPECT_EQ(MIMEs.count(dedicated), 0u) << dedicated;
	EXPECT_EQ(MIMEs.count("image/x-portable-anymap"), 1u);
	EXPECT_EQ(MIMEs.count("image/x-xpixmap"), 1u);
}

TEST_F(PixbufTranslatorTest, ReadsOtherFormats)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	vistel_identity identity;
	ASSERT_EQ(fAddOn.Identify(SmallPPM(), &identity), B_OK);
	EXPECT_STREQ(identity.name, "PNM image");
	Image ppm = fAddOn.Decode(SmallPPM());
	ASSERT_EQ(ppm.status, B_OK);
	ASSERT_EQ(ppm.width, 3u);
	ASSERT_EQ(ppm.height, 2u);
	EXPECT_EQ(ppm.colors, Translators::kColorRGB32);
	// Decoded pixels are in blue, green, red, alpha order, so blue starts with 255. The file has
	// no alpha, and the fourth byte must be filled with 255.
	const uint8 kBlue[4] = {255, 0, 0, 255}, kGrey[4] = {128, 128, 128, 255};
	EXPECT_EQ(memcmp(ppm.Pixel(2, 0), kBlue, 4), 0);
	EXPECT_EQ(memcmp(ppm.Pixel(2, 1), kGrey, 4), 0);

	// The values line reads width 2, height 1, two colours, one character per pixel. The colour
	// None is what calls for an alpha channel.
	std::vector<uint8> xpm = Bytes("/* XPM */\nstatic char* x[] = {\n\"2 1 2 1\",\n"
	                               "\"a c #FF0000\",\n\"b c None\",\n\"ab\"};\n");
	Image pixmap = fAddOn.Decode(xpm);
	ASSERT_EQ(pixmap.status, B_OK);
	EXPECT_EQ(pixmap.colors, Translators::kColorRGBA32);
	EXPECT_EQ(pixmap.Pixel(0, 0)[2], 255);
	EXPECT_EQ(pixmap.Pixel(0, 0)[3], 255);
	// Only the alpha of the transparent pixel is checked; its colour bytes may be anything.
	EXPECT_EQ(pixmap.Pixel(1, 0)[3], 0);
}

TEST_F(PixbufTranslatorTest, RefusesOversizedImagesBeforeDecoding)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	// The header promises 10,000,000,000 pixels and none follow, so the answer has to come from
	// the header alone. The XPM below likewise stops after its colour table.
	EXPECT_EQ(fAddOn.Decode(Bytes("P6\n100000 100000\n255\n")).status, B_NO_MEMORY);
	EXPECT_EQ(fAddOn.Decode(Bytes("/* XPM */\nstatic char* x[] = {\n\"100000 100000 1 1\",\n"
	                              "\"a c #FF0000\",\n"))
	                  .status,
	          B_NO_MEMORY);
}

TEST_F(PixbufTranslatorTest, LeavesFormatsWithTranslatorsAlone)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	vistel_identity identity;
	// The PNG and the JPEG are files that their own translators decode in other tests, so the
	// refusal is about the format and not about damage.
	for (const char* path : {"pngsuite/basn2c08.png", "exif-orientation/generated/orient-1.jpg",
	                         "bmpsuite/g/pal8.bmp"})
		EXPECT_EQ(fAddOn.Identify(ReadFile(TestData(path)), &identity), B_NO_TRANSLATOR) << path;
}

TEST_F(PixbufTranslatorTest, OffersToWriteBitmapsInItsWritableFormats)
{
	ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error();
	Image image;
	image.width = 16;
	image.height = 16;
	image.colors = Translators::kColorRGBA32;
	// 16 pixels of 4 bytes, with no padding. Every byte is 0x80, so each pixel is a
	// half-transparent grey and checking one later stands for the rest.
	image.rowBytes = 64;
	image.rows.assign(64 * 16, 0x80);
	std::vector<uint8> stream = MakeBitmapStream(image);
	vistel_identity identity;
	// Asked for any output (as a drag asks), it takes the bitmap.
	ASSERT_EQ(fAddOn.Identify(stream, &identity, B_TRANSLATOR_ANY_TYPE), B_OK);
	// The identity describes the stream handed in, not the format it could be written as.
	EXPECT_EQ(identity.type, uint32(B_TRANSLATOR_BITMAP));
	// Naming PNG as the wanted output is refused even though the same stream was just accepted for
	// any output.
	EXPECT_EQ(fAddOn.Identify(stream, &identity, B_PNG_FORMAT), B_NO_TRANSLATOR);
	std::vector<uint8> ico;
	ASSERT_EQ(fAddOn.Encode(image, B_ICO_FORMAT, &ico), B_OK);
	Image back = fAddOn.Decode(ico);
	ASSERT_EQ(back.status, B_OK);
	EXPECT_EQ(back.width, 16u);
	// All four bytes must match, so the alpha of 128 has to survive both writing and reading the
	// icon.
	EXPECT_EQ(memcmp(back.Pixel(3, 3), image.Pixel(3, 3), 4), 0);
}

} // namespace
