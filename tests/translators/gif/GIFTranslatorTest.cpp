// The GIF translator on the PyGIF suite (sizes, frame counts and every
// frame's pixels as each .conf gives them), GIFLIB's samples, the shared
// animation and the corrupt sets.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

namespace {

std::string BaseName(const std::string& path)
{
	return path.substr(path.rfind('/') + 1);
}

// Pixels as 8-bit R, G, B, A; B_RGB32 counts as opaque.
std::vector<uint8> ToRGBA(const Image& image)
{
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

// A PyGIF .conf: "key = value" lines in [sections].
using Conf = std::map<std::string, std::map<std::string, std::string>>;

Conf ReadConf(const std::string& path)
{
	std::vector<uint8> bytes = ReadFile(path);
	std::istringstream text(std::string(bytes.begin(), bytes.end()));
	Conf conf;
	std::string line, section;
	while (std::getline(text, line)) {
		if (line.empty() || line[0] == '#')
			continue;
		if (line[0] == '[') {
			section = line.substr(1, line.find(']') - 1);
			continue;
		}
		size_t equals = line.find(" = ");
		if (equals != std::string::npos)
			conf[section][line.substr(0, equals)] = line.substr(equals + 3);
		else if (line.back() == '=')
			conf[section][line.substr(0, line.find(' '))] = "";
	}
	return conf;
}

std::vector<std::string> SplitFrames(const std::string& list)
{
	std::vector<std::string> frames;
	std::istringstream stream(list);
	std::string frame;
	while (std::getline(stream, frame, ','))
		if (!frame.empty())
			frames.push_back(frame);
	return frames;
}

class GIFTranslatorTest : public testing::Test
{
protected:
	void SetUp() override { ASSERT_TRUE(fAddOn.IsLoaded()) << fAddOn.Error(); }

	AddOn fAddOn{"gif"};
};

TEST_F(GIFTranslatorTest, DescribesTheFormat)
{
	const vistel_translator& info = fAddOn.Info();
	ASSERT_EQ(info.inputCount, 1);
	EXPECT_EQ(info.inputFormats[0].type, uint32(B_GIF_FORMAT));
	EXPECT_STREQ(info.inputFormats[0].MIME, "image/gif");
	EXPECT_STREQ(info.inputFormats[0].name, "GIF image");
	vistel_identity identity;
	std::vector<uint8> data = ReadFile(TestData("animated/anim-3-rgb.gif"));
	ASSERT_EQ(fAddOn.Identify(data, &identity), B_OK);
	EXPECT_EQ(identity.type, uint32(B_GIF_FORMAT));
	EXPECT_STREQ(identity.name, "GIF image");
	EXPECT_STREQ(identity.MIME, "image/gif");
	EXPECT_NE(fAddOn.Identify(data, &identity, B_PNG_FORMAT), B_OK);
}

// Every test of the suite that names its frames: the screen is the canvas,
// each frame is a page composed as the animation shows it. Tests without
// frames only have to survive.
TEST_F(GIFTranslatorTest, MatchesThePyGIFSuite)
{
	std::string folder = TestData("gif/pygif-test-suite");
	std::vector<uint8> list = ReadFile(folder + "/TESTS");
	std::istringstream names(std::string(list.begin(), list.end()));
	std::string name;
	int checked = 0;
	while (std::getline(names, name)) {
		if (name.empty())
			continue;
		SCOPED_TRACE(name);
		Conf conf = ReadConf(folder + "/" + name + ".conf");
		std::vector<uint8> data = ReadFile(folder + "/" + conf["config"]["input"]);
		std::vector<std::string> frames = SplitFrames(conf["config"]["frames"]);
		// giflib refuses LZW code sizes above 8 (this file starts at 11).
		if (name == "max-codes") {
			EXPECT_NE(fAddOn.Decode(data).status, B_OK);
			continue;
		}
		// Without any delay, all pictures are one moment: one page showing
		// the last frame the suite lists (most players animate them).
		bool combined = conf["config"]["force-animation"] == "yes";
		if (combined) {
			int32 count = 0;
			Image image = fAddOn.Decode(data, 1, &count);
			ASSERT_EQ(image.status, B_OK);
			EXPECT_EQ(count, 1);
			EXPECT_EQ(ToRGBA(image), ReadFile(folder + "/" + conf[frames.back()]["pixels"]));
			continue;
		}
		if (frames.empty()) {
			Image image = fAddOn.Decode(data);
			if (image.status == B_OK) {
				EXPECT_EQ(image.rows.size(), size_t(image.rowBytes) * image.height);
			}
			continue;
		}
		for (size_t page = 1; page <= frames.size(); page++) {
			SCOPED_TRACE(page);
			int32 count = 0;
			Image image = fAddOn.Decode(data, int32(page), &count);
			ASSERT_EQ(image.status, B_OK);
			EXPECT_EQ(count, int32(frames.size()));
			EXPECT_EQ(image.width, uint32(std::stoul(conf["config"]["width"])));
			EXPECT_EQ(image.height, uint32(std::stoul(conf["config"]["height"])));
			std::vector<uint8> expected = ReadFile(folder + "/" + conf[frames[page - 1]]["pixels"]);
			EXPECT_EQ(ToRGBA(image), expected);
			checked++;
		}
	}
	EXPECT_GT(checked, 90);
}

TEST_F(GIFTranslatorTest, GivesOpaqueImagesWithoutAlpha)
{
	Image image = fAddOn.Decode(ReadFile(TestData("gif/pygif-test-suite/four-colors.gif")));
	ASSERT_EQ(image.status, B_OK);
	EXPECT_EQ(image.colors, uint32(Translators::kColorRGB32));
	image = fAddOn.Decode(ReadFile(TestData("gif/pygif-test-suite/transparent.gif")));
	ASSERT_EQ(image.status, B_OK);
	EXPECT_EQ(image.colors, uint32(Translators::kColorRGBA32));
}

TEST_F(GIFTranslatorTest, ShowsTheSharedAnimationFrameByFrame)
{
	std::vector<uint8> data = ReadFile(TestData("animated/anim-3-rgb.gif"));
	const uint8 kColors[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
	for (int32 page = 1; page <= 3; page++) {
		int32 count = 0;
		Image image = fAddOn.Decode(data, page, &count);
		ASSERT_EQ(image.status, B_OK) << page;
		EXPECT_EQ(count, 3);
		ASSERT_EQ(image.width, 16u);
		ASSERT_EQ(image.height, 16u);
		std::vector<uint8> rgba = ToRGBA(image);
		for (size_t i = 0; i < rgba.size(); i += 4)
			ASSERT_EQ(0, memcmp(&rgba[i], kColors[page - 1], 4)) << page << " at " << i / 4;
	}
	// Page 0 means "not given": the first one.
	EXPECT_EQ(fAddOn.Decode(data, 0).rows, fAddOn.Decode(data, 1).rows);
	EXPECT_EQ(fAddOn.Decode(data, 4).status, B_BAD_INDEX);
	EXPECT_NE(fAddOn.Decode(data, -1).status, B_OK);
}

TEST_F(GIFTranslatorTest, ReadsGiflibSamples)
{
	struct Sample
	{
		const char* name;
		int32 frames;
	};
	const Sample kSamples[] = {
	        {"fire.gif", 33},  {"welcome2.gif", 6}, {"treescap.gif", 1}, {"porsche.gif", 1},
	        {"solid2.gif", 1}, {"wedge.gif", 1},    {"gifgrid.gif", 1},  {"x-trans.gif", 1},
	};
	for (const Sample& sample : kSamples) {
		std::vector<uint8> data = ReadFile(TestData(std::string("gif/giflib/") + sample.name));
		int32 count = 0;
		Image last = fAddOn.Decode(data, sample.frames, &count);
		ASSERT_EQ(last.status, B_OK) << sample.name;
		EXPECT_EQ(count, sample.frames) << sample.name;
		EXPECT_EQ(fAddOn.Decode(data, sample.frames + 1).status, B_BAD_INDEX) << sample.name;
	}
	// Interlacing changes the order of the lines, not the picture.
	Image plain = fAddOn.Decode(ReadFile(TestData("gif/giflib/treescap.gif")));
	Image interlaced = fAddOn.Decode(ReadFile(TestData("gif/giflib/treescap-interlaced.gif")));
	ASSERT_EQ(plain.status, B_OK);
	ASSERT_EQ(interlaced.status, B_OK);
	EXPECT_EQ(plain.rows, interlaced.rows);
}

// The corrupt sets: never a crash; a refusal where the manifest asks for one.
TEST_F(GIFTranslatorTest, SurvivesTheCorruptSets)
{
	std::vector<std::string> files;
	for (const char* folder :
	     {"corrupt/synthetic", "corrupt/gdk-pixbuf-fail", "corrupt/imagetestsuite/gif"}) {
		for (const std::string& path : ListFiles(TestData(folder))) {
			if (BaseName(path).find(".gif") != std::string::npos)
				files.push_back(path);
		}
	}
	EXPECT_GE(files.size(), 20u);
	for (const std::string& path : files) {
		int32 count = 0;
		Image image = fAddOn.Decode(ReadFile(path), 0, &count);
		if (image.status == B_OK) {
			EXPECT_EQ(image.rows.size(), size_t(image.rowBytes) * image.height) << path;
		}
	}
	const char* kRefused[] = {"gif-65535x65535.gif", "gif-lzw-mincode-12.gif", "empty.gif"};
	for (const char* name : kRefused) {
		std::vector<uint8> data = ReadFile(TestData(std::string("corrupt/synthetic/") + name));
		vistel_identity identity;
		EXPECT_NE(fAddOn.Decode(data).status, B_OK) << name;
		if (std::string(name) == "gif-65535x65535.gif") {
			EXPECT_EQ(fAddOn.Identify(data, &identity), B_NO_MEMORY);
		}
	}
}

TEST_F(GIFTranslatorTest, ClipsAFrameOutsideTheScreen)
{
	Image image =
	        fAddOn.Decode(ReadFile(TestData("corrupt/synthetic/gif-frame-outside-screen.gif")));
	ASSERT_EQ(image.status, B_OK);
	EXPECT_EQ(image.width, 4u);
	EXPECT_EQ(image.height, 4u);
	for (uint8 byte : image.rows)
		EXPECT_EQ(byte, 0);
}

// 1000 one-pixel frames on a 4000 x 4000 screen: every page is the canvas
// once, not a canvas per frame.
TEST_F(GIFTranslatorTest, ComposesManyFramesOnOneCanvas)
{
	std::vector<uint8> data = ReadFile(TestData("corrupt/synthetic/gif-1000-frames-4000x4000.gif"));
	int32 count = 0;
	Image last = fAddOn.Decode(data, 1000, &count);
	ASSERT_EQ(last.status, B_OK);
	EXPECT_EQ(count, 1000);
	EXPECT_EQ(last.width, 4000u);
	EXPECT_EQ(last.height, 4000u);
}

// Every prefix of an animation either fails or keeps the screen's size.
TEST_F(GIFTranslatorTest, RecoversWhatATruncatedAnimationHolds)
{
	std::vector<uint8> data =
	        ReadFile(TestData("gif/pygif-test-suite/dispose-restore-previous.gif"));
	for (size_t length = 0; length < data.size(); length++) {
		std::vector<uint8> prefix(data.begin(), data.begin() + length);
		for (int32 page = 1; page <= 4; page++) {
			int32 count = 0;
			Image image = fAddOn.Decode(prefix, page, &count);
			if (image.status == B_OK) {
				EXPECT_EQ(image.width, 2u) << length;
				EXPECT_LE(page, count) << length;
			}
		}
	}
}

// What the fuzzer once broke the translator with, first pages and later.
TEST_F(GIFTranslatorTest, ReplaysFuzzerFinds)
{
	std::string folder = std::string(VISTEL_SOURCE_DIR) + "/tests/inputs/crashers/gif";
	for (const std::string& path : ListFiles(folder)) {
		std::vector<uint8> data = ReadFile(path);
		for (int32 page = 1; page <= 4; page++) {
			Image image = fAddOn.Decode(data, page);
			if (image.status == B_OK) {
				EXPECT_EQ(image.rows.size(), size_t(image.rowBytes) * image.height) << path;
			}
		}
	}
}

} // namespace
