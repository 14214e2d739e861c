// The WebP translator on libwebp's conformance vectors (the MD5 of each
// reference decode), the lossless vectors against their PNG pictures,
// animations against libwebp's own animation decoder, round trips of what it
// writes, and the corrupt sets.
#include <glib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <map>
#include <sstream>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

#if defined(__SANITIZE_ADDRESS__)
// A single allocation far beyond what these files need is a fault (a size
// taken from a file unchecked): make AddressSanitizer stop on it.
extern "C" const char* __asan_default_options()
{
	// The sanitizer's runtime looks this function up by its plain C name at start-up, so it stays
	// outside the anonymous namespace. The second option makes an oversized request end the
	// process where it could otherwise return null and go unnoticed. A full 16383 x 16383 picture
	// at 4 bytes a pixel, about 1 GiB, is far over the limit.
	return "max_allocation_size_mb=320:allocator_may_return_null=0";
}
#endif

namespace {

// The part behind the last slash, or the whole path if there is none.
std::string BaseName(const std::string& path)
{
	return path.substr(path.rfind('/') + 1);
}

// The closing slash is needed, as file names are appended directly.
const std::string kVectors = "webp/libwebp-test-data/";

// Pixels as 8-bit R, G, B, A; B_RGB32 counts as opaque.
std::vector<uint8> ToRGBA(const Image& image)
{
	// The result has no row padding, whatever rowBytes is, so it can be compared with other packed
	// buffers as a whole.
	std::vector<uint8> rgba(size_t(image.width) * image.height * 4);
	uint8* q = rgba.data();
	for (uint32 y = 0; y < image.height; y++) {
		for (uint32 x = 0; x < image.width; x++, q += 4) {
			const uint8* p = image.Pixel(x, y);
			q[0] = p[2];
			q[1] = p[1];
			q[2] = p[0];
			q[3] = image.colors == Translators::kColorRGBA32 ? p[3] : 255;
		}
	}
	return rgba;
}

// The MD5 of the file dwebp writes for an image: -pam (R, G, B, A) for one
// with alpha, -ppm (R, G, B) for an opaque one.
std::string ReferenceDigest(const Image& image)
{
	bool alpha = image.colors == Translators::kColorRGBA32;
	// The digest covers the header too, so each space and line break has to match dwebp's output.
	// A 64 x 40 image gives "64 40" in the P6 header, while the P7 one has WIDTH 64 and HEIGHT 40
	// on separate lines.
	std::string size = std::to_string(image.width) + (alpha ? "\nHEIGHT " : " ") +
	                   std::to_string(image.height);
	std::string header =
	        alpha ? "P7\nWIDTH " + size + "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
	              : "P6\n" + size + "\n255\n";
	std::vector<uint8> file(header.begin(), header.end());
	std::vector<uint8> rgba = ToRGBA(image);
	file.reserve(file.size() + rgba.size());
	// Steps over four bytes per pixel but copies three for an opaque image, which drops the alpha
	// that PPM has no place for.
	for (size_t i = 0; i < rgba.size(); i += 4)
		file.insert(file.end(), rgba.begin() + i, rgba.begin() + i + (alpha ? 4 : 3));
	// GLib allocates the hex string, so it is copied into `result` before being freed.
	gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_MD5, file.data(), file.size());
	std::string result(digest);
	g_free(digest);
	return result;
}

std::vector<uint8> ReadPNG(const std::string& path, uint32* width, uint32* height)
{
	png_image image;
	// libpng's simplified interface wants the structure zeroed with only the version set before
	// the first call.
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	std::vector<uint8> rgba;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return rgba;
	// The first call filled in the file's own format. Setting RGBA must come before
	// PNG_IMAGE_SIZE, which works out the buffer from this field.
	image.format = PNG_FORMAT_RGBA;
	rgba.resize(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
		rgba.clear();
	*width = image.width;
	*height = image.height;
	return rgba;
}

// Every frame of an animation as libwebp's animation decoder composes it,
// 8-bit B, G, R, A.
std::vector<std::vector<uint8>> ReferenceFrames(const std::vector<uint8>& file)
{
	std::vector<std::vector<uint8>> frames;
	WebPAnimDecoderOptions options;
	WebPAnimDecoderOptionsInit(&options);
	// The same byte order as the translator's bitmaps, so frames can be compared without swapping.
	options.color_mode = MODE_BGRA;
	// This only points into `file`, which therefore has to outlive the decoder.
	WebPData data = {file.data(), file.size()};
	WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
	if (decoder == nullptr)
		return frames;
	WebPAnimInfo info;
	WebPAnimDecoderGetInfo(decoder, &info);
	while (WebPAnimDecoderHasMoreFrames(decoder)) {
		uint8_t* pixels = nullptr;
		int timestamp = 0;
		// A frame that fails ends the list early, and the frames composed so far are still
		// returned.
		if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp))
			break;
		// The decoder owns `pixels` and reuses the buffer for the next frame, so each canvas is
		// copied out.
		frames.emplace_back(pixels, pixels + size_t(info.canvas_width) * info.canvas_height * 4);
	}
	WebPAnimDecoderDelete(decoder);
	return frames;
}

// An animation that exercises sub-frames, blending and disposal: squares of
// changing colour and opacity moving over a transparent canvas, encoded with
// few key frames.
std::vector<uint8> MakeAnimation(bool lossless, int frames)
{
	const int kWidth = 40, kHeight = 30;
	WebPAnimEncoderOptions options;
	WebPAnimEncoderOptionsInit(&options);
	// Both key frame distances are larger than the nine frames the test asks for, which leaves the
	// encoder free to store later frames as changed rectangles.
	options.kmin = 20;
	options.kmax = 40;
	WebPAnimEncoder* encoder = WebPAnimEncoderNew(kWidth, kHeight, &options);
	WebPConfig config;
	WebPConfigInit(&config);
	config.lossless = lossless;
	config.quality = 80;
	std::vector<uint8> file;
	for (int i = 0; i < frames; i++) {
		WebPPicture picture;
		WebPPictureInit(&picture);
		// Has to be set before WebPPictureAlloc, which otherwise allocates YUV planes and leaves
		// no argb buffer to fill.
		picture.use_argb = 1;
		picture.width = kWidth;
		picture.height = kHeight;
		WebPPictureAlloc(&picture);
		for (int y = 0; y < kHeight; y++) {
			for (int x = 0; x < kWidth; x++) {
				// The 12 x 10 square moves 3 right and 2 down per frame: in frame 2 it covers x 6
				// to 17 and y 4 to 13. In the first two frames it overlaps the fixed corner, where
				// the square wins.
				bool inside = x >= i * 3 && x < i * 3 + 12 && y >= i * 2 && y < i * 2 + 10;
				bool corner = x < 6 && y < 6;
				// Nine frames is the most these formulas allow: frame 8 has alpha 220 and red 240,
				// but a tenth frame would have red 270, which spills into the alpha bits.
				uint32_t alpha = inside ? uint32_t(60 + i * 20) : corner ? 255 : 0;
				uint32_t color = inside ? (uint32_t(i * 30) << 16 | 0x80ff) : 0x00ff00;
				// Rows are argb_stride pixels apart, which need not equal the width.
				picture.argb[y * picture.argb_stride + x] = alpha << 24 | color;
			}
		}
		WebPAnimEncoderAdd(encoder, &picture, i * 100, &config);
		WebPPictureFree(&picture);
	}
	// A null picture ends the animation and gives the end time of the last frame, which is how
	// that frame gets its 100 ms. It must come before the assembly.
	WebPAnimEncoderAdd(encoder, nullptr, frames * 100, nullptr);
	WebPData data;
	WebPDataInit(&data);
	// The assembled bytes are copied before WebPDataClear frees them. A failed assembly leaves
	// `file` empty, which the test asserts against.
	if (WebPAnimEncoderAssemble(encoder, &data))
		file.assign(data.bytes, data.bytes + data.size);
	WebPDataClear(&data);
	WebPAnimEncoderDelete(encoder);
	return file;
}

class WebPTranslatorTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error(); }

	// Checks every page against libwebp's animation decoder, byte for byte.
	void ExpectLikeTheAnimationDecoder(const std::vector<uint8>& file)
	{
		// The reference also sets how many pages are expected. An empty list means libwebp could
		// not read the file, and without the assertion the loop would then check nothing.
		std::vector<std::vector<uint8>> reference = ReferenceFrames(file);
		ASSERT_FALSE(reference.empty());
		for (size_t page = 1; page <= reference.size(); page++) {
			int32 count = 0;
			Image image = fAddOn.Decode(file, int32(page), &count);
			ASSERT_EQ(image.status, B_OK) << page;
			EXPECT_EQ(count, int32(reference.size()));
			std::vector<uint8> actual;
			for (uint32 y = 0; y < image.height; y++) {
				const uint8* row = image.Pixel(0, y);
				actual.insert(actual.end(), row, row + image.width * 4);
			}
			std::vector<uint8> expected = reference[page - 1];
			// The fourth byte of an RGB32 pixel carries no alpha. The reference must be opaque
			// there, and its byte is then replaced by the actual one so that the comparison below
			// sees only colour.
			if (image.colors == Translators::kColorRGB32) {
				for (size_t i = 3; i < expected.size(); i += 4) {
					EXPECT_EQ(expected[i], 255) << "page " << page << " is not opaque";
					expected[i] = actual[i];
				}
			}
			EXPECT_EQ(actual, expected) << "page " << page;
		}
		EXPECT_EQ(fAddOn.Decode(file, int32(reference.size()) + 1).status, B_BAD_INDEX);
	}

	AddOn fAddOn{"webp"};
};

TEST_F(WebPTranslatorTest, DescribesTheFormat)
{
	const vistel_translator& info = fAddOn.Info();
	EXPECT_EQ(info.inputFormats[0].type, uint32(B_WEBP_FORMAT));
	EXPECT_STREQ(info.inputFormats[0].MIME, "image/webp");
	EXPECT_STREQ(info.inputFormats[0].name, "WebP image");
	vistel_identity identity;
	ASSERT_EQ(fAddOn.Identify(ReadFile(TestData(kVectors + "test.webp")), &identity), B_OK);
	EXPECT_STREQ(identity.name, "WebP image");
	EXPECT_STREQ(identity.MIME, "image/webp");
}

TEST_F(WebPTranslatorTest, MatchesTheReferenceDecodes)
{
	std::vector<uint8> list = ReadFile(TestData(kVectors + "libwebp_tests.md5"));
	std::istringstream lines(std::string(list.begin(), list.end()));
	std::map<std::string, std::string> digests;
	std::string digest, name;
	// Each line holds a digest and a file name, and reading by white space takes them in pairs.
	while (lines >> digest >> name)
		digests[name] = digest;
	int checked = 0;
	for (const std::string& path : ListFiles(TestData(kVectors))) {
		std::string file = BaseName(path);
		// Only files with a listed .pam digest count as test vectors. This skips the digest list
		// itself and the PNG pictures in the same folder.
		if (digests.count(file + ".pam") == 0)
			continue;
		checked++;
		int32 count = 0;
		Image image = fAddOn.Decode(ReadFile(path), 0, &count);
		ASSERT_EQ(image.status, B_OK) << file;
		EXPECT_EQ(count, 1) << file;
		bool alpha = image.colors == Translators::kColorRGBA32;
		// A name missing from the map yields an empty string, so a lacking .ppm entry shows up as
		// a mismatch.
		EXPECT_EQ(ReferenceDigest(image), digests[file + (alpha ? ".pam" : ".ppm")]) << file;
	}
	// Guards against a pass in which few or no files matched the list.
	EXPECT_GE(checked, 80);
}

TEST_F(WebPTranslatorTest, DecodesTheLosslessVectorsExactly)
{
	uint32 width = 0, height = 0;
	std::vector<uint8> grid = ReadPNG(TestData(kVectors + "grid.png"), &width, &height);
	std::vector<uint8> peak = ReadPNG(TestData(kVectors + "peak.png"), &width, &height);
	ASSERT_FALSE(grid.empty());
	ASSERT_FALSE(peak.empty());
	int checked = 0;
	for (const std::string& path : ListFiles(TestData(kVectors))) {
		std::string name = BaseName(path);
		// rfind with position 0 can only match at the start, so this is a prefix test.
		if (name.rfind("lossless_vec_", 0) != 0 || name.find(".webp") == std::string::npos)
			continue;
		Image image = fAddOn.Decode(ReadFile(path));
		ASSERT_EQ(image.status, B_OK) << name;
		// The prefix "lossless_vec_" is 13 characters long, so name[13] is the first one behind
		// it: vectors starting with 1 show the grid and the others the peak.
		EXPECT_EQ(ToRGBA(image), name[13] == '1' ? grid : peak) << name;
		checked++;
	}
	EXPECT_EQ(checked, 32);
}

TEST_F(WebPTranslatorTest, ShowsTheSharedAnimationFrameByFrame)
{
	std::vector<uint8> data = ReadFile(TestData("animated/anim-3-rgb.webp"));
	const uint8 kColors[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
	for (int32 page = 1; page <= 3; page++) {
		int32 count = 0;
		Image image = fAddOn.Decode(data, page, &count);
		ASSERT_EQ(image.status, B_OK) << page;
		EXPECT_EQ(count, 3);
		ASSERT_EQ(image.width, 16u);
		std::vector<uint8> rgba = ToRGBA(image);
		for (size_t i = 0; i < rgba.size(); i += 4)
			ASSERT_EQ(0, memcmp(&rgba[i], kColors[page - 1], 4)) << page << " at " << i / 4;
	}
	ExpectLikeTheAnimationDecoder(data);
	// A negative page is an error. It does not count from the end, nor does it mean the first
	// page.
	EXPECT_NE(fAddOn.Decode(data, -2).status, B_OK);
}

TEST_F(WebPTranslatorTest, ComposesLikeLibwebpsAnimationDecoder)
{
	// The reference is libwebp's decode of the same file and not the pixels that were encoded, so
	// even the lossy animation has to match byte for byte.
	for (bool lossless : {true, false}) {
		SCOPED_TRACE(lossless ? "lossless" : "lossy");
		std::vector<uint8> file = MakeAnimation(lossless, 9);
		ASSERT_FALSE(file.empty());
		ExpectLikeTheAnimationDecoder(file);
	}
}

// Flat 8 x 8 blocks of four colours (a drawing), or smooth gradients of many
// colours (a photograph); with alpha, or opaque.
Image TestImage(bool photo, bool alpha)
{
	// In B, G, R, A order: opaque red, half transparent green, fully transparent blue and opaque
	// white.
	static const uint8 kColors[4][4] = {
	        {0, 0, 255, 255}, {0, 255, 0, 128}, {255, 0, 0, 0}, {255, 255, 255, 255}};
	Image image;
	image.width = 64;
	image.height = 40;
	image.colors = alpha ? Translators::kColorRGBA32 : Translators::kColorRGB32;
	image.rowBytes = image.width * 4;
	image.rows.resize(size_t(image.rowBytes) * image.height);
	for (uint32 y = 0; y < image.height; y++) {
		for (uint32 x = 0; x < image.width; x++) {
			uint8* p = image.rows.data() + y * image.rowBytes + x * 4;
			if (photo) {
				// None of these wrap within 64 x 40: the largest values are 166, 147, 162 and, for
				// alpha, 39 * 6 = 234. A wrap would put hard edges into the gradients.
				const uint8 pixel[4] = {uint8(x * 2 + 40), uint8(y * 3 + 30), uint8(x + y + 60),
				                        uint8(y * 6)};
				memcpy(p, pixel, 4);
			} else {
				// The colour changes with each block to the right or down: x = 20, y = 9 gives 2 +
				// 1 = 3, the white one.
				memcpy(p, kColors[((x / 8) + (y / 8)) % 4], 4);
			}
			if (!alpha)
				p[3] = 255;
		}
	}
	return image;
}

TEST_F(WebPTranslatorTest, ReadsBackWhatItWrites)
{
	for (bool photo : {false, true}) {
		for (bool alpha : {false, true}) {
			SCOPED_TRACE(std::string(photo ? "photo" : "drawing") + (alpha ? " RGBA" : " RGB"));
			Image image = TestImage(photo, alpha);
			std::vector<uint8> file;
			ASSERT_EQ(fAddOn.Encode(image, B_WEBP_FORMAT, &file), B_OK);
			vistel_identity identity;
			ASSERT_EQ(fAddOn.Identify(file, &identity), B_OK);
			EXPECT_EQ(identity.type, uint32(B_WEBP_FORMAT));
			// Drawings go lossless, photographs lossy.
			WebPBitstreamFeatures features;
			ASSERT_EQ(WebPGetFeatures(file.data(), file.size(), &features), VP8_STATUS_OK);
			// libwebp reports 1 for a lossy bitstream and 2 for a lossless one.
			EXPECT_EQ(features.format, photo ? 1 : 2);
			Image back = fAddOn.Decode(file);
			ASSERT_EQ(back.status, B_OK);
			EXPECT_EQ(back.colors, image.colors);
			ASSERT_EQ(back.width, image.width);
			ASSERT_EQ(back.height, image.height);
			int worst = 0;
			for (uint32 y = 0; y < image.height; y++) {
				for (uint32 x = 0; x < image.width; x++) {
					const uint8* p = image.Pixel(x, y);
					const uint8* q = back.Pixel(x, y);
					// Alpha is always coded losslessly; lossy colour means
					// nothing where a pixel is transparent.
					EXPECT_EQ(q[3], p[3]) << x << "," << y;
					// The alpha test in the loop condition leaves transparent pixels out of the
					// colour comparison.
					for (int c = 0; c < 3 && p[3] != 0; c++)
						worst = std::max(worst, abs(int(p[c]) - int(q[c])));
				}
			}
			// A drawing has to come back exactly, while a photograph may be off by 8 in a channel.
			EXPECT_LE(worst, photo ? 8 : 0);
		}
	}
	Image tooWide = TestImage(false, false);
	// One more than the 16383 pixels WebP can store along a side. A single row keeps the bitmap at
	// 64 KiB, so only the width can be the reason for the refusal.
	tooWide.width = 16384;
	tooWide.rowBytes = tooWide.width * 4;
	tooWide.height = 1;
	tooWide.rows.assign(tooWide.rowBytes, 0);
	std::vector<uint8> file;
	EXPECT_EQ(fAddOn.Encode(tooWide, B_WEBP_FORMAT, &file), B_NOT_SUPPORTED);
}

TEST_F(WebPTranslatorTest, SurvivesTheCorruptSets)
{
	for (const std::string& path : ListFiles(TestData("corrupt/synthetic"))) {
		if (BaseName(path).find(".webp") == std::string::npos)
			continue;
		Image image = fAddOn.Decode(ReadFile(path));
		if (image.status == B_OK) {
			EXPECT_EQ(image.rows.size(), size_t(image.rowBytes) * image.height) << path;
		}
	}
	// A lossless header at the format's largest size would need a second
	// full-size buffer inside libwebp: refused from the header.
	std::vector<uint8> bomb = ReadFile(TestData("corrupt/synthetic/webp-16383x16383.webp"));
	// The refusal is already expected from Identify, so no pixel buffer has to be requested to
	// learn that the picture is too large.
	vistel_identity identity;
	EXPECT_EQ(fAddOn.Identify(bomb, &identity), B_NO_MEMORY);
	EXPECT_NE(fAddOn.Decode(bomb).status, B_OK);
	EXPECT_NE(fAddOn.Decode(ReadFile(TestData("corrupt/synthetic/empty.webp"))).status, B_OK);
	// A RIFF header that claims most of a GiB over a few bytes of data.
	std::vector<uint8> claim = ReadFile(TestData(kVectors + "test.webp"));
	// Bytes 4 to 7 are the RIFF size, low byte first. Together they say 0x3ffffff0, 16 bytes short
	// of 1 GiB.
	claim[4] = 0xf0;
	claim[5] = 0xff;
	claim[6] = 0xff;
	claim[7] = 0x3f;
	Image image = fAddOn.Decode(claim);
	// Either outcome is accepted, but a decode that succeeds must deliver all its rows.
	if (image.status == B_OK) {
		EXPECT_EQ(image.rows.size(), size_t(image.rowBytes) * image.height);
	}
	// Every prefix of an animation fails or keeps the canvas.
	std::vector<uint8> animation = ReadFile(TestData("animated/anim-3-rgb.webp"));
	// Cuts the file at each length short of the full one. Asking for page 2 makes the decoder go
	// past the first frame, so cuts inside either frame are met.
	for (size_t length = 0; length < animation.size(); length++) {
		std::vector<uint8> prefix(animation.begin(), animation.begin() + length);
		Image image = fAddOn.Decode(prefix, 2);
		if (image.status == B_OK) {
			EXPECT_EQ(image.width, 16u);
		}
	}
}

} // namespace
