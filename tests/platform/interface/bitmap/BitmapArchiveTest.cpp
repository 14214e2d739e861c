// Archiving bitmaps and rebuilding them, including archives that another
// process may have made wrong on purpose.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Message.h"

namespace {

// Builds small bitmaps, archives them into a BMessage and rebuilds them, checking the stored
// fields, the pixels and what happens to bad input. Patterned fills every byte from its index (3,
// 10, 17 and so on), so a shifted, lost or zeroed byte shows up in a comparison. Rebuild turns an
// archive back into a bitmap that the caller owns, or null. The refusal test makes a fresh good
// archive for each case, spoils it and expects both Instantiate and the archive constructor to
// reject it.
std::unique_ptr<BBitmap> Patterned(BRect bounds, color_space space)
{
	auto bitmap = std::make_unique<BBitmap>(bounds, space);
	for (int32 i = 0; i < bitmap->BitsLength(); i++)
		static_cast<uint8*>(bitmap->Bits())[i] = static_cast<uint8>(i * 7 + 3);
	return bitmap;
}

// A refused archive comes back as null, and dynamic_cast of null is null, so callers must test the
// result before using it.
std::unique_ptr<BBitmap> Rebuild(BMessage* archive)
{
	return std::unique_ptr<BBitmap>(dynamic_cast<BBitmap*>(BBitmap::Instantiate(archive)));
}

} // namespace

TEST(BitmapArchive, DeepArchiveRoundTrips)
{
	// BRect edges are inclusive, so this is 5 x 3 pixels: rows of 5 * 4 = 20 bytes and 60 bytes in
	// all.
	auto original = Patterned(BRect(0, 0, 4, 2), B_RGBA32);
	BMessage archive;
	ASSERT_EQ(original->Archive(&archive, true), B_OK);

	// The fields are read one by one because a round trip alone would still pass if the writer and
	// the reader changed a name or type together.
	const char* className = nullptr;
	ASSERT_EQ(archive.FindString("class", &className), B_OK);
	EXPECT_STREQ(className, "BBitmap");
	int32 value = 0;
	EXPECT_EQ(archive.FindInt32("_cspace", &value), B_OK);
	EXPECT_EQ(value, int32(B_RGBA32));
	EXPECT_EQ(archive.FindInt32("_rowbytes", &value), B_OK);
	EXPECT_EQ(value, 20);
	const void* data = nullptr;
	ssize_t length = 0;
	EXPECT_EQ(archive.FindData("_data", B_RAW_TYPE, &data, &length), B_OK);
	EXPECT_EQ(length, 60);

	auto copy = Rebuild(&archive);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->Bounds(), original->Bounds());
	EXPECT_EQ(copy->ColorSpace(), B_RGBA32);
	EXPECT_EQ(copy->BytesPerRow(), 20);
	EXPECT_EQ(std::memcmp(copy->Bits(), original->Bits(), 60), 0);

	// The registry finds the class by the name in the archive.
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	EXPECT_NE(dynamic_cast<BBitmap*>(object.get()), nullptr);
}

TEST(BitmapArchive, ShallowArchiveRebuildsZeroedPixels)
{
	// Two pixels per row pad to 4 bytes, 8 in all. The pattern makes the first byte 3 and the last
	// 52, so the zeros expected below cannot come from the original.
	auto original = Patterned(BRect(0, 0, 1, 1), B_GRAY8);
	BMessage archive;
	ASSERT_EQ(original->Archive(&archive, false), B_OK);
	EXPECT_FALSE(archive.HasData("_data", B_RAW_TYPE));
	auto copy = Rebuild(&archive);
	ASSERT_NE(copy, nullptr);
	const uint8* bits = static_cast<const uint8*>(copy->Bits());
	EXPECT_EQ(bits[0], 0);
	EXPECT_EQ(bits[copy->BitsLength() - 1], 0);
}

TEST(BitmapArchive, InvalidBitmapIsNotArchived)
{
	BBitmap invalid(BRect(), B_RGB32);
	BMessage archive;
	EXPECT_EQ(invalid.Archive(&archive), B_NO_INIT);
	// The bitmap is invalid here too, so this also fixes the order of the checks: a null message
	// is reported before the missing pixels.
	EXPECT_EQ(invalid.Archive(nullptr), B_BAD_VALUE);
}

TEST(BitmapArchive, BadArchivesAreRefusedCleanly)
{
	// A good 3 x 2 B_RGB24 archive (rows of 12 bytes, 24 bytes of data),
	// changed one field at a time.
	struct Case
	{
		// Not only a failure message: the loop searches it for "class" to decide whether the
		// archive constructor must refuse the case too. Use that word only where the class name is
		// what was spoiled.
		const char* what;
		std::function<void(BMessage&)> spoil;
	};
	const std::vector<uint8> twentyThree(23), twentyFive(25), big(48);
	// Most cases break one rule and leave the others intact. For example, 0x7ffffffc is positive
	// and a multiple of 4, but two such rows do not fit in 32 bits; a row length of 16 is legal
	// but needs 32 bytes, not 24.
	const Case cases[] = {
	        {"no class", [](BMessage& m) { m.RemoveName("class"); }},
	        {"other class", [](BMessage& m) { m.ReplaceString("class", "BView"); }},
	        {"no frame", [](BMessage& m) { m.RemoveName("_frame"); }},
	        {"invalid frame", [](BMessage& m) { m.ReplaceRect("_frame", BRect(0, 0, -1, 1)); }},
	        {"frame not a number",
	         [](BMessage& m) { m.ReplaceRect("_frame", BRect(0, 0, NAN, 1)); }},
	        {"huge frame", [](BMessage& m) { m.ReplaceRect("_frame", BRect(0, 0, 1e9f, 1e9f)); }},
	        {"frame grown, data not",
	         [](BMessage& m) { m.ReplaceRect("_frame", BRect(0, 0, 2, 2)); }},
	        {"no colour space", [](BMessage& m) { m.RemoveName("_cspace"); }},
	        {"unknown colour space", [](BMessage& m) { m.ReplaceInt32("_cspace", 0x7777); }},
	        {"colour space needing longer rows",
	         [](BMessage& m) {
		         // The height stays at 2 rows, so 2 * 12 still equals the 24 bytes of data and
		         // only the row length is too small.
		         m.ReplaceInt32("_cspace", B_RGB32);
		         m.ReplaceRect("_frame", BRect(0, 0, 3, 1)); // 4 pixels of 4 bytes > 12
	         }},
	        {"colour space as a string",
	         [](BMessage& m) {
		         m.RemoveName("_cspace");
		         m.AddString("_cspace", "B_RGB24");
	         }},
	        {"no row length", [](BMessage& m) { m.RemoveName("_rowbytes"); }},
	        {"row length too short", [](BMessage& m) { m.ReplaceInt32("_rowbytes", 8); }},
	        {"row length not a multiple of 4",
	         [](BMessage& m) { m.ReplaceInt32("_rowbytes", 10); }},
	        {"negative row length", [](BMessage& m) { m.ReplaceInt32("_rowbytes", -12); }},
	        {"row length overflowing",
	         [](BMessage& m) { m.ReplaceInt32("_rowbytes", 0x7ffffffc); }},
	        {"row length that the data does not match",
	         [](BMessage& m) { m.ReplaceInt32("_rowbytes", 16); }},
	        {"data one byte short",
	         [&](BMessage& m) {
		         // Removed first, because adding under an existing name would append a second
		         // value and leave the good one in front.
		         m.RemoveName("_data");
		         m.AddData("_data", B_RAW_TYPE, twentyThree.data(), 23);
	         }},
	        {"data one byte long",
	         [&](BMessage& m) {
		         m.RemoveName("_data");
		         m.AddData("_data", B_RAW_TYPE, twentyFive.data(), 25);
	         }},
	        {"data of another type",
	         [&](BMessage& m) {
		         // The length is the right 24 bytes, so only the type code can cause the refusal.
		         m.RemoveName("_data");
		         m.AddData("_data", B_UINT8_TYPE, big.data(), 24);
	         }},
	        {"frame and row length grown past the data",
	         [&](BMessage& m) {
		         m.RemoveName("_data");
		         // 48 bytes match 2 rows of 24, the old height, so the check has to use the new
		         // frame's 3 rows.
		         m.AddData("_data", B_RAW_TYPE, big.data(), 48);
		         m.ReplaceInt32("_rowbytes", 24);
		         m.ReplaceRect("_frame", BRect(0, 0, 2, 2)); // 3 rows of 24 would be 72
	         }},
	};
	for (const Case& c : cases) {
		auto original = Patterned(BRect(0, 0, 2, 1), B_RGB24);
		BMessage archive;
		ASSERT_EQ(original->Archive(&archive, true), B_OK);
		c.spoil(archive);
		// Kept as a BArchivable instead of going through Rebuild, whose cast would turn an object
		// of another class into null and hide it.
		std::unique_ptr<BArchivable> rebuilt(BBitmap::Instantiate(&archive));
		EXPECT_EQ(rebuilt, nullptr) << c.what;
		// The archive constructor checks all but the class name, which is
		// Instantiate's to check.
		if (std::strstr(c.what, "class") == nullptr) {
			// A constructor cannot return null, so refusal shows as an invalid bitmap without
			// pixel memory.
			BBitmap direct(&archive);
			EXPECT_FALSE(direct.IsValid()) << c.what;
			EXPECT_EQ(direct.Bits(), nullptr) << c.what;
		}
	}
	EXPECT_EQ(BBitmap::Instantiate(nullptr), nullptr);
}
