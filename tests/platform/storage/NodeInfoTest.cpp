// BNode attributes and BNodeInfo's MIME type, over user extended attributes.
#include "NodeInfo.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cstring>
#include <string>

#include "Directory.h"
#include "Mime.h"
#include "TempFolder.h"
#include "TypeConstants.h"

using TestSupport::TempFolder;

namespace {

// Exercises BNode's attribute calls and BNodeInfo's type calls on a scratch file, with raw xattr
// calls to check or plant the stored bytes. Each test starts with a fresh file holding "data" and
// is skipped where the file system refuses user attributes. A BNodeInfo works on the BNode it is
// given, so the tests create the node first and keep it alive as long. Changes made through one
// object, or by a raw call, are expected to show through another that was already open.
class NodeInfoTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fTemp.Write("image", "data");
		fPath = fTemp / "image";
		// Only storing an attribute tells whether the file system below the scratch folder
		// supports them. Skipping in SetUp also keeps the test body from running.
		if (setxattr(fPath.c_str(), "user.vistel-probe", "1", 1, 0) != 0)
			GTEST_SKIP() << "no user extended attributes on " << fTemp.Path();
		removexattr(fPath.c_str(), "user.vistel-probe");
	}

	TempFolder fTemp;
	std::string fPath;
};

TEST_F(NodeInfoTest, TypeRoundTripInTheSharedMimeInfoAttribute)
{
	BNode node(fPath.c_str());
	BNodeInfo info(&node);
	ASSERT_EQ(B_OK, info.InitCheck());
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetType(type));

	ASSERT_EQ(B_OK, info.SetType("image/png"));
	char raw[64] = {};
	ASSERT_EQ(9, getxattr(fPath.c_str(), "user.mime_type", raw, sizeof(raw)));
	EXPECT_STREQ("image/png", raw); // bare text, no NUL stored

	// Another node object on the same file sees it.
	BNode other(fPath.c_str());
	BNodeInfo otherInfo(&other);
	ASSERT_EQ(B_OK, otherInfo.GetType(type));
	EXPECT_STREQ("image/png", type);

	ASSERT_EQ(B_OK, info.SetType("image/svg+xml"));
	// otherInfo was created before this change, so it has to read the attribute again instead of
	// keeping the first type.
	ASSERT_EQ(B_OK, otherInfo.GetType(type));
	EXPECT_STREQ("image/svg+xml", type);

	ASSERT_EQ(B_OK, info.SetType(B_FILE_MIME_TYPE));
	ASSERT_EQ(B_OK, otherInfo.GetType(type));
	EXPECT_STREQ("application/octet-stream", type);

	ASSERT_EQ(B_OK, info.SetType(nullptr));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, info.GetType(type));
	// Clearing a type that is already gone succeeds, whereas RemoveAttr reports B_ENTRY_NOT_FOUND
	// for a missing attribute.
	EXPECT_EQ(B_OK, info.SetType(nullptr));
}

TEST_F(NodeInfoTest, MalformedTypesAreRefusedBothWays)
{
	BNode node(fPath.c_str());
	BNodeInfo info(&node);
	// Each string breaks the "type/subtype" form in its own way: empty, no slash, nothing before
	// it, nothing after it, a space, a second slash.
	for (const char* bad : {"", "image", "/png", "image/", "image/p ng", "a/b/c"})
		EXPECT_EQ(B_BAD_VALUE, info.SetType(bad)) << bad;
	// The form is right here, so only the length of 302 characters can be the reason to refuse.
	EXPECT_EQ(B_BAD_VALUE, info.SetType(std::string(300, 'a').append("/b").c_str()));

	char type[B_MIME_TYPE_LENGTH];
	// These 406 bytes go in through setxattr because SetType would refuse them. GetType must
	// report them as bad data and not overrun the caller's buffer.
	std::string huge = "image/" + std::string(400, 'x');
	ASSERT_EQ(0, setxattr(fPath.c_str(), "user.mime_type", huge.data(), huge.size(), 0));
	EXPECT_EQ(B_BAD_DATA, info.GetType(type));
	ASSERT_EQ(0, setxattr(fPath.c_str(), "user.mime_type", "text", 4, 0));
	// A malformed stored value is B_BAD_DATA, while a malformed argument to SetType is
	// B_BAD_VALUE.
	EXPECT_EQ(B_BAD_DATA, info.GetType(type));
	// A writer that stored the terminating NUL.
	ASSERT_EQ(0, setxattr(fPath.c_str(), "user.mime_type", "image/gif", 10, 0));
	// The ten stored bytes are nine characters and the NUL, which must not count as part of the
	// type.
	ASSERT_EQ(B_OK, info.GetType(type));
	EXPECT_STREQ("image/gif", type);

	BNodeInfo unset;
	EXPECT_EQ(B_NO_INIT, unset.GetType(type));
	BNode missing((fTemp / "missing").c_str());
	// InitCheck passes on the node's own error.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BNodeInfo(&missing).InitCheck());
}

TEST_F(NodeInfoTest, AttributesReadWriteAtOffsetsAndRemove)
{
	BNode node(fPath.c_str());
	ASSERT_EQ(B_OK, node.InitCheck());
	char buffer[16] = {};
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.ReadAttr("note", B_STRING_TYPE, 0, buffer, 16));
	EXPECT_EQ(5, node.WriteAttr("note", B_STRING_TYPE, 0, "hello", 5));
	EXPECT_EQ(5, node.GetAttrSize("note"));
	// A write at an offset keeps what lies before it: "hel" plus "XYZ" makes six bytes, while the
	// return value counts only the three written.
	EXPECT_EQ(3, node.WriteAttr("note", B_STRING_TYPE, 3, "XYZ", 3));
	EXPECT_EQ(6, node.ReadAttr("note", B_STRING_TYPE, 0, buffer, 16));
	EXPECT_EQ("helXYZ", std::string(buffer, 6));
	EXPECT_EQ(2, node.ReadAttr("note", B_STRING_TYPE, 4, buffer, 2));
	EXPECT_EQ("YZ", std::string(buffer, 2));
	EXPECT_EQ(0, node.ReadAttr("note", B_STRING_TYPE, 50, buffer, 2));
	EXPECT_EQ(2, node.WriteAttr("note", B_STRING_TYPE, 0, "ab", 2)); // offset 0 replaces
	// Had the old tail been kept, the size would still be 6.
	EXPECT_EQ(2, node.GetAttrSize("note"));
	ASSERT_EQ(B_OK, node.RemoveAttr("note"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, node.RemoveAttr("note"));
	EXPECT_EQ(B_BAD_VALUE, node.WriteAttr("", B_STRING_TYPE, 0, "x", 1));
	EXPECT_EQ(B_BAD_VALUE, node.ReadAttr(nullptr, B_STRING_TYPE, 0, buffer, 1));

	// Folders carry attributes too, and a node opened through a link is
	// the target.
	BDirectory dir(fTemp.Path().c_str());
	EXPECT_EQ(1, dir.WriteAttr("note", B_STRING_TYPE, 0, "d", 1));
	fTemp.Link("link", "image");
	BNode viaLink((fTemp / "link").c_str());
	EXPECT_EQ(1, viaLink.WriteAttr("note", B_STRING_TYPE, 0, "l", 1));
	EXPECT_EQ(1, node.ReadAttr("note", B_STRING_TYPE, 0, buffer, 16));
	EXPECT_EQ('l', buffer[0]);
}

TEST_F(NodeInfoTest, WriteOnlyFileOpensAsANode)
{
	if (geteuid() == 0)
		GTEST_SKIP() << "root reads every file";
	// Mode 0200 lets the owner write but not read, so opening the node must not depend on read
	// access.
	ASSERT_EQ(0, chmod(fPath.c_str(), 0200));
	BNode node(fPath.c_str());
	ASSERT_EQ(B_OK, node.InitCheck());
	struct stat st;
	ASSERT_EQ(B_OK, node.GetStat(&st));
	EXPECT_EQ(4, st.st_size);
	BNodeInfo info(&node);
	EXPECT_EQ(B_OK, info.SetType("image/jpeg"));
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(B_PERMISSION_DENIED, info.GetType(type)); // reading needs read access
	ASSERT_EQ(0, chmod(fPath.c_str(), 0600));
	// The same node object now succeeds without being reopened, so the earlier refusal must not
	// stick to it.
	ASSERT_EQ(B_OK, info.GetType(type));
	EXPECT_STREQ("image/jpeg", type);
}

} // namespace
