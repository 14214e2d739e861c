// The bridge's remembered loader list: read back as written, refused once
// anything it rests on changes, and a start that uses it sees the same
// bridge as one that asked GdkPixbuf, without opening GdkPixbuf to do so.
#include "PixbufFormatStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "CommandRun.h"
#include "TempFolder.h"
#include "TranslatorTestKit.h"

using Translators::PixbufFormat;
using Translators::PixbufFormatStore;

namespace {

// The stream is a temporary, so it is flushed and closed before this returns and the next reader
// sees the full text. It replaces the whole file but creates no folders, and a failed open goes
// unnoticed.
void WriteText(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Takes the file byte for byte in binary mode. A file that can't be opened gives an empty string,
// not an error.
std::string ReadText(const std::string& path)
{
	std::ostringstream text;
	text << std::ifstream(path, std::ios::binary).rdbuf();
	return text.str();
}

// Loaders with what a store must carry through: bytes that are tabs, line
// ends and above 127 in a prefix, a mask and no mask, flags both ways.
std::vector<PixbufFormat> SampleFormats()
{
	// The explicit length 4 keeps the zero bytes in the first prefix; without it the string would
	// end before its first byte. The last loader has no patterns at all, so an empty list has to
	// survive the trip too.
	return {{"ico", "image/x-icon", true, false, {{std::string("\0\0\1\0", 4), "zz z", true, 100}}},
	        {"odd", "", false, true, {{"\t\n\x89P", "", false, 80}, {"*GIF8", "*    ", true, 20}}},
	        {"none", "image/x-none", false, false, {}}};
}

class PixbufFormatStoreTest : public testing::Test
{
protected:
	void SetUp() override { Reset(); }
	// The variable names a file in this test's folder and child processes inherit it, so it must
	// not outlive the test.
	void TearDown() override { unsetenv("GDK_PIXBUF_MODULE_FILE"); }

	// Fresh files and a store written from them.
	void Reset()
	{
		// The three files and the variable come before the write, because the store is good only
		// for the state it was written in.
		WriteText(fCodec, "codec");
		WriteText(fLibrary, "library");
		WriteText(fModules, "modules");
		setenv("GDK_PIXBUF_MODULE_FILE", fModules.c_str(), 1);
		fStore.Write(fCodec, fLibrary, SampleFormats());
	}

	// Stays the first member: the paths below are built from it, and being destroyed last it
	// outlives the store.
	TestSupport::TempFolder fFolder{"pixbuf-store"};
	std::string fCodec = fFolder.Path() + "/codec.so";
	std::string fLibrary = fFolder.Path() + "/libgdk.so";
	std::string fModules = fFolder.Path() + "/loaders.cache";
	std::string fPath = fFolder.Path() + "/cache/vistel/pixbuf-formats";
	PixbufFormatStore fStore{fPath};
};

TEST_F(PixbufFormatStoreTest, ReadsBackWhatItWrote)
{
	std::vector<PixbufFormat> formats;
	// Read gets the codec's path but not the library's, so what it knows of the library has to
	// come from the stored file itself.
	ASSERT_TRUE(fStore.Read(fCodec, &formats));
	EXPECT_EQ(formats, SampleFormats());
}

TEST_F(PixbufFormatStoreTest, HoldsNothingOnceWhatItRestsOnChanges)
{
	// The store as the iteration's Reset wrote it, for the cases that edit it.
	std::string stored;
	// Each case spoils one thing. The rewritten files also change length, "codec" from 5 bytes to
	// 14 for instance, so a difference shows even if both writes get the same timestamp. The
	// lambdas capture by reference and so use the text of the current round. The malformed case
	// keeps "format" and its tab, 7 characters, and puts "zz" where the fields should be.
	const std::pair<const char*, std::function<void()>> changes[] = {
	        {"the codec changed", [&] { WriteText(fCodec, "codec, rebuilt"); }},
	        {"the library changed", [&] { WriteText(fLibrary, "library, upgraded"); }},
	        {"the module file changed", [&] { WriteText(fModules, "modules, one more"); }},
	        {"the module file removed", [&] { unlink(fModules.c_str()); }},
	        {"another module file named",
	         [&] { setenv("GDK_PIXBUF_MODULE_FILE", fLibrary.c_str(), 1); }},
	        {"another library path", [&] { setenv("LD_LIBRARY_PATH", "/opt/lib", 1); }},
	        {"cut before its end", [&] { WriteText(fPath, stored.substr(0, stored.size() - 4)); }},
	        {"the library's line dropped",
	         [&] {
		         // Cuts from the start of the library's line through its line end and leaves the
		         // rest whole. A missing record must not pass for an unchanged library.
		         size_t line = stored.find("file\tlibrary");
		         WriteText(fPath,
		                   stored.substr(0, line) + stored.substr(stored.find('\n', line) + 1));
	         }},
	        {"a malformed format line",
	         [&] { WriteText(fPath, stored.substr(0, stored.find("format\t") + 7) + "zz\n"); }},
	        {"unreadable", [&] { WriteText(fPath, "\x01\x02"); }},
	};
	for (const auto& [what, change] : changes) {
		// Undoes the previous case, including the module variable and any edit to the store file.
		Reset();
		stored = ReadText(fPath);
		std::vector<PixbufFormat> formats;
		// Shows the store was good just before the change, so the refusal below can only come from
		// the change.
		ASSERT_TRUE(fStore.Read(fCodec, &formats)) << what;
		change();
		formats.clear();
		EXPECT_FALSE(fStore.Read(fCodec, &formats)) << what;
		// A refusal must not leave half a list behind, which matters most where the damage comes
		// after a readable beginning.
		EXPECT_TRUE(formats.empty()) << what;
		// Reset doesn't touch this variable, so left set it would carry over into the following
		// cases.
		unsetenv("LD_LIBRARY_PATH");
	}
	std::vector<PixbufFormat> formats;
	Reset();
	EXPECT_FALSE(fStore.Read(fFolder.Path() + "/another-codec.so", &formats));
	EXPECT_FALSE(PixbufFormatStore("").Read(fCodec, &formats));
}

// The cache folder is set for this one command only. Single quotes keep paths with spaces
// together, so a path must not hold a single quote itself.
TestSupport::CommandRun RunProbe(const std::string& cache, const std::vector<std::string>& files)
{
	std::string command =
	        "XDG_CACHE_HOME='" + cache + "' '" VISTEL_BINARY_DIR "/bin/pixbuf_bridge_probe'";
	for (const std::string& file : files)
		command += " '" + file + "'";
	return TestSupport::RunCommand(command);
}

// Every line but the ones that say whether GdkPixbuf was open.
std::string Answers(const std::string& output)
{
	std::istringstream lines(output);
	std::string line, answers;
	while (std::getline(lines, line)) {
		// Searching backwards from position 0 can match only at the start of the line, so this is
		// a prefix test.
		if (line.rfind("open-", 0) != 0)
			answers += line + "\n";
	}
	return answers;
}

TEST(PixbufBridgeStart, TheRememberedListGivesTheSameBridgeWithoutOpeningGdkPixbuf)
{
	TestSupport::TempFolder folder("pixbuf-bridge");
	const std::string ppm = folder.Path() + "/small.ppm";
	// The length is given because the pixel holds zero bytes: 11 bytes of header and 3 of colour
	// make 14.
	WriteText(ppm, std::string("P6\n1 1\n255\n\xff\x00\x00", 14));
	const std::string xpm = folder.Path() + "/small.xpm";
	WriteText(xpm, "/* XPM */\nstatic char* x[] = {\n\"1 1 1 1\",\n\"a c #FF0000\",\n\"a\"};\n");
	const std::string noise = folder.Path() + "/noise.bin";
	WriteText(noise, "not an image at all");
	// Two files the bridge reads, one that is no image, and three formats with translators of
	// their own, so refusals are compared as well as successes.
	const std::vector<std::string> files = {
	        ppm,
	        xpm,
	        noise,
	        TranslatorTest::TestData("pngsuite/basn2c08.png"),
	        TranslatorTest::TestData("exif-orientation/generated/orient-1.jpg"),
	        TranslatorTest::TestData("bmpsuite/g/pal8.bmp")};
	const std::string cache = folder.Path() + "/cache";

	TestSupport::CommandRun fresh = RunProbe(cache, files);
	ASSERT_EQ(fresh.status, 0) << fresh.output;
	// The first run has to prove itself before it serves as the yardstick, as two runs failing
	// alike would also compare equal. The probe must start with GdkPixbuf closed, or the check
	// after identifying would say nothing.
	ASSERT_NE(fresh.output.find("open-at-start 0\n"), std::string::npos) << fresh.output;
	ASSERT_NE(fresh.output.find("input 50504d20"), std::string::npos) << fresh.output;
	ASSERT_NE(fresh.output.find("identify " + ppm + " 0 "), std::string::npos) << fresh.output;
	ASSERT_NE(fresh.output.find("decode " + xpm + " 0 1x1"), std::string::npos) << fresh.output;

	TestSupport::CommandRun remembered = RunProbe(cache, files);
	ASSERT_EQ(remembered.status, 0) << remembered.output;
	EXPECT_EQ(Answers(remembered.output), Answers(fresh.output));
	EXPECT_NE(remembered.output.find("open-after-identify 0\n"), std::string::npos)
	        << remembered.output;
}

} // namespace
