// BFile: open modes and the positioned stream over a file.
#include "File.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TempFolder.h"

using TestSupport::TempFolder;

namespace {

// Drives BFile against real files in scratch folders, checking both what it reports and, through a
// separate std::ifstream, what reached the file. The mode table opens one file per case; the later
// tests cover links, folders, unset objects, the stream position, copies and opening by entry_ref.
// Reads, writes and seeks return a count or offset on success and a status code on failure, so one
// expected value covers both. Contents gives an empty string for a file it cannot open, so an
// empty result does not prove that the file exists.
std::string Contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

TEST(FileTest, OpenModes)
{
	struct Case
	{
		const char* name;
		uint32 mode;
		bool exists;       // whether the file is there before
		status_t status;   // of the open
		const char* after; // content after writing "XY" (nullptr: no write)
		bool readable, writable;
	} cases[] = {
	        {"read existing", B_READ_ONLY, true, B_OK, nullptr, true, false},
	        {"read missing", B_READ_ONLY, false, B_ENTRY_NOT_FOUND, nullptr, false, false},
	        {"write keeps the rest", B_WRITE_ONLY, true, B_OK, "XYd", false, true},
	        {"write missing", B_WRITE_ONLY, false, B_ENTRY_NOT_FOUND, nullptr, false, false},
	        {"create missing", B_READ_WRITE | B_CREATE_FILE, false, B_OK, "XY", true, true},
	        {"create existing", B_READ_WRITE | B_CREATE_FILE, true, B_OK, "XYd", true, true},
	        {"fail if exists", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS, true, B_FILE_EXISTS,
	         nullptr, false, false},
	        {"fail if exists, new", B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS, false, B_OK,
	         "XY", false, true},
	        {"erase", B_WRITE_ONLY | B_ERASE_FILE, true, B_OK, "XY", false, true},
	        {"create and erase (0x601)", 0x601, true, B_OK, "XY", false, true},
	        {"create and erase, new", 0x601, false, B_OK, "XY", false, true},
	        {"open at end", B_WRITE_ONLY | B_OPEN_AT_END, true, B_OK, "oldXY", false, true},
	        {"erase read-only", B_READ_ONLY | B_ERASE_FILE, true, B_BAD_VALUE, nullptr, false,
	         false},
	        {"unknown access", 0x3, true, B_BAD_VALUE, nullptr, false, false},
	        {"unknown flag", B_READ_ONLY | 0x10000, true, B_BAD_VALUE, nullptr, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh folder per case keeps a file made by one case from deciding the next open;
		// "create missing" needs "f" to be absent.
		TempFolder temp;
		std::string path = temp / "f";
		if (c.exists)
			temp.Write("f", "old");
		BFile file(path.c_str(), c.mode);
		// A wrong status ends the whole test, not just this case, because the checks below depend
		// on the open; the trace names the case.
		ASSERT_EQ(c.status, file.InitCheck());
		EXPECT_EQ(c.readable, file.IsReadable());
		EXPECT_EQ(c.writable, file.IsWritable());
		// "old" is one byte longer than "XY", so the result shows where the write landed: "XYd" at
		// the start, "XY" after erasing, "oldXY" at the end.
		if (c.after != nullptr) {
			ASSERT_EQ(2, file.Write("XY", 2));
			// The file is still open here, so the bytes must be visible to another reader without
			// Sync or closing.
			EXPECT_EQ(c.after, Contents(path));
		}
	}
}

TEST(FileTest, FailIfExistsDoesNotFollowALink)
{
	TempFolder temp;
	// The link dangles, as nothing creates "target"; an open that followed it would find no file
	// and make one there.
	temp.Link("link", temp / "target");
	BFile file((temp / "link").c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	EXPECT_EQ(B_FILE_EXISTS, file.InitCheck());
	EXPECT_FALSE(BEntry((temp / "target").c_str()).Exists());
}

TEST(FileTest, RefusesFoldersAndUnsetUse)
{
	TempFolder temp;
	EXPECT_EQ(B_IS_A_DIRECTORY, BFile(temp.Path().c_str(), B_READ_ONLY).InitCheck());
	BFile unset;
	char byte;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(B_NO_INIT, unset.Read(&byte, 1));
	EXPECT_EQ(B_NO_INIT, unset.Write(&byte, 1));
	EXPECT_EQ(B_NO_INIT, unset.Seek(0, SEEK_SET));
	EXPECT_EQ(B_NO_INIT, unset.Sync());
}

TEST(FileTest, PositionedStream)
{
	TempFolder temp;
	BFile file((temp / "f").c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	EXPECT_EQ(6, file.Write("abcdef", 6));
	EXPECT_EQ(6, file.Position());
	EXPECT_EQ(2, file.Seek(2, SEEK_SET));
	// The zeros give the three bytes read below their terminator.
	char buffer[8] = {};
	EXPECT_EQ(3, file.Read(buffer, 3));
	EXPECT_STREQ("cde", buffer);
	// The file has six bytes, so this is 6 - 2 = 4, and the relative seek then gives 4 + 1 = 5.
	EXPECT_EQ(4, file.Seek(-2, SEEK_END));
	EXPECT_EQ(5, file.Seek(1, SEEK_CUR));
	EXPECT_EQ(B_BAD_VALUE, file.Seek(0, 7));
	EXPECT_EQ(B_BAD_VALUE, file.Seek(-100, SEEK_SET));
	// Both refused seeks must leave the position at 5.
	EXPECT_EQ(5, file.Position());

	EXPECT_EQ(2, file.WriteAt(10, "zz", 2)); // a gap reads as zeros
	off_t size = 0;
	ASSERT_EQ(B_OK, file.GetSize(&size));
	EXPECT_EQ(12, size);
	EXPECT_EQ(5, file.Position()); // WriteAt leaves the position
	// Starts as ones, so the zeros expected below must come from the file.
	char tail[4] = {1, 1, 1, 1};
	EXPECT_EQ(4, file.ReadAt(8, tail, 4));
	EXPECT_EQ(std::string("\0\0zz", 4), std::string(tail, 4));
	// Reading past the end is an ordinary end of file and gives 0; only a negative offset is an
	// error.
	EXPECT_EQ(0, file.ReadAt(100, tail, 4));
	EXPECT_EQ(B_BAD_VALUE, file.ReadAt(-1, tail, 4));

	ASSERT_EQ(B_OK, file.SetSize(3));
	ASSERT_EQ(B_OK, file.GetSize(&size));
	EXPECT_EQ(3, size);
	EXPECT_EQ(B_OK, file.Sync());

	BFile copy(file);
	ASSERT_EQ(B_OK, copy.InitCheck());
	// The file now holds "abc", so offset 1 leaves two bytes although five are asked for.
	EXPECT_EQ(2, copy.ReadAt(1, buffer, 5));
	EXPECT_EQ("bc", std::string(buffer, 2));
}

TEST(FileTest, OpensByRefEvenBeforeTheFileExists)
{
	TempFolder temp;
	entry_ref ref;
	// The ref is made while only the folder exists, so making it must not need the file.
	ASSERT_EQ(B_OK, get_ref_for_path((temp / "later").c_str(), &ref));
	BFile file(&ref, B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	EXPECT_EQ(1, file.Write("!", 1));
	EXPECT_EQ("!", Contents(temp / "later"));
	BFile reader(&ref, B_READ_ONLY);
	EXPECT_EQ(B_OK, reader.InitCheck());
}

} // namespace
