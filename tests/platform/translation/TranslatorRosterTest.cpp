// BTranslatorRoster over the built add-ons and two fake ones: loading from
// folders, choice by rating, identification failures, page fields, decoding
// into a BBitmap in place, writing through a chosen translator and loading
// with BTranslationUtils.
#include "TranslatorRoster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "TempFolder.h"
#include "TranslationUtils.h"

namespace {

// Runs rosters against real add-ons, PNG files and two fake translators whose output shows how
// they were called. Tests of the built-in formats share the Default() roster, while those that
// load other folders make their own, so the shared one keeps its translators. The usual path is
// Identify, which fills a translator_info, then Translate into a BBitmapStream, then DetachBitmap,
// after which the test owns the bitmap. BTranslationUtils::GetBitmap covers the same path in one
// call and serves as the comparison.
const std::string kFakes = std::string(VISTEL_BINARY_DIR) + "/lib/vistel/test-translators";
const std::string kPngSuite = std::string(VISTEL_TESTDATA_DIR) + "/pngsuite/";

using TestSupport::TempFolder;

// Returns the id of the translator with this name, or -1 when there is none, which is why callers
// check for an id above 0. The id array is the caller's to free with delete[].
int32 FindTranslator(BTranslatorRoster* roster, const char* wantedName)
{
	translator_id* ids = nullptr;
	int32 count = 0;
	roster->GetAllTranslators(&ids, &count);
	int32 found = -1;
	for (int32 i = 0; i < count; i++) {
		const char* name = nullptr;
		roster->GetTranslatorInfo(ids[i], &name, nullptr, nullptr);
		if (strcmp(name, wantedName) == 0)
			found = ids[i];
	}
	delete[] ids;
	return found;
}

TEST(TranslatorRosterTest, DefaultLoadsTheAddOnsBesideTheProgram)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	ASSERT_NE(roster, nullptr);
	EXPECT_EQ(roster, BTranslatorRoster::Default());
	for (const char* name : {"PNG images", "JPEG images", "BMP images"})
		EXPECT_GT(FindTranslator(roster, name), 0) << name;
	int32 png = FindTranslator(roster, "PNG images");
	const translation_format* formats = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster->GetInputFormats(png, &formats, &count), B_OK);
	ASSERT_GE(count, 1);
	EXPECT_EQ(formats[0].type, uint32(B_PNG_FORMAT));
	EXPECT_STREQ(formats[0].MIME, "image/png");
	EXPECT_STREQ(formats[0].name, "PNG image");
	ASSERT_EQ(roster->GetOutputFormats(png, &formats, &count), B_OK);
	EXPECT_EQ(count, 2);
	// An id that no translator has gives an error instead of an empty list.
	EXPECT_EQ(roster->GetInputFormats(9999, &formats, &count), B_NO_TRANSLATOR);
}

TEST(TranslatorRosterTest, IdentifiesAndDecodesAFileIntoABitmapInPlace)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	BFile file((kPngSuite + "basn6a08.png").c_str(), B_READ_ONLY);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMessage extension;
	extension.AddInt32("/documentIndex", 1);
	translator_info info;
	ASSERT_EQ(roster->Identify(&file, &extension, &info, 0, nullptr, B_TRANSLATOR_BITMAP), B_OK);
	EXPECT_EQ(info.type, uint32(B_PNG_FORMAT));
	EXPECT_EQ(info.group, uint32(B_TRANSLATOR_BITMAP));
	EXPECT_STREQ(info.name, "PNG image");
	EXPECT_STREQ(info.MIME, "image/png");
	EXPECT_EQ(file.Position(), 0) << "Identify leaves the source where it was";
	BBitmapStream stream;
	// The file is not rewound first: Identify has left it at 0, as checked above.
	ASSERT_EQ(roster->Translate(&file, &info, &extension, &stream, B_TRANSLATOR_BITMAP), B_OK);
	BBitmap* bitmap = nullptr;
	ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 31, 31));
	EXPECT_EQ(bitmap->ColorSpace(), B_RGBA32);
	// The same pixels as through the helper.
	BBitmap* again = BTranslationUtils::GetBitmap((kPngSuite + "basn6a08.png").c_str());
	ASSERT_NE(again, nullptr);
	// Both bitmaps come from the same file, so this compares the explicit roster path with the
	// helper and does not depend on known pixel values.
	EXPECT_EQ(memcmp(bitmap->Bits(), again->Bits(), size_t(bitmap->BitsLength())), 0);
	delete again;
	delete bitmap;
	int32 count = 0;
	EXPECT_NE(extension.FindInt32("/documentCount", &count), B_OK) << "single page: not reported";
}

TEST(TranslatorRosterTest, FailsOnAFolderAnEmptyFileAndText)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	TempFolder folder("translation");
	std::string empty = folder.Write("empty.png", "");
	std::string text = folder.Write("notes.jpg", "These are not the pixels you are looking for.\n");
	// The files are named .png and .jpg, so a translator that went by the name alone would wrongly
	// accept them.
	for (const std::string& path : {folder.Path(), empty, text}) {
		BFile file(path.c_str(), B_READ_ONLY);
		BMessage extension;
		translator_info info;
		EXPECT_NE(roster->Identify(&file, &extension, &info, 0, nullptr, B_TRANSLATOR_BITMAP), B_OK)
		        << path;
		EXPECT_EQ(BTranslationUtils::GetBitmap(path.c_str()), nullptr) << path;
	}
	EXPECT_EQ(BTranslationUtils::GetBitmap("/nonexistent/file.png"), nullptr);
}

TEST(TranslatorRosterTest, ChoosesByRatingAndPassesPageFields)
{
	BTranslatorRoster roster;
	ASSERT_EQ(roster.AddTranslators(kFakes.c_str()), B_OK);
	ASSERT_EQ(roster.CountTranslators(), 2);
	// Loading the same folder again adds nothing.
	ASSERT_EQ(roster.AddTranslators(kFakes.c_str()), B_OK);
	ASSERT_EQ(roster.CountTranslators(), 2);
	// The length 9 leaves out the string's terminating zero.
	BMemoryIO source("FAKE data", 9);
	BMessage extension;
	extension.AddInt32("/documentIndex", 3);
	translator_info* infos = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster.GetTranslators(&source, &extension, &infos, &count), B_OK);
	ASSERT_EQ(count, 2);
	// The list is ordered best first, so the higher rated fake leads. The array is freed with
	// delete[] below.
	EXPECT_EQ(infos[0].translator, FindTranslator(&roster, "Fake high"));
	EXPECT_EQ(infos[1].translator, FindTranslator(&roster, "Fake low"));
	delete[] infos;
	translator_info info;
	// With no hints or wanted type given, the rating alone decides, and the chosen id travels to
	// Translate inside info.
	ASSERT_EQ(roster.Identify(&source, &extension, &info), B_OK);
	EXPECT_EQ(info.translator, FindTranslator(&roster, "Fake high"));
	EXPECT_STREQ(info.name, "Fake image");
	BBitmapStream stream;
	ASSERT_EQ(roster.Translate(&source, &info, &extension, &stream, B_TRANSLATOR_BITMAP), B_OK);
	int32 pages = 0;
	ASSERT_EQ(extension.FindInt32("/documentCount", &pages), B_OK);
	EXPECT_EQ(pages, 7);
	BBitmap* bitmap = nullptr;
	ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
	auto* pixel = static_cast<const uint8*>(bitmap->Bits());
	// The fake translator writes its evidence into each pixel: byte 0 is the page index it
	// received, byte 1 is 1 when it wrote straight into the bitmap, and byte 2 is its quality
	// times 100.
	EXPECT_EQ(pixel[0], 3) << "the page asked for";
	EXPECT_EQ(pixel[1], 1) << "rows written in the bitmap's own memory";
	EXPECT_EQ(pixel[2], 90) << "the better translator";
	delete bitmap;
	// A named translator is used even when a better one exists.
	BBitmapStream low;
	// The earlier Translate has read from the source, so it is put back to the start where "FAKE"
	// stands.
	source.Seek(0, SEEK_SET);
	ASSERT_EQ(roster.Translate(FindTranslator(&roster, "Fake low"), &source, nullptr, &low,
	                           B_TRANSLATOR_BITMAP),
	          B_OK);
	ASSERT_EQ(low.DetachBitmap(&bitmap), B_OK);
	EXPECT_EQ(static_cast<const uint8*>(bitmap->Bits())[2], 50);
	delete bitmap;
}

TEST(TranslatorRosterTest, LoadsTheUsersFolderAndSkipsWhatIsNoAddOn)
{
	TempFolder data("translation");
	std::string folder = data.Path() + "/vistel/translators";
	std::system(("mkdir -p '" + folder + "' && cp '" + kFakes + "/fake_low.so' '" + folder + "/'")
	                    .c_str());
	// The name has a library's ending but the content cannot be loaded. AddTranslators must skip
	// it and still return B_OK.
	data.Write("vistel/translators/broken.so", "not a shared library");
	const char* previous = getenv("XDG_DATA_HOME");
	// The value is copied because setenv may invalidate the pointer getenv returned. Afterwards
	// previous is only tested for null, to tell an unset variable from an empty one.
	std::string saved = previous != nullptr ? previous : "";
	setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
	BTranslatorRoster roster;
	EXPECT_EQ(roster.AddTranslators(nullptr), B_OK);
	// The environment is put back before any check, so the Default() call below and later tests
	// see the original value.
	if (previous != nullptr)
		setenv("XDG_DATA_HOME", saved.c_str(), 1);
	else
		unsetenv("XDG_DATA_HOME");
	// The null path loads the same translators as the default roster plus the one copied fake. The
	// broken file would make the difference 2 if it were counted.
	EXPECT_EQ(roster.CountTranslators(), BTranslatorRoster::Default()->CountTranslators() + 1);
	EXPECT_GT(FindTranslator(&roster, "Fake low"), 0);
	EXPECT_EQ(roster.AddTranslators("/nonexistent/folder"), B_ENTRY_NOT_FOUND);
}

TEST(TranslatorRosterTest, WritesABitmapThroughAChosenTranslatorAndReadsItBack)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	auto* bitmap = new BBitmap(BRect(0, 0, 9, 4), B_RGB32);
	auto* bits = static_cast<uint8*>(bitmap->Bits());
	// The fourth byte of each pixel is set to 255 because B_RGB32 has no alpha there, and the
	// comparison at the end covers that byte too. The others take i * 5 modulo 256, so
	// neighbouring pixels differ.
	for (int32 i = 0; i < bitmap->BitsLength(); i++)
		bits[i] = i % 4 == 3 ? 255 : uint8(i * 5);
	// Copied now because the stream takes over the bitmap on the next line.
	std::vector<uint8> expected(bits, bits + bitmap->BitsLength());
	BBitmapStream source(bitmap);
	translator_info* infos = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster->GetTranslators(&source, nullptr, &infos, &count), B_OK);
	bool offersPNG = false;
	for (int32 i = 0; i < count; i++)
		offersPNG = offersPNG || infos[i].translator == FindTranslator(roster, "PNG images");
	delete[] infos;
	EXPECT_TRUE(offersPNG);
	BMallocIO png;
	ASSERT_EQ(roster->Translate(FindTranslator(roster, "PNG images"), &source, nullptr, &png,
	                            B_PNG_FORMAT),
	          B_OK);
	// Writing left the position at the end of the PNG data, so reading must start over.
	png.Seek(0, SEEK_SET);
	BBitmap* back = BTranslationUtils::GetBitmap(&png);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(back->Bounds(), BRect(0, 0, 9, 4));
	EXPECT_EQ(memcmp(back->Bits(), expected.data(), expected.size()), 0);
	delete back;
}

TEST(TranslatorRosterTest, LoadsByReferenceAndFromSeveralThreads)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path((kPngSuite + "basn2c08.png").c_str(), &ref), B_OK);
	BBitmap* byRef = BTranslationUtils::GetBitmap(&ref);
	ASSERT_NE(byRef, nullptr);
	// Keeps the pixels beyond the bitmap, which is deleted before the threads start.
	std::vector<uint8> expected(static_cast<uint8*>(byRef->Bits()),
	                            static_cast<uint8*>(byRef->Bits()) + byRef->BitsLength());
	delete byRef;
	std::vector<std::thread> threads;
	// One slot per thread, sized beforehand, so the threads write to separate elements and need no
	// lock.
	std::vector<int> matches(4, 0);
	for (int t = 0; t < 4; t++) {
		// The index is captured by value because the loop changes t while the threads run.
		threads.emplace_back([&, t] {
			for (int i = 0; i < 5; i++) {
				BBitmap* bitmap =
				        BTranslationUtils::GetBitmap((kPngSuite + "basn2c08.png").c_str());
				if (bitmap != nullptr &&
				    memcmp(bitmap->Bits(), expected.data(), expected.size()) == 0)
					matches[t]++;
				// A failed load leaves a null pointer here, which delete accepts; it shows up as a
				// count below 5.
				delete bitmap;
			}
		});
	}
	// The counts may be read only after every thread has ended.
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < 4; t++)
		EXPECT_EQ(matches[t], 5);
}

} // namespace
