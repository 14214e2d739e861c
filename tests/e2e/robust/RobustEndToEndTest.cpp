// The viewer on a private X server under openbox, where what surrounds the
// image paths is hostile: a pipe or a huge list of other programs in place
// of the shared recent-documents list, a file handed over while the
// load-failure alert is up, keys a dead test tool left held on the server
// by the instance before, and libraries it opens on first use broken.
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PrivateFolders.h"
#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 15000;
// A 58 MB list is read and written back before the program ends.
constexpr int kExitMilliseconds = 120000;

template <typename Condition>
bool WaitFor(Condition condition, int milliseconds = kWaitMilliseconds)
{
	return XTest::WaitFor(condition, milliseconds);
}

std::string ReadWhole(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs with its own private folders, so that single launch, settings and
// the recent list are this test's own.
class RobustEndToEndTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_TRUE(XTest::Installed({"Xvfb", "openbox", "xdotool"}));
		ASSERT_FALSE(fRoot.empty());
		fList = (fRoot / "data" / "recently-used.xbel").string();
		ASSERT_TRUE(fServer.Start());
		ASSERT_TRUE(fServer.StartWindowManager());
		fScreen = std::make_unique<XTest::Screen>();
		ASSERT_TRUE(fScreen->Connected());
	}

	void TearDown() override
	{
		XTest::Stop(fViewer);
		fScreen.reset();
	}

	// The exit status of the viewer, -1 when it did not end in time.
	int WaitForExit(pid_t& pid, int milliseconds = kWaitMilliseconds)
	{
		return XTest::WaitForExit(pid, milliseconds);
	}

	xcb_window_t WaitForWindow(const std::string& title)
	{
		xcb_window_t window = 0;
		WaitFor([&] { return (window = fScreen->Find(title, true)) != 0; });
		return window;
	}

	// Real key presses into the window that has the focus.
	static void Type(const std::string& keys) { XTest::Run({"xdotool", "key", keys}); }

	TestSupport::PrivateFolders fFolders{"robust"};
	const std::filesystem::path& fRoot = fFolders.Root();
	std::string fList;
	XTest::Xvfb fServer;
	std::unique_ptr<XTest::Screen> fScreen;
	pid_t fViewer = -1;
};

const std::string kImage = VISTEL_TESTDATA_DIR "/exif-orientation/generated/orient-none.jpg";

// A list of another program's entries, laid out as GLib writes it.
std::string OtherProgramsList(int count)
{
	std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
	                   "<xbel version=\"1.0\"\n"
	                   "      xmlns:bookmark=\"http://www.freedesktop.org/standards/"
	                   "desktop-bookmarks\"\n"
	                   "      xmlns:mime=\"http://www.freedesktop.org/standards/"
	                   "shared-mime-info\"\n>\n";
	for (int i = 0; i < count; i++) {
		std::string stamp = "2024-03-0" + std::to_string(1 + i % 9) + "T10:00:00.123456Z";
		text += "  <bookmark href=\"file:///home/someone/notes/note-" + std::to_string(i) +
		        ".txt\" added=\"" + stamp + "\" modified=\"" + stamp + "\" visited=\"" + stamp +
		        "\">\n    <info>\n      <metadata owner=\"http://freedesktop.org\">\n"
		        "        <mime:mime-type type=\"text/plain\"/>\n"
		        "        <bookmark:applications>\n"
		        "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
		        "modified=\"" +
		        stamp + "\" count=\"" + std::to_string(1 + i % 5) +
		        "\"/>\n        </bookmark:applications>\n      </metadata>\n    </info>\n"
		        "  </bookmark>\n";
	}
	return text + "</xbel>";
}

// How many entries of the list an application has, as GLib reads it.
int EntriesOf(const std::string& list, const char* application)
{
	GBookmarkFile* file = g_bookmark_file_new();
	int found = -1;
	if (g_bookmark_file_load_from_file(file, list.c_str(), nullptr)) {
		found = 0;
		gsize count = 0;
		gchar** uris = g_bookmark_file_get_uris(file, &count);
		for (gsize i = 0; i < count; i++)
			found += g_bookmark_file_has_application(file, uris[i], application, nullptr);
		g_strfreev(uris);
	}
	g_bookmark_file_free(file);
	return found;
}

} // namespace

// A pipe where the list belongs must not hold the program at its open: the
// window appears, Ctrl+Q ends it, and the pipe is left as it was.
TEST_F(RobustEndToEndTest, APipeInPlaceOfTheRecentListHoldsNothingUp)
{
	ASSERT_EQ(mkfifo(fList.c_str(), 0600), 0);
	fViewer = XTest::Spawn({VISTEL_PATH, kImage});
	xcb_window_t window = WaitForWindow(kImage);
	ASSERT_NE(window, 0u) << "no window while the list is a pipe";
	Type("ctrl+q");
	EXPECT_EQ(WaitForExit(fViewer, kExitMilliseconds), 0);
	struct stat info;
	ASSERT_EQ(lstat(fList.c_str(), &info), 0);
	EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// Another program's entries, few or very many, neither hold up the window
// nor count against the viewer's cap: each one survives byte for byte, and
// the viewer's own entry is added.
TEST_F(RobustEndToEndTest, AnotherProgramsEntriesSurviveAnOpenByteForByte)
{
	for (int count : {600, 100000}) {
		SCOPED_TRACE(std::to_string(count) + " entries of another program");
		const std::string original = OtherProgramsList(count);
		{
			std::ofstream(fList, std::ios::binary) << original;
		}
		fViewer = XTest::Spawn({VISTEL_PATH, kImage});
		ASSERT_NE(WaitForWindow(kImage), 0u);
		Type("ctrl+q");
		ASSERT_EQ(WaitForExit(fViewer, kExitMilliseconds), 0);

		EXPECT_EQ(EntriesOf(fList, "gedit"), count);
		EXPECT_EQ(EntriesOf(fList, "application/x-vnd.Qel-Vistel"), 1);
		// Ours is the one change: before the root's end tag.
		std::string now = ReadWhole(fList);
		size_t close = original.rfind("</xbel>");
		ASSERT_GT(now.size(), original.size());
		EXPECT_TRUE(now.compare(0, close, original, 0, close) == 0);
		EXPECT_EQ(now.substr(now.size() - (original.size() - close)), original.substr(close));
	}
}

// A file handed over by a second launch while the first instance shows its
// load-failure alert opens once the alert is answered.
TEST_F(RobustEndToEndTest, AFileHandedOverDuringTheAlertOpensOnceItIsAnswered)
{
	std::string broken = (fRoot / "broken.png").string();
	std::ofstream(broken) << "not an image";
	fViewer = XTest::Spawn({VISTEL_PATH, broken});
	xcb_window_t alert = WaitForWindow("Vistel");
	ASSERT_NE(alert, 0u) << "no load-failure alert";

	pid_t second = XTest::Spawn({VISTEL_PATH, kImage});
	EXPECT_EQ(WaitForExit(second), 0) << "the second launch hands over and ends";
	EXPECT_EQ(waitpid(fViewer, nullptr, WNOHANG), 0);

	XTest::Run({"xdotool", "windowactivate", "--sync", std::to_string(alert)});
	Type("Return");
	xcb_window_t window = WaitForWindow(kImage);
	EXPECT_NE(window, 0u) << "the handed-over file did not open";
	XTest::Run({"xdotool", "windowactivate", "--sync", std::to_string(window)});
	Type("ctrl+q");
	EXPECT_EQ(WaitForExit(fViewer), 0);
}

// Quitting with key events sent to the window kills xdotool on the error
// its late key releases raise, with Control and Q still held on the server.
// The next instance, started without files, gets their autorepeats as soon
// as its Open panel has the focus: they are no Command+Q of its own, and
// the panel goes on taking what is typed into it.
TEST_F(RobustEndToEndTest, KeysLeftHeldByAnEarlierQuitDoNotQuitTheNextStart)
{
	fViewer = XTest::Spawn({VISTEL_PATH, kImage});
	xcb_window_t window = WaitForWindow(kImage);
	ASSERT_NE(window, 0u);
	std::string id = std::to_string(window);
	XTest::Run({"xdotool", "windowactivate", "--sync", id});
	XTest::Run({"xdotool", "key", "--window", id, "ctrl+q"});
	ASSERT_EQ(WaitForExit(fViewer), 0);
	// Held for sure, whichever way this xdotool sent the keys.
	XTest::Run({"xdotool", "keydown", "ctrl+q"});

	fViewer = XTest::Spawn({VISTEL_PATH});
	xcb_window_t panel = WaitForWindow("Open");
	ASSERT_NE(panel, 0u) << "no Open panel";
	XTest::Run({"xdotool", "windowactivate", "--sync", std::to_string(panel)});
	// The server repeats the held Q every few hundredths of a second: a
	// program that took them for Command+Q would be gone well within this.
	if (WaitFor([&] { return waitpid(fViewer, nullptr, WNOHANG) == fViewer; }, 1500)) {
		fViewer = -1;
		XTest::Run({"xdotool", "keyup", "ctrl+q"});
		FAIL() << "the held keys quit the new instance";
	}

	XTest::Run({"xdotool", "keyup", "ctrl+q"});
	XTest::Run({"xdotool", "type", "--delay", "20", kImage});
	Type("Return");
	EXPECT_NE(WaitForWindow(kImage), 0u) << "the panel took no typed path";
	Type("ctrl+q");
	EXPECT_EQ(WaitForExit(fViewer), 0);
}

// fontconfig and GLib, which open on first use, broken (an empty file found
// first in each one's place): the image still shows, the menus go without
// text, the recent list is left unwritten, and Ctrl+Q still quits.
TEST_F(RobustEndToEndTest, BrokenLibrariesOpenedOnFirstUseLeaveTheImageShown)
{
	std::filesystem::path broken = fRoot / "broken-libraries";
	std::filesystem::create_directories(broken);
	for (const char* library : {"libfontconfig.so.1", "libglib-2.0.so.0"})
		std::ofstream(broken / library).flush();
	fViewer = XTest::Spawn({"env", "LD_LIBRARY_PATH=" + broken.string(), VISTEL_PATH, kImage});
	xcb_window_t window = WaitForWindow(kImage);
	ASSERT_NE(window, 0u) << "no window with the libraries broken";
	// Time for the recent store, which starts once the window shows.
	EXPECT_FALSE(WaitFor([&] { return waitpid(fViewer, nullptr, WNOHANG) == fViewer; }, 1500))
	        << "the viewer ended";
	std::string id = std::to_string(window);
	XTest::Run({"xdotool", "windowactivate", "--sync", id});
	XTest::Run({"xdotool", "key", "--window", id, "ctrl+q"});
	EXPECT_EQ(WaitForExit(fViewer), 0);
	EXPECT_FALSE(std::filesystem::exists(fList));
}
