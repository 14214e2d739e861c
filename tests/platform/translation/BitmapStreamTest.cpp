// BBitmapStream: a bitmap read as the interchange stream, a bitmap built from
// one, headers checked before anything is allocated, and ownership.
#include "BitmapStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "TranslatorCommon.h"

namespace {

// Drives a BBitmapStream both ways: reading a bitmap as a 32-byte header followed by its rows, and
// writing such bytes until a bitmap can be detached. This helper builds the headers for the
// written cases. It encodes the fields and then overwrites the first four bytes with the magic,
// high byte first, so one case can carry a wrong magic in an otherwise consistent header. A bitmap
// passed to a stream belongs to it, while a detached one belongs to the test, which deletes it.
std::vector<uint8> Header(float right, float bottom, uint32 rowBytes, uint32 colors,
                          uint32 dataSize, uint32 magic = B_TRANSLATOR_BITMAP)
{
	Translators::BitmapHeader header;
	header.right = right;
	header.bottom = bottom;
	header.rowBytes = rowBytes;
	header.colors = colors;
	header.dataSize = dataSize;
	std::vector<uint8> bytes(32);
	Translators::EncodeHeader(header, bytes.data());
	bytes[0] = uint8(magic >> 24);
	bytes[1] = uint8(magic >> 16);
	bytes[2] = uint8(magic >> 8);
	bytes[3] = uint8(magic);
	return bytes;
}

TEST(BitmapStreamTest, PresentsABitmapAsTheStream)
{
	// BRect edges are inclusive, so 0..2 by 0..1 is 3 x 2 pixels.
	auto* bitmap = new BBitmap(BRect(0, 0, 2, 1), B_RGBA32);
	auto* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 i = 0; i < bitmap->BitsLength(); i++)
		bits[i] = uint8(i * 7);
	BBitmapStream stream(bitmap);
	off_t size = 0;
	ASSERT_EQ(stream.GetSize(&size), B_OK);
	ASSERT_EQ(size, 32 + bitmap->BitsLength());
	std::vector<uint8> bytes(static_cast<size_t>(size));
	ASSERT_EQ(stream.ReadAt(0, bytes.data(), bytes.size()), ssize_t(size));
	Translators::BitmapHeader header;
	ASSERT_EQ(Translators::DecodeHeader(bytes.data(), &header), B_OK);
	EXPECT_EQ(header.Width(), 3u);
	EXPECT_EQ(header.Height(), 2u);
	EXPECT_EQ(header.colors, uint32(B_RGBA32));
	EXPECT_EQ(header.rowBytes, uint32(bitmap->BytesPerRow()));
	EXPECT_EQ(memcmp(bytes.data() + 32, bits, size_t(bitmap->BitsLength())), 0);
	// Reading past the end gives nothing; Seek and Read work together.
	EXPECT_EQ(stream.ReadAt(size, bytes.data(), 4), 0);
	// ReadAt takes its own offset, while Read starts at the position set here and moves it from 4
	// to 8. The refused seeks below must leave that 8 in place.
	EXPECT_EQ(stream.Seek(4, SEEK_SET), 4);
	uint8 left[4];
	EXPECT_EQ(stream.Read(left, 4), 4);
	EXPECT_EQ(memcmp(left, bytes.data() + 4, 4), 0);
	// A seek that would overflow or land before the start changes nothing.
	EXPECT_EQ(stream.Seek(INT64_MAX, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(stream.Seek(-1, SEEK_SET), B_BAD_VALUE);
	EXPECT_EQ(stream.Seek(7, 42), B_BAD_VALUE);
	EXPECT_EQ(stream.Position(), 8);
}

TEST(BitmapStreamTest, BuildsABitmapFromAWrittenStream)
{
	BBitmapStream stream;
	std::vector<uint8> header = Header(2, 1, 12, B_RGB32, 24);
	// The header may arrive in pieces.
	ASSERT_EQ(stream.Write(header.data(), 10), 10);
	ASSERT_EQ(stream.Write(header.data() + 10, 22), 22);
	std::vector<uint8> rows(24);
	for (size_t i = 0; i < rows.size(); i++)
		rows[i] = uint8(i + 1);
	ASSERT_EQ(stream.Write(rows.data(), rows.size()), ssize_t(rows.size()));
	// Header and rows fill offsets 0 to 55 (32 + 24), so this byte would land at 56.
	EXPECT_EQ(stream.Write(rows.data(), 1), B_BAD_VALUE) << "past the data size";
	BBitmap* bitmap = nullptr;
	ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
	ASSERT_NE(bitmap, nullptr);
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 2, 1));
	EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
	EXPECT_EQ(memcmp(bitmap->Bits(), rows.data(), rows.size()), 0);
	EXPECT_EQ(stream.DetachBitmap(&bitmap), B_ERROR) << "only once";
	delete bitmap;
}

TEST(BitmapStreamTest, MapsRowsOfAnotherLengthIntoTheBitmap)
{
	// Three B_RGB24 pixels make 9-byte rows; the bitmap pads its rows to 12.
	BBitmapStream stream;
	std::vector<uint8> data = Header(2, 1, 9, B_RGB24, 18);
	for (int i = 0; i < 18; i++)
		data.push_back(uint8(100 + i));
	ASSERT_EQ(stream.Write(data.data(), data.size()), ssize_t(data.size()));
	BBitmap* bitmap = nullptr;
	ASSERT_EQ(stream.DetachBitmap(&bitmap), B_OK);
	ASSERT_EQ(bitmap->BytesPerRow(), 12);
	auto* bits = static_cast<const uint8*>(bitmap->Bits());
	EXPECT_EQ(memcmp(bits, data.data() + 32, 9), 0);
	// The second row starts at 32 + 9 = 41 in the stream but at 12 in the bitmap. The three
	// padding bytes after each bitmap row are not compared.
	EXPECT_EQ(memcmp(bits + 12, data.data() + 41, 9), 0);
	delete bitmap;
}

TEST(BitmapStreamTest, RefusesInconsistentHeadersBeforeAllocating)
{
	// Each header breaks one rule where it can. Three 4-byte pixels need 12 row bytes, so 8 is too
	// few even though 8 * 2 matches the data size of 16. In the last case 262144 * 16384 is
	// exactly 2^32, which wraps to 0 in 32 bits and would then agree with the data size given.
	struct Case
	{
		const char* what;
		std::vector<uint8> header;
	} cases[] = {
	        {"magic", Header(2, 1, 12, B_RGB32, 24, 'PNG ')},
	        {"row bytes below the width", Header(2, 1, 8, B_RGB32, 16)},
	        {"data size", Header(2, 1, 12, B_RGB32, 25)},
	        {"colour space", Header(2, 1, 12, 0x7777, 24)},
	        {"negative size", Header(-3, 1, 12, B_RGB32, 24)},
	        {"fractional bounds", Header(2.5f, 1, 12, B_RGB32, 24)},
	        {"over the pixel limit", Header(99999, 99999, 400000, B_RGB32, 0)},
	        {"2^32 bytes", Header(65535, 16383, 262144, B_RGB32, 0)},
	};
	for (const Case& test : cases) {
		BBitmapStream stream;
		EXPECT_LT(stream.Write(test.header.data(), test.header.size()), 0) << test.what;
		BBitmap* bitmap = nullptr;
		EXPECT_EQ(stream.DetachBitmap(&bitmap), B_ERROR) << test.what;
		// A refused header leaves no trace: the stream is as empty as before the write.
		EXPECT_EQ(stream.Size(), 0) << test.what;
	}
}

TEST(BitmapStreamTest, KeepsTheHeaderOnceTheBitmapExists)
{
	BBitmapStream stream(new BBitmap(BRect(0, 0, 3, 3), B_RGB32));
	std::vector<uint8> other = Header(1, 1, 8, B_RGB32, 16);
	// A 2 x 2 header contradicts the 4 x 4 bitmap and is refused, whereas writing back the
	// identical 32 bytes below is accepted.
	EXPECT_EQ(stream.WriteAt(0, other.data(), other.size()), B_NOT_ALLOWED);
	std::vector<uint8> same(32);
	ASSERT_EQ(stream.ReadAt(0, same.data(), 32), 32);
	EXPECT_EQ(stream.WriteAt(0, same.data(), 32), 32);
	// The stream still holds its bitmap and deletes it (the leak checker
	// would report it otherwise).
}

} // namespace
