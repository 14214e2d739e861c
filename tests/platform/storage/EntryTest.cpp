// entry_ref and BEntry: what refs name for files, folders, links and
// missing entries, and how they turn back into paths.
#include "Entry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Directory.h"
#include "Path.h"
#include "TempFolder.h"

using TestSupport::TempFolder;

namespace {

// These tests turn paths into refs and entries and back again, and hold the results against what
// the file system reports. An entry_ref carries a device, the inode of the parent folder and a
// leaf name, so the expected numbers come from stat and the return trip goes through BPath. stat
// follows links, and on failure the helper records a test failure and returns a zeroed struct. The
// fixture's folder has a file, a folder with one file in it, and links to each and to nothing.
struct stat StatOf(const std::string& path)
{
	struct stat st = {};
	EXPECT_EQ(0, stat(path.c_str(), &st)) << path;
	return st;
}

// A failure becomes text such as <status>, which equals no real path, so the comparison fails and
// prints the code.
std::string PathOf(const entry_ref& ref)
{
	BPath path(&ref);
	return path.InitCheck() == B_OK ? path.Path() : "<" + std::to_string(path.InitCheck()) + ">";
}

class EntryTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fTemp.Path().empty());
		// Five bytes: the size checks further down rely on this.
		fTemp.Write("file", "12345");
		fTemp.MakeFolder("folder");
		fTemp.Write("folder/inner", "x");
		fTemp.Link("link-to-file", fTemp / "file");
		fTemp.Link("link-to-folder", "folder");
		fTemp.Link("dangling", fTemp / "nowhere");
	}

	TempFolder fTemp;
};

TEST(EntryRefTest, CopiesAndComparesByValue)
{
	entry_ref a(3, 7, "name");
	entry_ref b(a);
	entry_ref c;
	c = a;
	// This compares the two pointers, not the text: each ref must own its name.
	EXPECT_NE(a.name, b.name); // deep copies
	EXPECT_TRUE(a == b && b == c);
	c.set_name("other");
	EXPECT_NE(a, c);
	EXPECT_STREQ("name", a.name);

	std::set<entry_ref> sorted = {entry_ref(1, 2, "b"), entry_ref(1, 2, "a"), entry_ref(0, 9, "z"),
	                              entry_ref(1, 2, "a"), entry_ref()};
	// Five refs go in, but the two with device 1, directory 2 and name a are equal. Device 0 sorts
	// before device 1 even though its directory number is higher, and within one directory the
	// name decides.
	ASSERT_EQ(4u, sorted.size());
	auto it = sorted.begin();
	EXPECT_STREQ("z", (it++)->name);
	EXPECT_STREQ("a", (it++)->name);
	EXPECT_STREQ("b", (it++)->name);
	EXPECT_EQ(nullptr, it->name); // the unset ref: no device, no name
}

TEST_F(EntryTest, RefsNameTheParentFolderAndTheLeaf)
{
	struct stat top = StatOf(fTemp.Path());
	struct stat folder = StatOf(fTemp / "folder");
	struct Case
	{
		const char* path; // below the temp folder
		bool traverse;
		// The inode of the folder that must hold the entry, after links on the way have been
		// resolved.
		ino_t directory;
		const char* name;
		const char* resolved; // below the temp folder
	} cases[] = {
	        {"file", false, top.st_ino, "file", "file"},
	        {"folder", false, top.st_ino, "folder", "folder"},
	        {"folder/inner", false, folder.st_ino, "inner", "folder/inner"},
	        {"link-to-file", false, top.st_ino, "link-to-file", "link-to-file"},
	        {"link-to-file", true, top.st_ino, "file", "file"},
	        {"link-to-folder", true, top.st_ino, "folder", "folder"},
	        {"link-to-folder/inner", false, folder.st_ino, "inner", "folder/inner"},
	        {"dangling", false, top.st_ino, "dangling", "dangling"},
	        {"not-yet", false, top.st_ino, "not-yet", "not-yet"},
	        {"folder/./inner", false, folder.st_ino, "inner", "folder/inner"},
	        {"folder/../file", false, top.st_ino, "file", "file"},
	        {"folder/", false, top.st_ino, "folder", "folder"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.path) + (c.traverse ? " traversed" : ""));
		// Traversing concerns the last part of the path only: link-to-folder/inner lands in the
		// real folder without it.
		BEntry entry((fTemp / c.path).c_str(), c.traverse);
		ASSERT_EQ(B_OK, entry.InitCheck());
		entry_ref ref;
		ASSERT_EQ(B_OK, entry.GetRef(&ref));
		EXPECT_EQ(top.st_dev, ref.device);
		EXPECT_EQ(c.directory, ref.directory);
		EXPECT_STREQ(c.name, ref.name);
		EXPECT_EQ(fTemp / c.resolved, PathOf(ref));
		// Built without traversing, yet equal to an entry that was traversed, since the ref
		// already names the target.
		BEntry again(&ref);
		EXPECT_TRUE(again == entry);
	}
}

TEST_F(EntryTest, KindsAndExistence)
{
	struct Case
	{
		const char* path;
		bool traverse;
		bool exists, file, directory, link;
	} cases[] = {
	        {"file", false, true, true, false, false},
	        {"folder", false, true, false, true, false},
	        {"link-to-file", false, true, false, false, true},
	        {"link-to-file", true, true, true, false, false},
	        {"link-to-folder", false, true, false, false, true},
	        {"link-to-folder", true, true, false, true, false},
	        {"dangling", false, true, false, false, true},
	        {"not-yet", false, false, false, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.path) + (c.traverse ? " traversed" : ""));
		BEntry entry((fTemp / c.path).c_str(), c.traverse);
		// An entry that does not exist is still valid as long as its parent folder does; Exists
		// tells the difference.
		ASSERT_EQ(B_OK, entry.InitCheck());
		EXPECT_EQ(c.exists, entry.Exists());
		EXPECT_EQ(c.file, entry.IsFile());
		EXPECT_EQ(c.directory, entry.IsDirectory());
		// A link that was not followed is only a link, neither file nor folder, whatever it points
		// to.
		EXPECT_EQ(c.link, entry.IsSymLink());
	}
}

TEST_F(EntryTest, UnreachableEntriesFail)
{
	entry_ref ref;
	// Here the parent is missing, so there is no folder inode to put in the ref. A missing leaf
	// alone would be fine.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, get_ref_for_path((fTemp / "missing/leaf").c_str(), &ref));
	EXPECT_EQ(B_NOT_A_DIRECTORY, get_ref_for_path((fTemp / "file/leaf").c_str(), &ref));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry((fTemp / "dangling").c_str(), true).InitCheck());
	EXPECT_EQ(B_BAD_VALUE, get_ref_for_path("", &ref));
	EXPECT_EQ(B_BAD_VALUE, get_ref_for_path(nullptr, &ref));
	EXPECT_EQ(B_NO_INIT, BEntry().InitCheck());

	fTemp.Link("loop", "loop");
	// The link points to itself, so following it never ends and the system's link limit stops it.
	EXPECT_EQ(B_LINK_LIMIT, BEntry((fTemp / "loop").c_str(), true).InitCheck());
	// Longer than the 255 bytes that common file systems allow for one name.
	EXPECT_EQ(B_NAME_TOO_LONG, BEntry((fTemp / std::string(300, 'n')).c_str()).InitCheck());
}

TEST_F(EntryTest, RefsWithBadNamesAreRefused)
{
	entry_ref good;
	ASSERT_EQ(B_OK, get_ref_for_path((fTemp / "file").c_str(), &good));
	// Device and directory are real, so the name alone is at fault. None of these names a direct
	// child: the dots mean the folder itself or its parent, and a slash would lead elsewhere.
	for (const char* name : {"", ".", "..", "a/b", "/"}) {
		SCOPED_TRACE(name);
		entry_ref bad(good.device, good.directory, name);
		EXPECT_EQ(B_BAD_VALUE, BEntry(&bad).InitCheck());
		EXPECT_EQ(B_BAD_VALUE, BPath(&bad).InitCheck());
	}
	entry_ref unnamed(good.device, good.directory, nullptr);
	EXPECT_EQ(B_BAD_VALUE, BPath(&unnamed).InitCheck());
}

TEST_F(EntryTest, NamesAreBytesAsTheFileSystemHoldsThem)
{
	// A line break and bytes that are not valid UTF-8 must come back unchanged, with no conversion
	// on the way.
	for (const std::string name : {"Grüße ☀.png", "line\nbreak", "\xff\xfe not utf-8"}) {
		fTemp.Write(name, "x");
		entry_ref ref;
		ASSERT_EQ(B_OK, get_ref_for_path((fTemp / name).c_str(), &ref));
		EXPECT_EQ(name, ref.name);
		EXPECT_EQ(fTemp / name, PathOf(ref));
		EXPECT_TRUE(BEntry(&ref).IsFile());
	}
}

TEST_F(EntryTest, RefToAMovedFolderFailsInsteadOfNamingAnotherPlace)
{
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((fTemp / "folder/inner").c_str(), &ref));
	// A rename keeps the folder's inode, so the ref still means this folder, while the one made
	// next at the old path has another inode.
	ASSERT_EQ(0, rename((fTemp / "folder").c_str(), (fTemp / "moved").c_str()));
	// Another folder now stands at the old path: it must not be taken for it.
	fTemp.MakeFolder("folder");
	fTemp.Write("folder/inner", "impostor");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BPath(&ref).InitCheck());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry(&ref).InitCheck());

	// Seen again at its new place, the folder is found there.
	BDirectory moved((fTemp / "moved").c_str());
	// Opening the folder at its new path is what lets the unchanged ref resolve again.
	ASSERT_EQ(B_OK, moved.InitCheck());
	EXPECT_EQ(fTemp / "moved/inner", PathOf(ref));
}

TEST_F(EntryTest, RootAndParents)
{
	entry_ref rootRef;
	ASSERT_EQ(B_OK, get_ref_for_path("/", &rootRef));
	EXPECT_EQ("/", PathOf(rootRef));
	BEntry root("/");
	BEntry parent;
	// The root is the one folder with no parent to give, although it has a ref and a name of its
	// own.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(B_OK, root.GetName(name));
	EXPECT_STREQ("/", name);

	BEntry inner((fTemp / "folder/inner").c_str());
	ASSERT_EQ(B_OK, inner.GetParent(&parent));
	BPath path;
	ASSERT_EQ(B_OK, parent.GetPath(&path));
	EXPECT_EQ(fTemp / "folder", path.Path());
	BDirectory dir;
	ASSERT_EQ(B_OK, inner.GetParent(&dir));
	EXPECT_EQ(fTemp / "folder", dir.PathName());
	// The result is the same object the call reads from, so the old value must not be lost before
	// the parent is known.
	ASSERT_EQ(B_OK, inner.GetParent(&inner)); // onto itself
	EXPECT_TRUE(inner == parent);
	ASSERT_EQ(B_OK, inner.GetName(name));
	EXPECT_STREQ("folder", name);
}

TEST_F(EntryTest, SizeTimeRenameAndRemove)
{
	BEntry entry((fTemp / "file").c_str());
	off_t size = 0;
	ASSERT_EQ(B_OK, entry.GetSize(&size));
	EXPECT_EQ(5, size);
	time_t mtime = 0;
	ASSERT_EQ(B_OK, entry.GetModificationTime(&mtime));
	EXPECT_EQ(StatOf(fTemp / "file").st_mtime, mtime);

	fTemp.Write("other", "o");
	EXPECT_EQ(B_FILE_EXISTS, entry.Rename("other"));
	// A refused rename must leave the file in its way alone.
	EXPECT_TRUE(BEntry((fTemp / "other").c_str()).IsFile());
	// The entry follows its file: after a rename it names the new place, which the calls below
	// depend on.
	ASSERT_EQ(B_OK, entry.Rename("renamed"));
	char name[B_FILE_NAME_LENGTH];
	entry.GetName(name);
	EXPECT_STREQ("renamed", name);
	EXPECT_FALSE(BEntry((fTemp / "file").c_str()).Exists());
	// The new name may be a path, taken from the folder the entry is in, so this moves the file.
	ASSERT_EQ(B_OK, entry.Rename("folder/moved-in"));
	EXPECT_TRUE(BEntry((fTemp / "folder/moved-in").c_str()).IsFile());
	ASSERT_EQ(B_OK, entry.Rename((fTemp / "other").c_str(), true));
	ASSERT_EQ(B_OK, entry.GetSize(&size));
	// The file replaced held one byte, so 5 shows that the moved content took its place.
	EXPECT_EQ(5, size);

	ASSERT_EQ(B_OK, entry.Remove());
	EXPECT_FALSE(entry.Exists());
	EXPECT_EQ(B_OK, entry.InitCheck()); // still names the place
	EXPECT_EQ(B_ENTRY_NOT_FOUND, entry.Remove());
	BEntry folder((fTemp / "folder").c_str());
	// Only inner is left in the folder, as moved-in was moved out again above.
	EXPECT_EQ(B_DIRECTORY_NOT_EMPTY, folder.Remove());
	BEntry((fTemp / "folder/inner").c_str()).Remove();
	EXPECT_EQ(B_OK, folder.Remove());
	BEntry link((fTemp / "link-to-file").c_str());
	// The link's target was renamed earlier, so it dangles by now: Remove acts on the link itself.
	EXPECT_EQ(B_OK, link.Remove());
}

TEST_F(EntryTest, RelativeToAFolder)
{
	BDirectory dir((fTemp / "folder").c_str());
	BEntry entry(&dir, "inner");
	EXPECT_TRUE(entry.IsFile());
	EXPECT_TRUE(BEntry(&dir, "../file").IsFile());
	// An absolute path is used as it is and the folder plays no part.
	EXPECT_TRUE(BEntry(&dir, (fTemp / "file").c_str()).IsFile());
	// Null stands for the folder itself, while an empty string is an error.
	EXPECT_TRUE(BEntry(&dir, nullptr).IsDirectory());
	EXPECT_EQ(B_BAD_VALUE, BEntry(&dir, "").InitCheck());
}

TEST_F(EntryTest, RefsAreMadeAndResolvedFromManyThreads)
{
	std::vector<std::thread> threads;
	// Sized before the threads start, with one slot for each, so they count without a lock.
	std::vector<int> failures(4, 0);
	for (int t = 0; t < 4; t++) {
		fTemp.MakeFolder("t" + std::to_string(t));
		threads.emplace_back([this, t, &failures] {
			std::string folder = fTemp / ("t" + std::to_string(t));
			// The files are never made: a ref needs only the parent folder. Four threads make 800
			// round trips in all.
			for (int i = 0; i < 200; i++) {
				std::string path = folder + "/f" + std::to_string(i);
				entry_ref ref;
				if (get_ref_for_path(path.c_str(), &ref) != B_OK || PathOf(ref) != path)
					failures[t]++;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	// Read only after the joins, when no thread can still be counting.
	EXPECT_EQ(std::vector<int>(4, 0), failures);
}

} // namespace
