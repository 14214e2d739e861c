// The add-ons' shared helpers: the pixel limit at its edges, layout
// arithmetic that must not wrap, and the interchange header's checks.
#include <gtest/gtest.h>

#include "TranslatorCommon.h"

using namespace Translators;

namespace {

TEST(TranslatorCommonTest, AdmitsExactlyThePixelLimit)
{
	// 16384 x 16384 is exactly 2^28 pixels; one more column adds 16384 pixels and is refused.
	EXPECT_EQ(CheckImageSize(16384, 16384), B_OK);
	EXPECT_EQ(CheckImageSize(uint64(1) << 28, 1), B_OK);
	EXPECT_EQ(CheckImageSize(16385, 16384), B_NO_MEMORY);
	EXPECT_EQ(CheckImageSize(65536, 16384), B_NO_MEMORY);
	// This product is 2^64, which a 64-bit multiplication would wrap to 0.
	EXPECT_EQ(CheckImageSize(uint64(1) << 32, uint64(1) << 32), B_NO_MEMORY) << "no wrap";
	// An empty side is bad data, not a lack of memory.
	EXPECT_EQ(CheckImageSize(0, 10), B_BAD_DATA);
	EXPECT_EQ(CheckImageSize(10, 0), B_BAD_DATA);
}

TEST(TranslatorCommonTest, ComputesLayoutsWithoutWrapping)
{
	uint32 rowBytes = 0, dataSize = 0;
	// Three pixels of 3 bytes make 9, rounded up to 12; two rows make 24.
	ASSERT_EQ(ComputeLayout(3, 2, 3, &rowBytes, &dataSize), B_OK);
	EXPECT_EQ(rowBytes, 12u) << "rounded up to whole words";
	EXPECT_EQ(dataSize, 24u);
	ASSERT_EQ(ComputeLayout(16384, 16384, 4, &rowBytes, &dataSize), B_OK);
	EXPECT_EQ(dataSize, 1u << 30);
	// The largest row the limit allows (2^28 pixels of 8 bytes) still fits
	// the header's 32-bit fields; a wider one is refused before any product.
	ASSERT_EQ(ComputeLayout(uint64(1) << 28, 1, 8, &rowBytes, &dataSize), B_OK);
	// 2^31 fits an unsigned field but not a signed one, so these sizes must stay unsigned.
	EXPECT_EQ(dataSize, 1u << 31);
	EXPECT_EQ(ComputeLayout((uint64(1) << 28) + 1, 1, 8, &rowBytes, &dataSize), B_NO_MEMORY);
}

TEST(TranslatorCommonTest, HeadersSurviveARoundTripAndBadOnesAreRefused)
{
	BitmapHeader header;
	ASSERT_EQ(MakeHeader(5, 3, kColorRGBA32, &header), B_OK);
	uint8 bytes[kBitmapHeaderSize];
	EncodeHeader(header, bytes);
	EXPECT_EQ(bytes[0], 'b');
	EXPECT_EQ(bytes[3], 's');
	BitmapHeader back;
	ASSERT_EQ(DecodeHeader(bytes, &back), B_OK);
	EXPECT_EQ(back.Width(), 5u);
	EXPECT_EQ(back.Height(), 3u);
	EXPECT_EQ(back.rowBytes, 20u);
	EXPECT_EQ(back.dataSize, 60u);
	// A wrong signature means another format, hence a different error from the damaged headers
	// below.
	bytes[0] = 'X';
	EXPECT_EQ(DecodeHeader(bytes, &back), B_NO_TRANSLATOR);
	BitmapHeader bad = header;
	// 61 no longer equals 3 rows of 20 bytes.
	bad.dataSize++;
	EXPECT_EQ(ValidateHeader(bad), B_BAD_DATA);
	bad = header;
	// Five pixels of 4 bytes need 20.
	bad.rowBytes = 19;
	EXPECT_EQ(ValidateHeader(bad), B_BAD_DATA);
	bad = header;
	bad.colors = 0x1234;
	EXPECT_EQ(ValidateHeader(bad), B_BAD_DATA);
	bad = header;
	// Converting a float this large to a 32-bit integer is undefined in C++, so the range has to
	// be checked first.
	bad.right = 1e30f;
	EXPECT_EQ(ValidateHeader(bad), B_BAD_DATA);
}

TEST(TranslatorCommonTest, WritesRowsInPlaceOrThroughACopy)
{
	// Both ways must give the same stream. Rows are filled with 1 and 2 and take 8 bytes each, so
	// the second starts 8 bytes after the header.
	for (bool direct : {true, false}) {
		MemoryStream destination;
		destination.SetDirectEnabled(direct);
		BitmapWriter writer(destination.Raw());
		ASSERT_EQ(writer.Begin(2, 2, kColorRGB32), B_OK);
		EXPECT_EQ(writer.IsDirect(), direct);
		for (uint32 y = 0; y < 2; y++)
			memset(writer.Row(y), int(y + 1), writer.RowBytes());
		ASSERT_EQ(writer.Finish(), B_OK);
		ASSERT_EQ(destination.Data().size(), kBitmapHeaderSize + 16);
		EXPECT_EQ(destination.Data()[kBitmapHeaderSize], 1);
		EXPECT_EQ(destination.Data()[kBitmapHeaderSize + 8], 2);
	}
}

} // namespace
