// BBitmap's memory: row lengths per colour space, limits that give invalid
// bitmaps instead of crashes, clearing, copying and importing pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Bitmap.h"

namespace {

// Checks how BBitmap sizes, clears, copies and imports raw pixel memory, mostly on bitmaps a few
// pixels wide so that each expected byte can be worked out by hand. AllBytesAre scans the whole
// buffer, row padding included, while Row finds the start of one row through the bitmap's own row
// length. Tables of cases cover the row length, size limit and clearing rules. The import tests
// write recognisable values and then look both at the bytes that should change and at some that
// should not.
bool AllBytesAre(const BBitmap& bitmap, uint8 value)
{
	const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
	for (int32 i = 0; i < bitmap.BitsLength(); i++) {
		if (bits[i] != value)
			return false;
	}
	// A bitmap with no bytes also ends here, so callers assert that the bitmap is valid first.
	return true;
}

// Steps by BytesPerRow, not by width, since rows may end in padding. y is not checked and must lie
// within the bitmap.
uint8* Row(BBitmap& bitmap, int32 y)
{
	return static_cast<uint8*>(bitmap.Bits()) + y * bitmap.BytesPerRow();
}

} // namespace

TEST(Bitmap, RowLengthIsTheSmallestMultipleOfFour)
{
	struct Case
	{
		color_space space;
		int32 width;
		int32 bytesPerRow;
	};
	// The used bits are rounded up to bytes and then to a multiple of 4: 33 pixels of B_GRAY1 need
	// 5 bytes and get 8, while 3 pixels of B_RGB24 need 9 and get 12. Four B_RGB24 pixels fill 12
	// exactly and get no padding.
	const Case cases[] = {
	        {B_GRAY1, 1, 4},      {B_GRAY1, 32, 4},    {B_GRAY1, 33, 8}, {B_GRAY8, 5, 8},
	        {B_CMAP8, 4, 4},      {B_CMAP8, 1, 4},     {B_RGB15, 3, 8},  {B_RGBA15_BIG, 2, 4},
	        {B_RGB16, 3, 8},      {B_RGB16_BIG, 1, 4}, {B_RGB24, 3, 12}, {B_RGB24, 4, 12},
	        {B_RGB24_BIG, 5, 16}, {B_RGB32, 3, 12},    {B_RGBA32, 1, 4}, {B_RGB32_BIG, 7, 28},
	        {B_RGBA32_BIG, 2, 8},
	};
	for (const Case& c : cases) {
		// BRect edges are inclusive, so the right edge is width - 1 and a bottom of 2 means 3
		// rows, hence the factor 3 below.
		BBitmap bitmap(BRect(0, 0, c.width - 1, 2), c.space);
		ASSERT_EQ(bitmap.InitCheck(), B_OK) << c.space;
		EXPECT_TRUE(bitmap.IsValid());
		EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow)
		        << "space " << c.space << " width " << c.width;
		EXPECT_EQ(BBitmap::BytesPerRowFor(c.space, c.width), c.bytesPerRow);
		EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * 3);
		EXPECT_EQ(bitmap.ColorSpace(), c.space);
		EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, c.width - 1, 2));
		EXPECT_TRUE(AllBytesAre(bitmap, 0)) << "pixels start zeroed";
	}
	EXPECT_EQ(BBitmap::BytesPerRowFor(static_cast<color_space>(0x1234), 4), -1);
	EXPECT_EQ(BBitmap::BytesPerRowFor(B_RGB32, 0), -1);
}

TEST(Bitmap, ExplicitRowLengths)
{
	BBitmap wide(BRect(0, 0, 2, 1), 0, B_RGB24, 13);
	ASSERT_TRUE(wide.IsValid());
	EXPECT_EQ(wide.BytesPerRow(), 16); // rounded up to a multiple of 4
	EXPECT_EQ(wide.BitsLength(), 32);
	BBitmap exact(BRect(0, 0, 2, 1), 0, B_RGB32, 64);
	EXPECT_EQ(exact.BytesPerRow(), 64);
	// Three pixels need 12 bytes. Rounding 11 up would give 12, so the refusal shows that the
	// requested length is checked before it is rounded.
	BBitmap tooShort(BRect(0, 0, 2, 1), 0, B_RGB32, 11);
	EXPECT_EQ(tooShort.InitCheck(), B_BAD_VALUE);
	BBitmap unpadded(BRect(0, 0, 2, 1), 0, B_RGB24, 9); // 9 bytes hold the pixels
	EXPECT_EQ(unpadded.BytesPerRow(), 12);
}

TEST(Bitmap, UnusableSizesGiveInvalidBitmaps)
{
	struct Case
	{
		const char* what;
		BRect bounds;
		color_space space;
	};
	// Several sizes are chosen to catch arithmetic slips. 3e9 does not fit in an int32, 65536 *
	// 65536 pixels is 2^32 and would wrap to 0 in 32 bits, and 257 rows of 2^20 pixels are one row
	// more than 2^28. NaN makes every ordered comparison false, so a plain "too big" test would
	// let it through.
	const Case cases[] = {
	        {"default bounds", BRect(), B_RGB32},
	        {"negative width", BRect(10, 0, 0, 10), B_RGB32},
	        {"negative height", BRect(0, 10, 10, 0), B_RGB32},
	        {"not a number", BRect(0, 0, NAN, 10), B_RGB32},
	        {"infinite", BRect(0, 0, INFINITY, 10), B_RGB32},
	        {"huge side", BRect(0, 0, 3e9f, 0), B_GRAY8},
	        {"too many pixels", BRect(0, 0, 65535, 65535), B_RGB32},
	        {"just over the pixel limit", BRect(0, 0, (1 << 20) - 1, 256), B_GRAY8},
	        {"unknown colour space", BRect(0, 0, 9, 9), static_cast<color_space>(0x1234)},
	        {"no colour space", BRect(0, 0, 9, 9), B_NO_COLOR_SPACE},
	};
	for (const Case& c : cases) {
		BBitmap bitmap(c.bounds, c.space);
		// Only failure is required, not a particular error code.
		EXPECT_NE(bitmap.InitCheck(), B_OK) << c.what;
		EXPECT_FALSE(bitmap.IsValid()) << c.what;
		EXPECT_EQ(bitmap.Bits(), nullptr) << c.what;
		EXPECT_EQ(bitmap.BitsLength(), 0) << c.what;
	}
	// The largest row the limits allow is still made.
	BBitmap longRow(BRect(0, 0, (1 << 20) - 1, 0), B_RGBA32);
	EXPECT_TRUE(longRow.IsValid());
	// 2^20 pixels of 4 bytes each.
	EXPECT_EQ(longRow.BytesPerRow(), 4 << 20);
}

TEST(Bitmap, ClearToWhitePerColourSpace)
{
	struct Case
	{
		color_space space;
		uint8 byte;
	};
	// White is not 0xff everywhere: B_CMAP8 stores a palette index, here 215, and in B_GRAY1 a
	// clear bit is white.
	const Case cases[] = {
	        {B_RGB32, 0xff}, {B_RGBA32, 0xff}, {B_RGB24, 0xff}, {B_RGB16, 0xff},
	        {B_GRAY8, 0xff}, {B_CMAP8, 215},   {B_GRAY1, 0x00},
	};
	for (const Case& c : cases) {
		// Five pixels leave padding in several of these formats (15 bytes become 16 in B_RGB24),
		// and the padding must be cleared as well.
		BBitmap bitmap(BRect(0, 0, 4, 4), B_BITMAP_CLEAR_TO_WHITE, c.space);
		ASSERT_TRUE(bitmap.IsValid());
		EXPECT_TRUE(AllBytesAre(bitmap, c.byte)) << c.space;
		EXPECT_EQ(bitmap.Flags() & B_BITMAP_CLEAR_TO_WHITE, uint32(B_BITMAP_CLEAR_TO_WHITE));
	}
	BBitmap views(BRect(0, 0, 1, 1), B_RGB32, true, true);
	EXPECT_EQ(views.Flags() & B_BITMAP_ACCEPTS_VIEWS, uint32(B_BITMAP_ACCEPTS_VIEWS));
	EXPECT_EQ(views.Flags() & B_BITMAP_IS_CONTIGUOUS, uint32(B_BITMAP_IS_CONTIGUOUS));
}

TEST(Bitmap, CopiesKeepPixelsAndRows)
{
	// A 16 byte row is longer than the 12 bytes the width needs, so a copy that recomputed the row
	// length instead of taking it over would fail.
	BBitmap source(BRect(0, 0, 2, 1), 0, B_RGB24, 16);
	for (int32 i = 0; i < source.BitsLength(); i++)
		static_cast<uint8*>(source.Bits())[i] = static_cast<uint8>(i);
	BBitmap copy(&source);
	ASSERT_TRUE(copy.IsValid());
	EXPECT_EQ(copy.BytesPerRow(), 16);
	EXPECT_EQ(std::memcmp(copy.Bits(), source.Bits(), 32), 0);
	BBitmap flagged(source, B_BITMAP_ACCEPTS_VIEWS);
	// Compared without a mask: the copy has exactly the flags passed in.
	EXPECT_EQ(flagged.Flags(), uint32(B_BITMAP_ACCEPTS_VIEWS));
	EXPECT_EQ(std::memcmp(flagged.Bits(), source.Bits(), 32), 0);
	// The cast selects the pointer constructor; a plain nullptr would not name the type.
	BBitmap fromNothing(static_cast<const BBitmap*>(nullptr));
	EXPECT_FALSE(fromNothing.IsValid());
}

TEST(Bitmap, ImportBitsFromMemory)
{
	BBitmap bitmap(BRect(0, 0, 2, 2), B_RGB32); // rows of 12 bytes
	uint8 rows[2][16];
	// Bytes run from 1 to 32 and are never 0, so an untouched target byte can be told from a
	// copied one.
	for (int i = 0; i < 32; i++)
		rows[i / 16][i % 16] = static_cast<uint8>(i + 1);

	// Source rows of 16 bytes land one per bitmap row, cut to 12.
	ASSERT_EQ(bitmap.ImportBits(rows, 32, 16, 0, B_RGBA32), B_OK);
	// The source is B_RGBA32 and the target B_RGB32, yet the bytes arrive unchanged.
	EXPECT_EQ(std::memcmp(Row(bitmap, 0), rows[0], 12), 0);
	EXPECT_EQ(std::memcmp(Row(bitmap, 1), rows[1], 12), 0);
	// 32 bytes hold just two source rows, so the third bitmap row keeps its zeros.
	EXPECT_EQ(Row(bitmap, 2)[0], 0);

	// An offset names the row and column where copying starts.
	BBitmap shifted(BRect(0, 0, 2, 2), B_RGB32);
	ASSERT_EQ(shifted.ImportBits(rows, 32, 16, 12 + 4, B_RGB32), B_OK);
	// Offset 16 is row 1, byte 4. Each source row starts again at byte 4, which leaves room for 8
	// of its bytes.
	EXPECT_EQ(Row(shifted, 0)[4], 0);
	EXPECT_EQ(std::memcmp(Row(shifted, 1) + 4, rows[0], 8), 0);
	EXPECT_EQ(std::memcmp(Row(shifted, 2) + 4, rows[1], 8), 0);

	EXPECT_EQ(bitmap.ImportBits(rows, 32, 16, 0, B_RGB24), B_BAD_VALUE);
	// 36 is the bitmap's whole length, so this offset is the first one past the end.
	EXPECT_EQ(bitmap.ImportBits(rows, 32, 16, 36, B_RGB32), B_BAD_VALUE);
	EXPECT_EQ(bitmap.ImportBits(nullptr, 32, 16, 0, B_RGB32), B_BAD_VALUE);

	bitmap.SetBits("\x09\x08\x07", 3, bitmap.BitsLength() - 2, B_RGB32); // clipped to 2 bytes
	const uint8* last = static_cast<const uint8*>(bitmap.Bits()) + bitmap.BitsLength() - 2;
	EXPECT_EQ(last[0], 9);
	EXPECT_EQ(last[1], 8);
}

TEST(Bitmap, ImportBitsFromBitmapClipsToBoth)
{
	BBitmap source(BRect(0, 0, 3, 3), B_GRAY8);
	// Each value tells its place: row 2, column 2 holds 10 * 2 + 2 + 1 = 23.
	for (int32 y = 0; y < 4; y++) {
		for (int32 x = 0; x < 4; x++)
			Row(source, y)[x] = static_cast<uint8>(10 * y + x + 1);
	}
	BBitmap target(BRect(0, 0, 2, 2), B_GRAY8);
	ASSERT_EQ(target.ImportBits(&source), B_OK);
	EXPECT_EQ(Row(target, 2)[2], 23);

	BBitmap region(BRect(0, 0, 2, 2), B_GRAY8);
	// From (-1, 2) with 3 x 3 pixels: only source columns 0..1 of rows 2..3
	// exist, landing at target column 2 (and beyond, cut) of rows 1..2.
	ASSERT_EQ(region.ImportBits(&source, BPoint(-1, 2), BPoint(1, 1), 3, 3), B_OK);
	// Source column -1 maps to target column 1 and does not exist, so column 0 lands at column 2:
	// 21 from source row 2 and 31 from row 3. Target column 1 and row 0 must stay zero.
	EXPECT_EQ(Row(region, 1)[2], 21);
	EXPECT_EQ(Row(region, 2)[2], 31);
	EXPECT_EQ(Row(region, 1)[1], 0);
	EXPECT_EQ(Row(region, 0)[2], 0);
	EXPECT_EQ(region.ImportBits(&source, BPoint(10, 10), B_ORIGIN, 3, 3), B_OK); // nothing overlaps

	// Within one bitmap, overlapping moves read every row before writing it.
	BBitmap self(BRect(0, 0, 0, 3), B_GRAY8);
	for (int32 y = 0; y < 4; y++)
		Row(self, y)[0] = static_cast<uint8>(y + 1);
	ASSERT_EQ(self.ImportBits(&self, BPoint(0, 0), BPoint(0, 1), 1, 3), B_OK);
	// The rows go from 1 2 3 4 to 1 1 2 3. Copying from the top down in place would spread the 1
	// into every row.
	EXPECT_EQ(Row(self, 1)[0], 1);
	EXPECT_EQ(Row(self, 2)[0], 2);
	EXPECT_EQ(Row(self, 3)[0], 3);
	// The move back up needs the opposite order: it gives 1 2 3 3, while copying from the bottom
	// up would carry the last 3 to the top.
	ASSERT_EQ(self.ImportBits(&self, BPoint(0, 1), BPoint(0, 0), 1, 3), B_OK);
	EXPECT_EQ(Row(self, 0)[0], 1);
	EXPECT_EQ(Row(self, 2)[0], 3);

	BBitmap other(BRect(0, 0, 2, 2), B_RGB32);
	EXPECT_EQ(other.ImportBits(&source), B_BAD_VALUE);
	BBitmap invalid(BRect(), B_RGB32);
	// Both bitmaps are B_RGB32, so only the target's missing memory can be the reason for the
	// error.
	EXPECT_EQ(invalid.ImportBits(&other), B_NO_INIT);
}
