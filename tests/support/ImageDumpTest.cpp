// The image comparison helper: equal images pass silently, different ones
// are described and written out as PNG files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ImageDump.h"

using namespace TestSupport;

// Runs CompareImages on two 3 x 2 images, first equal and then with one byte changed, and checks
// the returned text and the files on disk. The dump folder is emptied beforehand, so files of an
// earlier run cannot affect the checks.
TEST(ImageDump, WritesBothImagesWhenTheyDiffer)
{
	std::filesystem::path folder = std::filesystem::temp_directory_path() / "vistel-image-dump";
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	setenv("VISTEL_IMAGE_DUMP_DIR", folder.c_str(), 1);

	std::vector<uint8> a(3 * 2 * 4, 0x40), b = a;
	ImageView actual = {a.data(), 3, 2, 12};
	ImageView expected = {b.data(), 3, 2, 12};
	EXPECT_EQ(CompareImages("same", actual, expected), "");
	EXPECT_FALSE(std::filesystem::exists(folder / "same-actual.png"));

	// The byte offset is (y * 3 + x) * 4 + 1 = 17. The view expected borrows b's memory, so it
	// sees the change without being rebuilt.
	b[4 * 4 + 1] = 0x41; // pixel (1, 1), green
	std::string difference = CompareImages("different", actual, expected);
	EXPECT_NE(difference.find("(1, 1)"), std::string::npos) << difference;
	for (const char* name : {"different-actual.png", "different-expected.png"}) {
		FILE* file = std::fopen((folder / name).c_str(), "rb");
		ASSERT_NE(file, nullptr) << name;
		unsigned char signature[8] = {};
		EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
		std::fclose(file);
		EXPECT_EQ(signature[1], 'P');
		EXPECT_EQ(signature[2], 'N');
		EXPECT_EQ(signature[3], 'G');
	}
	unsetenv("VISTEL_IMAGE_DUMP_DIR");
	std::filesystem::remove_all(folder);
}
