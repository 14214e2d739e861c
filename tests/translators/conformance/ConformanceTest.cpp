// One conformance test over every translator add-on built: each loads and
// describes itself, decodes its samples, fails cleanly on truncated prefixes,
// survives every corrupt and hostile file, refuses the dimension bombs and
// reads back what it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <map>

#include "TranslatorTestKit.h"

using namespace TranslatorTest;

#if defined(__SANITIZE_ADDRESS__)
// A single allocation far beyond the largest image these corpora hold is a
// fault (a size taken from a file unchecked): make AddressSanitizer stop on it.
extern "C" const char* __asan_default_options()
{
	// The first setting makes any larger request an error and the second makes that error end the
	// process. If the allocator returned null instead, an add-on could turn it into an ordinary
	// B_NO_MEMORY and the test would pass.
	return "max_allocation_size_mb=320:allocator_may_return_null=0";
}
#endif

namespace {

// Where the samples of each native format live.
const std::map<std::string, std::vector<std::string>> kSampleFolders = {
        {"image/png", {"pngsuite"}},
        {"image/jpeg", {"exif-orientation/generated"}},
        {"image/bmp", {"bmpsuite/g"}},
        {"image/gif", {"gif/pygif-test-suite", "gif/giflib"}},
        {"image/tiff", {"tiff/generated", "tiff/libtiff"}},
        {"image/webp", {"webp/libwebp-test-data"}},
};

// Lossy formats may change pixel values on a round trip.
const std::map<std::string, int> kRoundTripTolerance = {
        {"image/jpeg", 8},
        {"image/webp", 8},
};

// Walks the folder recursively and appends to files without clearing it, so callers can compare
// the size before and after to see whether a folder gave anything. A folder that cannot be opened
// fails the test but does not stop it.
void CollectFiles(const std::string& folder, std::vector<std::string>* files)
{
	DIR* directory = opendir(folder.c_str());
	if (directory == nullptr) {
		ADD_FAILURE() << folder << " is missing";
		return;
	}
	// Names are gathered and the directory closed before any recursion, so no handle stays open on
	// the way down. Sorting makes the order independent of readdir.
	std::vector<std::string> names;
	while (dirent* entry = readdir(directory)) {
		// This also drops "." and "..", which would otherwise make the recursion endless.
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(directory);
	std::sort(names.begin(), names.end());
	for (const std::string& name : names) {
		std::string path = folder + "/" + name;
		// Opening the path is the test for a directory: it fails on a plain file, and it needs no
		// d_type from the file system.
		DIR* sub = opendir(path.c_str());
		if (sub != nullptr) {
			closedir(sub);
			CollectFiles(path, files);
		} else if (name.find(".txt") == std::string::npos &&
		           name.find(".tsv") == std::string::npos &&
		           name.find(".md") == std::string::npos &&
		           name.find(".conf") == std::string::npos) {
			// The names left out match anywhere in the file name, not only at its end.
			files->push_back(path);
		}
	}
}

std::string BaseName(const std::string& path)
{
	// Without a slash rfind gives npos, npos + 1 wraps to 0 and the whole string comes back.
	return path.substr(path.rfind('/') + 1);
}

// A decoded image must be internally consistent.
void ExpectWellFormed(const Image& image, const std::string& what)
{
	// Both layouts take 4 bytes a pixel, which Image::Pixel relies on when it steps through a row.
	EXPECT_TRUE(image.colors == Translators::kColorRGB32 ||
	            image.colors == Translators::kColorRGBA32)
	        << what;
	// Rows may be padded, so only a lower bound holds here; the total below must then be exact.
	// The cast keeps that product from wrapping in 32 bits.
	EXPECT_GE(image.rowBytes, image.width * 4) << what;
	EXPECT_EQ(image.rows.size(), size_t(image.rowBytes) * image.height) << what;
}

// The parameter is an add-on's file stem, and every TEST_P below runs once for each add-on.
class ConformanceTest : public testing::TestWithParam<std::string>
{
protected:
	void SetUp() override
	{
		// The add-on is made here because its name is known only through GetParam(). A failed
		// assertion in SetUp keeps the test body from running, so the bodies may call Info(),
		// which dereferences the translator without a check.
		fAddOn = std::make_unique<AddOn>(GetParam());
		ASSERT_TRUE(fAddOn->IsLoaded()) << fAddOn->Error();
	}

	// Takes the first input format that is not the interchange bitmap. The result is the key into
	// kSampleFolders, so an add-on with several native formats is looked up by the first alone.
	std::string NativeMIME() const
	{
		const vistel_translator& info = fAddOn->Info();
		for (int32 i = 0; i < info.inputCount; i++) {
			if (info.inputFormats[i].type != B_TRANSLATOR_BITMAP)
				return info.inputFormats[i].MIME;
		}
		return "";
	}

	// A format without an entry gives an empty list and no failure. The check inside is an EXPECT
	// because gtest's fatal assertions work only in functions that return void.
	std::vector<std::string> Samples() const
	{
		std::vector<std::string> files;
		auto found = kSampleFolders.find(NativeMIME());
		if (found == kSampleFolders.end())
			return files;
		for (const std::string& folder : found->second) {
			size_t before = files.size();
			CollectFiles(TestData(folder), &files);
			EXPECT_GT(files.size(), before) << folder << " holds no samples";
		}
		return files;
	}

	std::unique_ptr<AddOn> fAddOn;
};

TEST_P(ConformanceTest, DescribesItself)
{
	const vistel_translator& info = fAddOn->Info();
	EXPECT_NE(info.name, nullptr);
	EXPECT_NE(info.info, nullptr);
	EXPECT_GT(info.inputCount, 0);
	bool readsBitmaps = false, writesBitmaps = false;
	for (int32 i = 0; i < info.inputCount; i++) {
		const vistel_format& format = info.inputFormats[i];
		EXPECT_EQ(format.group, B_TRANSLATOR_BITMAP);
		EXPECT_GT(format.quality, 0);
		EXPECT_LE(format.quality, 1);
		EXPECT_GT(format.capability, 0);
		EXPECT_LE(format.capability, 1);
		// These two stop the test, since the strlen and strchr calls below would crash on null.
		ASSERT_NE(format.MIME, nullptr);
		ASSERT_NE(format.name, nullptr);
		// At most 250 characters, which leaves room for the terminator in 251 bytes.
		EXPECT_LT(strlen(format.MIME), 251u);
		EXPECT_LT(strlen(format.name), 251u);
		EXPECT_NE(strchr(format.MIME, '/'), nullptr) << format.MIME;
		EXPECT_GT(strlen(format.name), 0u);
		readsBitmaps = readsBitmaps || format.type == B_TRANSLATOR_BITMAP;
	}
	for (int32 i = 0; i < info.outputCount; i++)
		writesBitmaps = writesBitmaps || info.outputFormats[i].type == B_TRANSLATOR_BITMAP;
	EXPECT_TRUE(writesBitmaps);
	// An add-on that reads no bitmaps cannot encode, so its single output has to be the bitmap
	// found above.
	EXPECT_TRUE(readsBitmaps || info.outputCount == 1);
}

TEST_P(ConformanceTest, RefusesDataThatIsNotAnImage)
{
	std::vector<std::vector<uint8>> inputs = {
	        {},
	        {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'},
	        std::vector<uint8>(4096, 0),
	        ReadFile(TestData("corrupt/synthetic/text-named.tif")),
	};
	for (const std::vector<uint8>& data : inputs) {
		vistel_identity identity;
		// The size tells the inputs apart in a failure message: 0 is the empty one, 12 the
		// greeting and 4096 the zeros.
		EXPECT_NE(fAddOn->Identify(data, &identity), B_OK) << data.size();
		EXPECT_NE(fAddOn->Decode(data).status, B_OK) << data.size();
	}
}

TEST_P(ConformanceTest, DecodesSamplesAndFailsCleanlyOnTruncation)
{
	int decoded = 0;
	for (const std::string& path : Samples()) {
		std::vector<uint8> data = ReadFile(path);
		vistel_identity identity;
		// A sample that is not identified or not decoded is passed over, not failed. The count at
		// the end catches the case where that happens to all of them.
		if (fAddOn->Identify(data, &identity) != B_OK)
			continue;
		Image full = fAddOn->Decode(data);
		if (full.status != B_OK)
			continue;
		decoded++;
		ExpectWellFormed(full, BaseName(path));
		// The copy path (no direct memory) gives the same bytes.
		Image copied = fAddOn->Decode(data, 0, nullptr, false);
		EXPECT_EQ(copied.rows, full.rows) << BaseName(path);
		// Every prefix of small files; of big ones the first 64 and a sample.
		size_t step = data.size() <= 2048 ? 1 : data.size() / 64;
		// A file of 6400 bytes has step 100: lengths 0 to 63 one by one, then 64, 164 and so on to
		// 6364, 128 prefixes in all. Above 2048 bytes the step is at least 32, so the loop always
		// advances. The full length is left out, as it was decoded above.
		for (size_t length = 0; length < data.size(); length += length < 64 ? 1 : step) {
			std::vector<uint8> prefix(data.begin(), data.begin() + length);
			Image partial = fAddOn->Decode(prefix);
			// A prefix may still decode to a partial picture, but then it must have the size of
			// the whole one.
			if (partial.status == B_OK) {
				ExpectWellFormed(partial, BaseName(path) + " prefix " + std::to_string(length));
				EXPECT_EQ(partial.width, full.width) << BaseName(path) << " " << length;
				EXPECT_EQ(partial.height, full.height) << BaseName(path) << " " << length;
			}
		}
	}
	if (kSampleFolders.count(NativeMIME()) != 0) {
		EXPECT_GT(decoded, 0) << "no sample decoded";
	}
}

TEST_P(ConformanceTest, SurvivesEveryCorruptFile)
{
	std::vector<std::string> files;
	// A replay over nothing would pass without testing anything.
	for (const std::string& folder :
	     {TestData("corrupt"), std::string(VISTEL_SOURCE_DIR) + "/tests/inputs/crashers"}) {
		size_t before = files.size();
		CollectFiles(folder, &files);
		EXPECT_GT(files.size(), before) << folder << " holds no files";
	}
	double slowest = 0;
	std::string slowestName;
	for (const std::string& path : files) {
		std::vector<uint8> data = ReadFile(path);
		// The clock starts after the file is read, so it covers identifying and decoding only.
		auto start = std::chrono::steady_clock::now();
		vistel_identity identity;
		int32 identified = fAddOn->Identify(data, &identity);
		Image image = fAddOn->Decode(data);
		double seconds =
		        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		if (seconds > slowest) {
			slowest = seconds;
			slowestName = BaseName(path);
		}
		// The rule goes one way: what decodes must also identify, while a damaged file may be
		// identified and then refused by the decoder.
		if (image.status == B_OK) {
			ExpectWellFormed(image, BaseName(path));
			EXPECT_EQ(identified, B_OK) << BaseName(path) << ": decoded what it did not identify";
		}
	}
	// Reported, not asserted: timing belongs to benchmarks.
	printf("%s: %zu corrupt files, slowest %.3f s (%s)\n", GetParam().c_str(), files.size(),
	       slowest, slowestName.c_str());
}

// Each row gives the file name before its first tab and the expectation after its last; columns
// between are ignored. Every add-on gets every file, so refusing another format's file also
// satisfies a row.
TEST_P(ConformanceTest, HonoursTheSyntheticManifest)
{
	std::vector<uint8> manifest = ReadFile(TestData("corrupt/synthetic/MANIFEST.tsv"));
	std::string text(manifest.begin(), manifest.end());
	// Skips the heading row.
	size_t position = text.find('\n') + 1;
	while (position < text.size()) {
		size_t end = text.find('\n', position);
		std::string line = text.substr(position, end - position);
		// A last line without a newline ends the loop here; substr has already cut its oversized
		// length to what is left.
		position = end == std::string::npos ? text.size() : end + 1;
		std::string name = line.substr(0, line.find('\t'));
		std::string expected = line.substr(line.rfind('\t') + 1);
		std::vector<uint8> data = ReadFile(TestData("corrupt/synthetic/" + name));
		Image image = fAddOn->Decode(data);
		// rfind with position 0 tests for a prefix. Rows outside these cases may be decoded or
		// refused, and only a decoded image is checked.
		bool mustRefuse = expected.rfind("reject", 0) == 0 || expected.find("error") == 0 ||
		                  name.rfind("empty", 0) == 0 || name == "jpeg-progressive-5000-scans.jpg";
		if (mustRefuse) {
			EXPECT_NE(image.status, B_OK) << name << ": " << expected;
		}
		if (image.status == B_OK)
			ExpectWellFormed(image, name);
	}
}

// Flat 16 x 16 blocks of four colours, so that palette formats give them back
// exactly and lossy ones (with subsampled chroma) at least inside the blocks.
Image RoundTripImage()
{
	// Bytes are in B, G, R, A order: red, green, blue and white. The pixel at 40, 20 lies in block
	// 2, 1, so it takes colour 3, white. The 3 x 2 blocks use all four colours.
	static const uint8 kColors[4][4] = {
	        {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}};
	Image image;
	image.width = 48;
	image.height = 32;
	image.colors = Translators::kColorRGB32;
	image.rowBytes = image.width * 4;
	image.rows.resize(image.rowBytes * image.height);
	for (uint32 y = 0; y < image.height; y++) {
		for (uint32 x = 0; x < image.width; x++)
			memcpy(image.rows.data() + y * image.rowBytes + x * 4,
			       kColors[((x / 16) + (y / 16)) % 4], 4);
	}
	return image;
}

TEST_P(ConformanceTest, ReadsBackWhatItWrites)
{
	const vistel_translator& info = fAddOn->Info();
	Image image = RoundTripImage();
	for (int32 i = 0; i < info.outputCount; i++) {
		const vistel_format& format = info.outputFormats[i];
		if (format.type == B_TRANSLATOR_BITMAP)
			continue;
		std::vector<uint8> encoded;
		ASSERT_EQ(fAddOn->Encode(image, format.type, &encoded), B_OK) << format.name;
		vistel_identity identity;
		ASSERT_EQ(fAddOn->Identify(encoded, &identity), B_OK) << format.name;
		EXPECT_EQ(identity.type, format.type) << format.name;
		Image back = fAddOn->Decode(encoded);
		ASSERT_EQ(back.status, B_OK) << format.name;
		ASSERT_EQ(back.width, image.width);
		ASSERT_EQ(back.height, image.height);
		auto tolerance = kRoundTripTolerance.find(format.MIME);
		// A format without an entry counts as lossless and must match exactly.
		int limit = tolerance == kRoundTripTolerance.end() ? 0 : tolerance->second;
		int worst = 0;
		for (uint32 y = 0; y < image.height; y++) {
			for (uint32 x = 0; x < image.width; x++) {
				// Keeps the middle 8 x 8 pixels of each block: x = 20 is 4 into its block and is
				// compared, x = 18 is 2 into it and is not. Lossless formats are compared at every
				// pixel.
				bool inner = x % 16 >= 4 && x % 16 < 12 && y % 16 >= 4 && y % 16 < 12;
				if (limit > 0 && !inner)
					continue;
				// Only the three colour channels count, as the fourth byte of B_RGB32 carries no
				// colour.
				for (int c = 0; c < 3; c++)
					worst = std::max(worst, abs(back.Pixel(x, y)[c] - image.Pixel(x, y)[c]));
			}
		}
		EXPECT_LE(worst, limit) << format.name;
	}
}

TEST_P(ConformanceTest, RefusesMalformedBitmapStreams)
{
	Image image = RoundTripImage();
	std::vector<uint8> good = MakeBitmapStream(image);
	const vistel_translator& info = fAddOn->Info();
	for (int32 i = 0; i < info.outputCount; i++) {
		uint32 type = info.outputFormats[i].type;
		if (type == B_TRANSLATOR_BITMAP)
			continue;
		// Data size larger than the stream, row bytes below the width, a
		// dimension bomb and a stream cut in its rows.
		std::vector<std::vector<uint8>> bad(4, good);
		// Sets the highest byte of the big-endian data size, which grows from 6144 to over two
		// billion.
		bad[0][28] = 0x7f;
		// Row bytes become 4, where 48 pixels need 192.
		bad[1][20] = 0;
		bad[1][21] = 0;
		bad[1][22] = 0;
		bad[1][23] = 4;
		// MakeBitmapStream takes the data size from the rows, so this stream is a bare header that
		// claims 100000 x 100000 pixels and no data.
		Image bomb = image;
		bomb.width = 100000;
		bomb.height = 100000;
		bomb.rowBytes = 400000;
		bomb.rows.clear();
		bad[2] = MakeBitmapStream(bomb);
		// Half of 6176 bytes keeps the header intact and cuts inside the sixteenth row.
		bad[3].resize(good.size() / 2);
		for (size_t which = 0; which < bad.size(); which++) {
			// Fresh streams for each case, so no read position or output carries over. The
			// translator is called directly because AddOn::Encode builds its own stream from an
			// Image.
			Translators::MemoryStream source(bad[which]), destination;
			vistel_extension extension{0, 0};
			EXPECT_NE(info.translate(source.Raw(), nullptr, &extension, type, destination.Raw()),
			          B_OK)
			        << info.outputFormats[i].name << " case " << which;
		}
	}
}

// The file stem becomes the test's name. gtest accepts only letters, digits and underscores there,
// so add-on file names must keep to these.
INSTANTIATE_TEST_SUITE_P(EveryTranslator, ConformanceTest, testing::ValuesIn(BuiltAddOns()),
                         [](const testing::TestParamInfo<std::string>& info) {
	                         return info.param;
                         });

} // namespace
