// BPath: normal form, leaves, parents and appending.
#include "Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "Directory.h"
#include "TempFolder.h"

namespace {

// Checks how BPath turns text into an absolute normal form and derives leaves, parents and longer
// paths from it. Most paths here, such as /a/b, need not exist; only the relative paths and the
// last test depend on real folders. Results are compared through Path(), often on a temporary
// BPath that lives just to the end of its statement, so such a pointer must not be kept.
TEST(PathTest, NormalisesInText)
{
	struct Case
	{
		const char* path;
		// Null means no leaf at all; an empty leaf is a case of its own and also leaves the path
		// as it was.
		const char* leaf;
		// ".." removes the part before it and stops at the root, so "/a/b/../../.." gives "/".
		// Names that merely contain dots, such as "..b" or "...", stay.
		const char* expected;
	} cases[] = {
	        {"/", nullptr, "/"},
	        {"//", nullptr, "/"},
	        {"/a/b", nullptr, "/a/b"},
	        {"/a//b///c", nullptr, "/a/b/c"},
	        {"/a/b/", nullptr, "/a/b"},
	        {"/a/./b/.", nullptr, "/a/b"},
	        {"/a/b/../c", nullptr, "/a/c"},
	        {"/a/b/../../..", nullptr, "/"},
	        {"/..", nullptr, "/"},
	        {"/a/..b/c..", nullptr, "/a/..b/c.."},
	        {"/a/...", nullptr, "/a/..."},
	        {"/a", "b", "/a/b"},
	        {"/a/", "b/c", "/a/b/c"},
	        {"/a", "../b", "/b"},
	        {"/a", "", "/a"},
	        {"/missing/entirely", "leaf", "/missing/entirely/leaf"},
	};
	for (const Case& c : cases) {
		// A std::string cannot be built from a null pointer, hence the substitute text.
		SCOPED_TRACE(std::string(c.path) + " + " + (c.leaf ? c.leaf : "(none)"));
		// The result must be the same for both values of the flag.
		for (bool normalize : {false, true}) {
			BPath path(c.path, c.leaf, normalize);
			ASSERT_EQ(B_OK, path.InitCheck());
			EXPECT_STREQ(c.expected, path.Path());
		}
	}
}

TEST(PathTest, RelativePathsStartAtTheCurrentFolder)
{
	char cwd[PATH_MAX];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	std::string here = cwd;
	EXPECT_STREQ((here == "/" ? "/x" : here + "/x").c_str(), BPath("x").Path());
	EXPECT_STREQ(here.c_str(), BPath(".").Path());
	// Comparing two BPath results avoids working out the parent here and also holds when the
	// current folder is the root.
	EXPECT_STREQ(BPath((here + "/..").c_str()).Path(), BPath("..").Path());
}

TEST(PathTest, RefusesWhatIsNoPath)
{
	EXPECT_EQ(B_BAD_VALUE, BPath("").InitCheck());
	// The cast picks the text constructor, since a bare nullptr would fit the other pointer
	// constructors too.
	EXPECT_EQ(B_BAD_VALUE, BPath(static_cast<const char*>(nullptr)).InitCheck());
	EXPECT_EQ(B_BAD_VALUE, BPath("/a", "/b").InitCheck());
	// 5001 characters exceed the Linux PATH_MAX of 4096.
	EXPECT_EQ(B_NAME_TOO_LONG, BPath(("/" + std::string(5000, 'x')).c_str()).InitCheck());
	BPath unset;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_EQ(nullptr, unset.Path());
	EXPECT_EQ(nullptr, unset.Leaf());
	EXPECT_EQ(B_NO_INIT, unset.Append("x"));
}

TEST(PathTest, LeafParentAndAppend)
{
	BPath path("/a/b/c.png");
	EXPECT_STREQ("c.png", path.Leaf());
	EXPECT_STREQ("", BPath("/").Leaf());

	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_STREQ("/a/b", parent.Path());
	ASSERT_EQ(B_OK, BPath("/a").GetParent(&parent));
	EXPECT_STREQ("/", parent.Path());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BPath("/").GetParent(&parent));
	// Source and target are one object, so the parent has to be worked out before the old text is
	// replaced.
	ASSERT_EQ(B_OK, path.GetParent(&path)); // onto itself
	EXPECT_STREQ("/a/b", path.Path());

	ASSERT_EQ(B_OK, path.Append("Vistel_settings"));
	EXPECT_STREQ("/a/b/Vistel_settings", path.Path());
	// ".." takes back the name just appended, then "x" and "y" follow.
	ASSERT_EQ(B_OK, path.Append("../x//y"));
	EXPECT_STREQ("/a/b/x/y", path.Path());
	EXPECT_EQ(B_BAD_VALUE, path.Append("/abs"));

	EXPECT_TRUE(BPath("/a/b") == BPath("/a//b/"));
	EXPECT_TRUE(BPath("/a/b") == "/a/b");
	EXPECT_TRUE(BPath("/a/b") != BPath("/a"));
	BPath copy(parent);
	EXPECT_TRUE(copy == parent);
}

TEST(PathTest, FromFoldersEntriesAndRefs)
{
	TestSupport::TempFolder temp;
	temp.MakeFolder("sub");
	BDirectory dir(temp.Path().c_str());
	// Only "sub" exists; the "x" below it does not have to.
	EXPECT_EQ(temp / "sub/x", BPath(&dir, "sub/x").Path());
	BEntry entry((temp / "sub").c_str());
	EXPECT_EQ(temp / "sub", BPath(&entry).Path());
	entry_ref ref;
	ASSERT_EQ(B_OK, entry.GetRef(&ref));
	EXPECT_EQ(temp / "sub", BPath(&ref).Path());
	BDirectory unset;
	EXPECT_EQ(B_BAD_VALUE, BPath(&unset, "x").InitCheck());
}

} // namespace
