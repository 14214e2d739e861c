// Recent documents on the shared list: what each signature added comes back
// newest first and filtered by type, other programs read the same file, and
// concurrent writers, missing and broken lists lose nothing.
#include "Roster.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "Entry.h"
#include "Message.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Path.h"
#include "RecentDocuments.h"
#include "RecentStore.h"
#include "TempFolder.h"

namespace {

constexpr const char* kViewer = "application/x-vnd.Vistel-RosterTest";
constexpr const char* kOther = "application/x-vnd.Vistel-Other";

std::string ReadWhole(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A private XDG_DATA_HOME holding the list, and a folder of documents.
class RosterTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fTemp.Path().empty());
		fRoot = fTemp.Path();
		fDocuments = fRoot + "/documents";
		std::filesystem::create_directories(fDocuments);
		// The list's folder does not exist yet: adding must make it.
		setenv("XDG_DATA_HOME", (fRoot + "/data").c_str(), 1);
		fList = fRoot + "/data/recently-used.xbel";
	}

	void TearDown() override { unsetenv("XDG_DATA_HOME"); }

	// Makes a document, optionally with a recorded MIME type.
	entry_ref Document(const std::string& name, const char* type = nullptr,
	                   const std::string& content = "content")
	{
		std::string path = fDocuments + "/" + name;
		std::ofstream(path, std::ios::binary) << content;
		if (type != nullptr) {
			BNode node(path.c_str());
			BNodeInfo info(&node);
			EXPECT_EQ(info.SetType(type), B_OK);
		}
		entry_ref ref;
		EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		return ref;
	}

	void Add(const entry_ref& ref, const char* signature)
	{
		ASSERT_EQ(be_roster->AddToRecentDocuments(&ref, signature), B_OK);
	}

	// Waits until the roster's thread has written and read the list.
	void Sync() { Recent::DefaultStore().Sync(fList); }

	// The leaf names of the refs a query returns, in order, once the
	// roster's thread has caught up with the file.
	std::vector<std::string> Recent(int32 maxCount, const char* type, const char* signature)
	{
		Sync();
		BMessage refs;
		EXPECT_EQ(be_roster->GetRecentDocuments(&refs, maxCount, type, signature), B_OK);
		return Names(refs);
	}

	static std::vector<std::string> Names(const BMessage& refs)
	{
		std::vector<std::string> names;
		entry_ref ref;
		for (int32 i = 0; refs.FindRef("refs", i, &ref) == B_OK; i++)
			names.push_back(ref.name);
		return names;
	}

	TestSupport::TempFolder fTemp{"roster"};
	std::string fRoot;
	std::string fDocuments;
	std::string fList;
};

using NameList = std::vector<std::string>;

} // namespace

// First, while the store's thread still holds back for a first frame that
// never comes: only the application's end can have written the list.
TEST_F(RosterTest, DeletingTheApplicationWritesWhatWasAdded)
{
	entry_ref ref = Document("last.png", "image/png");
	{
		BApplication application(kViewer);
		ASSERT_EQ(application.InitCheck(), B_OK);
		Add(ref, kViewer);
	}
	EXPECT_NE(ReadWhole(fList).find("last.png"), std::string::npos);
}

TEST_F(RosterTest, EachSignatureGetsWhatItAddedNewestFirst)
{
	entry_ref a = Document("a.png", "image/png");
	entry_ref b = Document("b.png", "image/png");
	entry_ref c = Document("c.png", "image/png");
	Add(a, kViewer);
	Add(b, kViewer);
	Add(c, kOther);
	Add(a, kOther);

	EXPECT_EQ(Recent(10, nullptr, kViewer), (NameList{"b.png", "a.png"}));
	EXPECT_EQ(Recent(10, nullptr, kOther), (NameList{"a.png", "c.png"}));
	EXPECT_EQ(Recent(10, nullptr, nullptr), (NameList{"a.png", "c.png", "b.png"}));
	EXPECT_EQ(Recent(1, nullptr, kViewer), (NameList{"b.png"}));
	EXPECT_EQ(Recent(0, nullptr, kViewer), NameList{});

	// Using a file again moves it to the front of that application's list only.
	Add(a, kViewer);
	EXPECT_EQ(Recent(10, nullptr, kViewer), (NameList{"a.png", "b.png"}));
	EXPECT_EQ(Recent(10, nullptr, kOther), (NameList{"a.png", "c.png"}));
}

TEST_F(RosterTest, FiltersByTypeAndSupertype)
{
	Add(Document("photo.png", "image/png"), kViewer);
	Add(Document("notes.txt", "text/plain"), kViewer);
	Add(Document("scan.jpg", "image/jpeg"), kViewer);
	// No recorded type: sniffed from the contents.
	Add(Document("untyped", nullptr, std::string("\x89PNG\r\n\x1a\n", 8)), kViewer);

	EXPECT_EQ(Recent(10, "image", kViewer), (NameList{"untyped", "scan.jpg", "photo.png"}));
	EXPECT_EQ(Recent(10, "image/png", kViewer), (NameList{"untyped", "photo.png"}));
	EXPECT_EQ(Recent(10, "text", kViewer), (NameList{"notes.txt"}));
	EXPECT_EQ(Recent(10, "imag", kViewer), NameList{});

	const char* types[] = {"text/plain", "image/jpeg"};
	BMessage refs;
	ASSERT_EQ(be_roster->GetRecentDocuments(&refs, 10, types, 2, kViewer), B_OK);
	EXPECT_EQ(Names(refs), (NameList{"scan.jpg", "notes.txt"}));
}

TEST_F(RosterTest, SkipsFilesThatHaveGone)
{
	Add(Document("kept.png", "image/png"), kViewer);
	Add(Document("gone.png", "image/png"), kViewer);
	std::filesystem::remove(fDocuments + "/gone.png");
	EXPECT_EQ(Recent(1, nullptr, kViewer), (NameList{"kept.png"}));

	entry_ref missing = Document("missing.png");
	std::filesystem::remove(fDocuments + "/missing.png");
	EXPECT_EQ(be_roster->AddToRecentDocuments(&missing, kViewer), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(be_roster->AddToRecentDocuments(nullptr, kViewer), B_BAD_VALUE);
}

TEST_F(RosterTest, OtherProgramsShareTheList)
{
	entry_ref mine = Document("mine.png", "image/png");
	Add(mine, kViewer);
	Sync();

	// What we wrote, as GLib (and so every GTK program) reads it.
	GBookmarkFile* file = g_bookmark_file_new();
	ASSERT_TRUE(g_bookmark_file_load_from_file(file, fList.c_str(), nullptr));
	gchar* uri = g_filename_to_uri((fDocuments + "/mine.png").c_str(), nullptr, nullptr);
	EXPECT_TRUE(g_bookmark_file_has_application(file, uri, kViewer, nullptr));
	gchar* type = g_bookmark_file_get_mime_type(file, uri, nullptr);
	EXPECT_STREQ(type, "image/png");
	g_free(type);

	// Another program's entry, written as GLib writes it, survives our
	// writes and shows in the list of all documents.
	std::string theirs = fDocuments + "/theirs.txt";
	std::ofstream(theirs) << "text";
	gchar* theirUri = g_filename_to_uri(theirs.c_str(), nullptr, nullptr);
	g_bookmark_file_add_application(file, theirUri, "gedit", "gedit %u");
	g_bookmark_file_set_mime_type(file, theirUri, "text/plain");
	ASSERT_TRUE(g_bookmark_file_to_file(file, fList.c_str(), nullptr));
	g_free(theirUri);
	g_free(uri);
	g_bookmark_file_free(file);

	Add(Document("later.png", "image/png"), kViewer);
	EXPECT_EQ(Recent(10, nullptr, "gedit"), (NameList{"theirs.txt"}));
	EXPECT_EQ(Recent(10, nullptr, kViewer), (NameList{"later.png", "mine.png"}));
}

TEST_F(RosterTest, MissingOrBrokenListsReadEmptyAndBrokenOnesAreKept)
{
	EXPECT_EQ(Recent(10, nullptr, nullptr), NameList{});

	std::filesystem::create_directories(fRoot + "/data");
	const std::string broken = "<?xml version=\"1.0\"?><xbel version=\"1.0\"><bookmark href=";
	std::ofstream(fList) << broken;
	EXPECT_EQ(Recent(10, nullptr, nullptr), NameList{});
	entry_ref ref = Document("new.png", "image/png");
	EXPECT_EQ(be_roster->AddToRecentDocuments(&ref, kViewer), B_OK);
	Sync();
	EXPECT_EQ(ReadWhole(fList), broken);
	Recent::Use use{fDocuments + "/new.png", "image/png", kViewer, "vistel %u"};
	EXPECT_EQ(Recent::Add(fList, use, 10), B_BAD_DATA);
	EXPECT_EQ(ReadWhole(fList), broken);
}

TEST_F(RosterTest, WithoutASignatureTheApplicationsOwnIsUsed)
{
	entry_ref ref = Document("own.png", "image/png");
	EXPECT_EQ(be_roster->AddToRecentDocuments(&ref), B_BAD_VALUE) << "no application, no signature";
	{
		BApplication application("application/x-vnd.Vistel-RosterApp");
		ASSERT_EQ(application.InitCheck(), B_OK);
		EXPECT_EQ(be_roster->AddToRecentDocuments(&ref), B_OK);
	}
	EXPECT_EQ(Recent(10, nullptr, "application/x-vnd.Vistel-RosterApp"), (NameList{"own.png"}));
}

TEST_F(RosterTest, ConcurrentWritersLoseNothingAndTheListAlwaysParses)
{
	constexpr int kPerWriter = 40;
	std::vector<entry_ref> refs[2];
	for (int writer = 0; writer < 2; writer++) {
		for (int i = 0; i < kPerWriter; i++)
			refs[writer].push_back(Document(
			        std::to_string(writer) + "-" + std::to_string(i) + ".png", "image/png"));
	}
	const char* signatures[2] = {kViewer, kOther};
	pid_t children[2];
	for (int writer = 0; writer < 2; writer++) {
		children[writer] = fork();
		ASSERT_GE(children[writer], 0);
		if (children[writer] == 0) {
			// The file's own writer, as the roster's thread calls it: a
			// forked child has no copy of that thread.
			for (const entry_ref& ref : refs[writer]) {
				Recent::Use use{BPath(&ref).Path(), "image/png", signatures[writer], "v %u"};
				if (Recent::Add(fList, use, 500) != B_OK)
					_exit(1);
			}
			_exit(0);
		}
	}
	// Read while they write: every list seen is whole.
	int running = 2;
	int loads = 0;
	int statuses[2] = {0, 0};
	while (running > 0) {
		if (std::filesystem::exists(fList)) {
			GBookmarkFile* file = g_bookmark_file_new();
			GError* error = nullptr;
			EXPECT_TRUE(g_bookmark_file_load_from_file(file, fList.c_str(), &error))
			        << (error != nullptr ? error->message : "");
			if (error != nullptr)
				g_error_free(error);
			g_bookmark_file_free(file);
			loads++;
		}
		for (int writer = 0; writer < 2; writer++) {
			if (children[writer] > 0 && waitpid(children[writer], &statuses[writer], WNOHANG) > 0) {
				children[writer] = 0;
				running--;
			}
		}
	}
	for (int status : statuses) {
		ASSERT_TRUE(WIFEXITED(status));
		EXPECT_EQ(WEXITSTATUS(status), 0);
	}
	EXPECT_GT(loads, 0);
	EXPECT_EQ(Recent(1000, nullptr, kViewer).size(), static_cast<size_t>(kPerWriter));
	EXPECT_EQ(Recent(1000, nullptr, kOther).size(), static_cast<size_t>(kPerWriter));
	EXPECT_EQ(Recent(1, nullptr, kViewer),
	          (NameList{"0-" + std::to_string(kPerWriter - 1) + ".png"}));
}

TEST_F(RosterTest, WindowsOfOneProgramAddingAtOnceLoseNothing)
{
	constexpr int kPerWindow = 25;
	std::vector<entry_ref> refs[2];
	for (int window = 0; window < 2; window++) {
		for (int i = 0; i < kPerWindow; i++)
			refs[window].push_back(
			        Document("w" + std::to_string(window) + "-" + std::to_string(i), "image/png"));
	}
	std::vector<std::thread> windows;
	for (int window = 0; window < 2; window++) {
		windows.emplace_back([&refs, window] {
			for (const entry_ref& ref : refs[window])
				EXPECT_EQ(be_roster->AddToRecentDocuments(&ref, kViewer), B_OK);
		});
	}
	for (std::thread& window : windows)
		window.join();
	EXPECT_EQ(Recent(1000, nullptr, kViewer).size(), static_cast<size_t>(2 * kPerWindow));
}
