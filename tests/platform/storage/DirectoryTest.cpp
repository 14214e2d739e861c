// BDirectory: listing, counting, finding and making entries.
#include "Directory.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "File.h"
#include "Path.h"
#include "TempFolder.h"

using TestSupport::TempFolder;

namespace {

// Runs a BDirectory over a real temporary folder with two files, a subfolder, a working link and a
// dangling one. The directory object is opened before each test and keeps the position of its
// walk, so a test that lists twice has to rewind in between. Listings are gathered as sets and
// compared with the full set of names, because the order of entries is not fixed. The remaining
// tests find entries, make new ones and open folders from refs.
class DirectoryTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fTemp.Write("a.png", "a");
		fTemp.Write("b.jpg", "b");
		fTemp.MakeFolder("sub");
		// One level down, so a listing that went into subfolders would show a sixth name.
		fTemp.Write("sub/deep", "d");
		fTemp.Link("link", "a.png");
		fTemp.Link("dangling", "nowhere");
		ASSERT_EQ(B_OK, fDir.SetTo(fTemp.Path().c_str()));
	}

	// Goes on from where the walk stands, not from the start, and leaves it at the end. A name
	// that comes twice fails the insert check.
	std::set<std::string> ListRefs()
	{
		std::set<std::string> names;
		entry_ref ref;
		while (fDir.GetNextRef(&ref) == B_OK) {
			EXPECT_TRUE(names.insert(ref.name).second) << ref.name;
			BPath path(&ref);
			EXPECT_EQ(fTemp / ref.name, path.Path());
		}
		return names;
	}

	TempFolder fTemp;
	BDirectory fDir;
};

const std::set<std::string> kAll = {"a.png", "b.jpg", "sub", "link", "dangling"};

TEST_F(DirectoryTest, ListsEveryEntryOnceWithoutDots)
{
	EXPECT_EQ(5, fDir.CountEntries());
	EXPECT_EQ(kAll, ListRefs());
	entry_ref ref;
	// Asking again after the end keeps giving the same answer until Rewind.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fDir.GetNextRef(&ref));
	ASSERT_EQ(B_OK, fDir.Rewind());
	EXPECT_EQ(kAll, ListRefs());
}

TEST_F(DirectoryTest, CountingDoesNotDisturbTheWalk)
{
	entry_ref first;
	ASSERT_EQ(B_OK, fDir.GetNextRef(&first));
	// The whole folder is counted, not the four entries still ahead of the walk.
	EXPECT_EQ(5, fDir.CountEntries());
	std::set<std::string> rest = ListRefs();
	rest.insert(first.name);
	EXPECT_EQ(kAll, rest);
}

TEST_F(DirectoryTest, EntriesFollowLinksOnlyWhenAsked)
{
	std::set<std::string> links;
	std::set<std::string> traversedNames;
	BEntry entry;
	while (fDir.GetNextEntry(&entry) == B_OK) {
		if (entry.IsSymLink()) {
			char name[B_FILE_NAME_LENGTH];
			entry.GetName(name);
			links.insert(name);
		}
	}
	EXPECT_EQ((std::set<std::string>{"link", "dangling"}), links);
	fDir.Rewind();
	int count = 0;
	while (fDir.GetNextEntry(&entry, true) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		// The set swallows the second a.png, reached through the link, so five steps leave four
		// names.
		traversedNames.insert(name);
		count++;
	}
	// "link" became a.png; the dangling link stays itself and the walk goes on.
	EXPECT_EQ(5, count);
	EXPECT_EQ((std::set<std::string>{"a.png", "b.jpg", "sub", "dangling"}), traversedNames);
}

TEST_F(DirectoryTest, EmptyFolderAndUnusableTargets)
{
	fTemp.MakeFolder("empty");
	BDirectory empty((fTemp / "empty").c_str());
	EXPECT_EQ(0, empty.CountEntries());
	entry_ref ref;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, empty.GetNextRef(&ref));

	EXPECT_EQ(B_ENTRY_NOT_FOUND, BDirectory((fTemp / "missing").c_str()).InitCheck());
	EXPECT_EQ(B_NOT_A_DIRECTORY, BDirectory((fTemp / "a.png").c_str()).InitCheck());
	BDirectory unset;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(B_NO_INIT, unset.GetNextRef(&ref));
	// The error code comes back in the place of the count.
	EXPECT_EQ(B_NO_INIT, unset.CountEntries());
}

TEST_F(DirectoryTest, FindsAndContains)
{
	BEntry entry;
	ASSERT_EQ(B_OK, fDir.FindEntry("sub/deep", &entry));
	EXPECT_TRUE(entry.IsFile());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fDir.FindEntry("nothing", &entry));
	// The entry was valid from the first search: a failed one must unset it, not leave the old
	// target.
	EXPECT_EQ(B_NO_INIT, entry.InitCheck());
	ASSERT_EQ(B_OK, fDir.FindEntry("link", &entry, true));
	EXPECT_TRUE(entry.IsFile());

	EXPECT_TRUE(fDir.Contains("a.png"));
	EXPECT_TRUE(fDir.Contains("a.png", B_FILE_NODE));
	EXPECT_FALSE(fDir.Contains("a.png", B_DIRECTORY_NODE));
	EXPECT_TRUE(fDir.Contains("sub", B_DIRECTORY_NODE));
	EXPECT_TRUE(fDir.Contains("dangling", B_SYMLINK_NODE));
	EXPECT_FALSE(fDir.Contains("nothing"));

	BEntry deep((fTemp / "sub/deep").c_str());
	// An entry further down counts as contained, while the folder itself, below, does not.
	EXPECT_TRUE(fDir.Contains(&deep));
	BEntry self(fTemp.Path().c_str());
	EXPECT_FALSE(fDir.Contains(&self));
	BDirectory sub((fTemp / "sub").c_str());
	BEntry outside((fTemp / "a.png").c_str());
	EXPECT_FALSE(sub.Contains(&outside));
}

TEST_F(DirectoryTest, CreatesFilesFoldersAndLinks)
{
	BFile file;
	ASSERT_EQ(B_OK, fDir.CreateFile("new.txt", &file));
	EXPECT_EQ(3, file.Write("abc", 3));
	// With the last argument true an existing file is an error; without it the file is opened and
	// emptied.
	EXPECT_EQ(B_FILE_EXISTS, fDir.CreateFile("new.txt", &file, true));
	ASSERT_EQ(B_OK, fDir.CreateFile("new.txt", &file)); // erases
	// Starts at -1 so that a call that sets nothing is not taken for an empty file.
	off_t size = -1;
	file.GetSize(&size);
	EXPECT_EQ(0, size);

	BDirectory made;
	ASSERT_EQ(B_OK, fDir.CreateDirectory("made", &made));
	EXPECT_EQ(fTemp / "made", made.PathName());
	// A null result is allowed when the caller does not want the new folder opened.
	EXPECT_EQ(B_FILE_EXISTS, fDir.CreateDirectory("made", nullptr));
	ASSERT_EQ(B_OK, made.CreateFile("inside", nullptr));
	EXPECT_TRUE(BEntry((fTemp / "made/inside").c_str()).IsFile());

	ASSERT_EQ(B_OK, fDir.CreateSymLink("newlink", "b.jpg"));
	// The link's target is relative and resolves from the folder that holds the link.
	EXPECT_TRUE(BEntry((fTemp / "newlink").c_str(), true).IsFile());
	EXPECT_EQ(B_BAD_VALUE, fDir.CreateFile("", &file));
	EXPECT_EQ(B_OK, fDir.Sync()); // a folder flushes its entries
	EXPECT_EQ(B_OK, file.Sync());
}

TEST_F(DirectoryTest, OpensFromRefsAndEntries)
{
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((fTemp / "sub").c_str(), &ref));
	BDirectory fromRef(&ref);
	// Only deep is in sub.
	EXPECT_EQ(1, fromRef.CountEntries());
	BEntry entry;
	ASSERT_EQ(B_OK, fromRef.GetEntry(&entry));
	EXPECT_TRUE(entry.IsDirectory());
	BDirectory copy(fromRef);
	EXPECT_EQ(fTemp / "sub", copy.PathName());
	EXPECT_TRUE(BDirectory("/").IsRootDirectory());
	EXPECT_FALSE(copy.IsRootDirectory());
}

} // namespace
