// The in-memory streams: growth, gaps, reads past the end, bounds of a fixed
// buffer, and the exact-length loops of the base class.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataIO.h"

TEST(MallocIO, GrowsAndZeroFillsGaps)
{
	BMallocIO io;
	io.SetBlockSize(3);
	EXPECT_EQ(io.Buffer(), nullptr);
	EXPECT_EQ(io.Write("abcd", 4), 4);
	EXPECT_EQ(io.Position(), 4);
	EXPECT_EQ(io.WriteAt(8, "xy", 2), 2);
	ASSERT_EQ(io.BufferLength(), 10u);
	EXPECT_EQ(std::memcmp(io.Buffer(), "abcd\0\0\0\0xy", 10), 0);
	EXPECT_EQ(io.Position(), 4);          // WriteAt does not move the position
	EXPECT_EQ(io.WriteAt(2, "ZZ", 2), 2); // overwriting does not grow
	EXPECT_EQ(io.BufferLength(), 10u);

	// Many small writes: the buffer must grow block after block.
	BMallocIO big;
	std::string expected;
	for (int i = 0; i < 1000; i++) {
		std::string piece = std::to_string(i);
		ASSERT_EQ(big.Write(piece.data(), piece.size()), ssize_t(piece.size()));
		expected += piece;
	}
	ASSERT_EQ(big.BufferLength(), expected.size());
	EXPECT_EQ(std::memcmp(big.Buffer(), expected.data(), expected.size()), 0);
}

TEST(MallocIO, ReadsStopAtTheEnd)
{
	BMallocIO io;
	io.Write("hello", 5);
	char buffer[16] = {};
	EXPECT_EQ(io.ReadAt(3, buffer, sizeof(buffer)), 2);
	EXPECT_EQ(std::memcmp(buffer, "lo", 2), 0);
	EXPECT_EQ(io.ReadAt(5, buffer, 1), 0);
	EXPECT_EQ(io.ReadAt(500, buffer, 1), 0);
	EXPECT_EQ(io.ReadAt(-1, buffer, 1), B_BAD_VALUE);
	EXPECT_EQ(io.Seek(1, SEEK_SET), 1);
	EXPECT_EQ(io.Read(buffer, 3), 3);
	EXPECT_EQ(std::memcmp(buffer, "ell", 3), 0);
	EXPECT_EQ(io.Position(), 4);
	EXPECT_EQ(io.Read(buffer, 10), 1);
	EXPECT_EQ(io.Read(buffer, 10), 0);
}

TEST(MallocIO, SeekAndSetSize)
{
	BMallocIO io;
	io.Write("0123456789", 10);
	EXPECT_EQ(io.Seek(-3, SEEK_END), 7);
	EXPECT_EQ(io.Seek(2, SEEK_CUR), 9);
	EXPECT_EQ(io.Seek(-10, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(io.Position(), 9); // a failed seek leaves the position
	EXPECT_EQ(io.Seek(INT64_MAX, SEEK_CUR), B_BAD_VALUE);
	EXPECT_EQ(io.Seek(0, 77), B_BAD_VALUE);
	EXPECT_EQ(io.SetSize(4), B_OK);
	off_t size = 0;
	EXPECT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(io.SetSize(6), B_OK);
	EXPECT_EQ(std::memcmp(io.Buffer(), "0123\0\0", 6), 0); // grown bytes are zero
	EXPECT_EQ(io.SetSize(-1), B_BAD_VALUE);
	// Positions beyond what memory can hold are refused, not wrapped.
	EXPECT_EQ(io.WriteAt(INT64_MAX - 1, "x", 2), B_NO_MEMORY);
	EXPECT_EQ(io.BufferLength(), 6u);
}

TEST(MemoryIO, ReadOnlyBufferRefusesWrites)
{
	const char data[] = "constant";
	BMemoryIO io(data, 8);
	EXPECT_EQ(io.Write("x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(io.WriteAt(0, "x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(io.SetSize(2), B_NOT_ALLOWED);
	char buffer[16] = {};
	EXPECT_EQ(io.ReadAt(4, buffer, 16), 4);
	EXPECT_STREQ(buffer, "tant");
	EXPECT_EQ(io.ReadAt(8, buffer, 1), 0);
	EXPECT_STREQ(data, "constant");
}

TEST(MemoryIO, WritableBufferStaysInItsBounds)
{
	char data[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
	char guard[4] = {'G', 'G', 'G', 'G'};
	BMemoryIO io(data, 6);
	EXPECT_EQ(io.WriteAt(4, "XYZW", 4), 2); // only two bytes of room
	EXPECT_EQ(std::memcmp(data, "abcdXYgh", 8), 0);
	EXPECT_EQ(io.WriteAt(6, "Q", 1), 0);
	EXPECT_EQ(io.WriteAt(100, "Q", 1), 0);
	EXPECT_EQ(std::memcmp(guard, "GGGG", 4), 0);
	EXPECT_EQ(io.SetSize(3), B_OK);
	char buffer[8] = {};
	EXPECT_EQ(io.ReadAt(0, buffer, 8), 3);
	EXPECT_EQ(io.SetSize(7), B_BAD_VALUE); // beyond the buffer
	EXPECT_EQ(io.SetSize(6), B_OK);
	EXPECT_EQ(io.Seek(2, SEEK_END), 8); // seeking past the end is allowed
	EXPECT_EQ(io.Write("x", 1), 0);
	EXPECT_EQ(io.Seek(-1, SEEK_SET), B_BAD_VALUE);
}

namespace {

// A stream that moves at most two bytes per call, to exercise the loops.
class Trickle : public BDataIO
{
public:
	explicit Trickle(size_t available) : fAvailable(available) {}

	ssize_t Read(void* buffer, size_t size) override
	{
		size_t count = std::min({size, size_t(2), fAvailable});
		std::memset(buffer, 'r', count);
		fAvailable -= count;
		return static_cast<ssize_t>(count);
	}

private:
	size_t fAvailable;
};

} // namespace

TEST(DataIO, ExactLoopsReportShortStreams)
{
	char buffer[8];
	size_t done = 0;
	Trickle enough(8);
	EXPECT_EQ(enough.ReadExactly(buffer, 7, &done), B_OK);
	EXPECT_EQ(done, 7u);
	Trickle shortStream(5);
	EXPECT_EQ(shortStream.ReadExactly(buffer, 8, &done), B_PARTIAL_READ);
	EXPECT_EQ(done, 5u);
	EXPECT_EQ(shortStream.Write("x", 1), B_NOT_SUPPORTED);
	EXPECT_EQ(shortStream.WriteExactly("x", 1, &done), B_NOT_SUPPORTED);
	EXPECT_EQ(done, 0u);

	char target[4];
	BMemoryIO full(target, 4);
	EXPECT_EQ(full.WriteExactly("123456", 6, &done), B_PARTIAL_WRITE);
	EXPECT_EQ(done, 4u);
}
