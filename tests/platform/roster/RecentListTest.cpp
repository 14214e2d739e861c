// The recent-documents list on disk and the roster's store: no pipe or
// oversized file in the list's place is read or replaced, each program's
// cap counts only its own entries, other programs' entries keep their
// bytes, and the store answers at once and tells when the file changed.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RecentDocuments.h"
#include "RecentSplice.h"
#include "RecentStore.h"
#include "TempFolder.h"

namespace {

// Most tests here run the list functions on a scratch file in a temporary folder, then judge the
// result twice: through Recent::Read and as raw bytes. With a Recent::Store, an Add is only queued
// for the store's thread, so Sync has to come before the file is inspected. The two tests at the
// end touch no file: they hand strings to ScanLayout and check the offsets it gives, then pass
// those through RemovalOf to ApplyEdits.
constexpr const char* kViewer = "application/x-vnd.Vistel-RecentTest";
constexpr const char* kOther = "gedit";

// Reads in binary so that byte comparisons are exact. A file that cannot be opened gives an empty
// string, not a failure.
std::string ReadWhole(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// caller goes on.
void WriteWhole(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

using Paths = std::vector<std::string>;

class RecentListTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// With an empty root the list's path would become /recently-used.xbel, outside any scratch
		// folder.
		ASSERT_FALSE(fTemp.Path().empty());
		fRoot = fTemp.Path();
		fList = fRoot + "/recently-used.xbel";
	}

	// The document itself is never created, and the type is image/png even for a .txt name: the
	// list functions are tested on entries alone.
	Recent::Use Use(const std::string& name, const char* application = kViewer)
	{
		return {fRoot + "/" + name, "image/png", application, "vistel %u"};
	}

	// A list written by GLib, as other programs write it: count entries of
	// another program, with a comment and a blank line of the user's.
	std::string OtherProgramsList(int count)
	{
		GBookmarkFile* file = g_bookmark_file_new();
		for (int i = 0; i < count; i++) {
			gchar* uri = g_filename_to_uri((fRoot + "/other-" + std::to_string(i) + ".txt").c_str(),
			                               nullptr, nullptr);
			// GLib creates the entry for a URI it does not hold yet, so no separate call is needed
			// to add it.
			g_bookmark_file_add_application(file, uri, kOther, "gedit %u");
			g_bookmark_file_set_mime_type(file, uri, "text/plain");
			g_free(uri);
		}
		gsize length = 0;
		gchar* data = g_bookmark_file_to_data(file, &length, nullptr);
		std::string text(data, length);
		g_free(data);
		g_bookmark_file_free(file);
		// Needs a count of at least 1: without a first entry, find gives npos and insert throws.
		text.insert(text.find("  <bookmark"), "  <!-- kept by hand -->\n\n");
		return text;
	}

	// Reads the file directly, not through a store, so it shows what has really been written.
	Paths Of(const char* application)
	{
		Recent::Query query;
		query.application = application;
		return Recent::Read(fList, query);
	}

	TestSupport::TempFolder fTemp{"recent"};
	std::string fRoot;
	std::string fList;
};

} // namespace

TEST_F(RecentListTest, APipeOrAnOversizedFileInThePlaceOfTheListIsNeitherReadNorReplaced)
{
	// Opening a pipe for reading blocks until a writer comes, so code that simply opened the list
	// would hang here.
	ASSERT_EQ(mkfifo(fList.c_str(), 0600), 0);
	Recent::Snapshot snapshot;
	EXPECT_EQ(Recent::Load(fList, &snapshot), B_BAD_DATA);
	EXPECT_EQ(Recent::Add(fList, Use("a.png"), 500), B_BAD_DATA);
	struct stat info;
	ASSERT_EQ(lstat(fList.c_str(), &info), 0);
	EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";

	// The roster's store neither: it answers, and its thread gets through.
	Recent::Store store(nullptr, nullptr);
	store.Add(fList, Use("a.png"), 500);
	// Returning at all is part of the test: a thread stuck on the pipe would never let Sync
	// finish.
	store.Sync(fList);
	// The use that could not be written is no longer shown once the thread has tried it.
	EXPECT_EQ(store.Find(fList, {}), Paths{});
	ASSERT_EQ(lstat(fList.c_str(), &info), 0);
	EXPECT_TRUE(S_ISFIFO(info.st_mode));

	std::filesystem::remove(fList);
	std::filesystem::create_directory(fList);
	EXPECT_EQ(Recent::Add(fList, Use("a.png"), 500), B_BAD_DATA) << "a folder";

	std::filesystem::remove(fList);
	std::ofstream(fList).close();
	// Only the size matters, so the file is stretched to one byte past the limit instead of being
	// filled.
	std::filesystem::resize_file(fList, Recent::kMaxListBytes + 1);
	EXPECT_EQ(Recent::Load(fList, &snapshot), B_BAD_DATA);
	EXPECT_EQ(Recent::Add(fList, Use("a.png"), 500), B_BAD_DATA);
	EXPECT_EQ(std::filesystem::file_size(fList), Recent::kMaxListBytes + 1);
}

TEST_F(RecentListTest, AnotherProgramsEntriesSurviveTheCapByteForByte)
{
	// 600 is above the cap of 500 on purpose: a cap that counted everybody's entries would drop
	// 101 of the 601.
	const std::string original = OtherProgramsList(600);
	WriteWhole(fList, original);
	// Set explicitly so that the umask has no say. A rewrite that left the list with a new file's
	// private mode would show below.
	ASSERT_EQ(chmod(fList.c_str(), 0644), 0);
	ASSERT_EQ(Recent::Add(fList, Use("mine.png"), 500), B_OK);
	struct stat info;
	ASSERT_EQ(stat(fList.c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0644u) << "the list keeps its access";

	EXPECT_EQ(Of(kOther).size(), 600u);
	EXPECT_EQ(Of(kViewer), (Paths{fRoot + "/mine.png"}));
	// Our entry is the only change: before the root's end tag.
	std::string now = ReadWhole(fList);
	size_t close = original.rfind("</xbel>");
	// Must hold before the sizes are subtracted below, as the unsigned difference would wrap.
	ASSERT_GT(now.size(), original.size());
	EXPECT_EQ(now.substr(0, close), original.substr(0, close));
	// With 1000 bytes before, the end tag at 990 and 1200 bytes now, bytes 0 to 989 and the last
	// 10 must match, which leaves 200 inserted bytes from 990 on.
	EXPECT_EQ(now.substr(now.size() - (original.size() - close)), original.substr(close));
	std::string inserted = now.substr(close, now.size() - original.size());
	EXPECT_NE(inserted.find("mine.png"), std::string::npos) << inserted;
}

TEST_F(RecentListTest, OwnEntriesBeyondTheCapGoOldestFirstKeepingOtherProgramsRecords)
{
	WriteWhole(fList, OtherProgramsList(2));
	// other-0.txt is ours too; then three more of ours, with a cap of 2.
	ASSERT_EQ(Recent::Add(fList, Use("other-0.txt"), 2), B_OK);
	ASSERT_EQ(Recent::Add(fList, Use("a.png"), 2), B_OK);
	const std::string before = ReadWhole(fList);
	// This makes four entries of ours against a cap of 2, so the oldest two, other-0.txt and
	// a.png, must give way. Within one call the later use counts as the newer, hence c.png before
	// b.png.
	ASSERT_EQ(Recent::Add(fList, {Use("b.png"), Use("c.png")}, 2), B_OK);

	EXPECT_EQ(Of(kViewer), (Paths{fRoot + "/c.png", fRoot + "/b.png"}));
	// other-0.txt lost only our record, a.png went with our last record.
	Paths others = Of(kOther);
	// Only membership matters for the other program's entries, so their order is taken out of the
	// comparison.
	std::sort(others.begin(), others.end());
	EXPECT_EQ(others, (Paths{fRoot + "/other-0.txt", fRoot + "/other-1.txt"}));
	// All programs together: other-0.txt, other-1.txt, b.png and c.png.
	EXPECT_EQ(Recent::Read(fList, {}).size(), 4u);
	// other-1.txt was not touched at all.
	Recent::Layout layout;
	std::string now = ReadWhole(fList);
	ASSERT_TRUE(Recent::ScanLayout(before, &layout));
	for (const Recent::Element& element : layout.bookmarks) {
		if (element.href.find("other-1.txt") == std::string::npos)
			continue;
		// The bytes are searched for anywhere in the new text, since edits before them may have
		// shifted the offsets.
		EXPECT_NE(now.find(before.substr(element.begin, element.end - element.begin)),
		          std::string::npos);
	}
}

TEST_F(RecentListTest, UsingAnEntryAgainRewritesThatEntryOnly)
{
	WriteWhole(fList, OtherProgramsList(3));
	// The first use adds our record to the entry; the second, which is the one compared, updates a
	// record that already exists.
	ASSERT_EQ(Recent::Add(fList, Use("other-1.txt"), 500), B_OK);
	const std::string before = ReadWhole(fList);
	ASSERT_EQ(Recent::Add(fList, Use("other-1.txt"), 500), B_OK);
	const std::string after = ReadWhole(fList);

	Recent::Layout was;
	Recent::Layout is;
	ASSERT_TRUE(Recent::ScanLayout(before, &was));
	ASSERT_TRUE(Recent::ScanLayout(after, &is));
	ASSERT_EQ(is.bookmarks.size(), 3u);
	// Index 1 is the middle one of three, so it is other-1.txt whichever way round GLib wrote
	// them.
	const Recent::Element& changed = was.bookmarks[1];
	EXPECT_EQ(after.substr(0, changed.begin), before.substr(0, changed.begin));
	EXPECT_EQ(after.substr(is.bookmarks[1].end), before.substr(changed.end));
	// The entry has to differ, or a call that wrote nothing would pass the two checks above.
	EXPECT_NE(after.substr(is.bookmarks[1].begin, is.bookmarks[1].end - is.bookmarks[1].begin),
	          before.substr(changed.begin, changed.end - changed.begin));
	EXPECT_EQ(Of(kViewer), (Paths{fRoot + "/other-1.txt"}));
}

TEST_F(RecentListTest, TheStoreAnswersAtOnceAndTellsWhenTheFileChanged)
{
	// Declared before the store, whose callback holds a reference to it, so it outlives the store.
	// Atomic because the store's thread may count while the test reads.
	std::atomic<int> changes = 0;
	Recent::Store store([](const std::string&) { return std::string("image/png"); },
	                    [&changes] { changes++; });
	Recent::Query mine;
	mine.application = kViewer;
	// Queued uses show before the thread has written them.
	store.Add(fList, Use("a.png"), 500);
	store.Add(fList, Use("b.png"), 500);
	EXPECT_EQ(store.Find(fList, mine), (Paths{fRoot + "/b.png", fRoot + "/a.png"}));
	store.Sync(fList);
	EXPECT_EQ(store.Find(fList, mine), (Paths{fRoot + "/b.png", fRoot + "/a.png"}));
	EXPECT_EQ(Of(kViewer), (Paths{fRoot + "/b.png", fRoot + "/a.png"})) << "written";
	// At least one, not exactly two: the thread may write both queued uses in one go.
	int afterOwnWrite = changes;
	EXPECT_GE(afterOwnWrite, 1);

	// Nothing changed: looking again tells nobody.
	store.Sync(fList);
	EXPECT_EQ(changes, afterOwnWrite);

	// Another program replaces the list: the next look reads it and tells.
	ASSERT_EQ(Recent::Add(fList, Use("c.png"), 500), B_OK);
	// The answer is ignored because it may still be the old list; the call is there to make the
	// store look at the file.
	store.Find(fList, mine);
	store.Sync(fList);
	EXPECT_EQ(changes, afterOwnWrite + 1);
	EXPECT_EQ(store.Find(fList, mine).front(), fRoot + "/c.png");
}

TEST(RecentSpliceTest, FindsEachBookmarkAsAnXmlParserDoes)
{
	struct Case
	{
		const char* text;
		std::vector<std::string> hrefs; // empty with ok false: not followed
		bool ok;
	};
	// The refused texts are a nested bookmark, a document type with its own entity, a missing end
	// tag and a bookmark without href. Each must fail as a whole instead of giving a partial
	// layout.
	const Case cases[] = {
	        {"<xbel><bookmark href=\"file:///a\"></bookmark><bookmark href='file:///b'/></xbel>",
	         {"file:///a", "file:///b"},
	         true},
	        // Markup inside comments, CDATA and quoted values is no markup.
	        {"<?xml version=\"1.0\"?><!-- <bookmark href=\"x\"/> --><xbel>"
	         "<bookmark title=\"a > b\" href=\"file:///a&amp;b&#x41;&#66;\">"
	         "<![CDATA[</bookmark>]]></bookmark ></xbel>",
	         {"file:///a&bAB"},
	         true},
	        // Longer names that start the same are other elements.
	        {"<xbel><bookmark href=\"file:///a\"><info><bookmark:applications/>"
	         "</info></bookmark></xbel>",
	         {"file:///a"},
	         true},
	        {"<xbel><bookmark href=\"file:///a\"><bookmark href=\"b\"/></bookmark></xbel>",
	         {},
	         false},
	        {"<!DOCTYPE xbel [<!ENTITY e \"x\">]><xbel></xbel>", {}, false},
	        {"<xbel><bookmark href=\"file:///a\">", {}, false},
	        {"<xbel><bookmark></bookmark></xbel>", {}, false},
	};
	for (const Case& test : cases) {
		Recent::Layout layout;
		ASSERT_EQ(Recent::ScanLayout(test.text, &layout), test.ok) << test.text;
		if (!test.ok)
			continue;
		std::vector<std::string> hrefs;
		for (const Recent::Element& element : layout.bookmarks)
			hrefs.push_back(element.href);
		// Hrefs come back decoded: a&amp;b&#x41;&#66; in the text is compared as a&bAB.
		EXPECT_EQ(hrefs, test.hrefs) << test.text;
		std::string_view text(test.text);
		EXPECT_EQ(text.substr(layout.rootClose, 7), "</xbel>");
		for (const Recent::Element& element : layout.bookmarks) {
			EXPECT_EQ(text.substr(element.begin, 9), "<bookmark");
			// An element is a half-open range: begin is at its opening bracket and end is one past
			// its closing one.
			EXPECT_EQ(text[element.end - 1], '>');
		}
	}
}

TEST(RecentSpliceTest, RemovingAnElementTakesItsLineWhenItHasOneOfItsOwn)
{
	const std::string text = "<xbel>\n  <bookmark href=\"a\"/>\n  <bookmark href=\"b\"/>"
	                         "<bookmark href=\"c\"/>\n</xbel>";
	Recent::Layout layout;
	ASSERT_TRUE(Recent::ScanLayout(text, &layout));
	ASSERT_EQ(layout.bookmarks.size(), 3u);
	// The first bookmark is alone on its line, so its indentation and line break go with it.
	EXPECT_EQ(Recent::ApplyEdits(text, {Recent::RemovalOf(text, layout.bookmarks[0])}),
	          "<xbel>\n  <bookmark href=\"b\"/><bookmark href=\"c\"/>\n</xbel>");
	// These two share a line, so only their own bytes go and the indentation stays behind. Both
	// removals are offsets into the same unedited text, so applying one must not shift the other.
	EXPECT_EQ(Recent::ApplyEdits(text, {Recent::RemovalOf(text, layout.bookmarks[1]),
	                                    Recent::RemovalOf(text, layout.bookmarks[2])}),
	          "<xbel>\n  <bookmark href=\"a\"/>\n  \n</xbel>");
}
