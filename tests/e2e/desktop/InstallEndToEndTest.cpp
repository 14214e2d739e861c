// The program installed: into a temporary prefix, where it runs and finds
// its add-ons beside itself; its desktop entry and AppStream file valid;
// registered as the image/png handler in a private desktop configuration,
// opened through GIO; and packaged as a .deb whose contents and
// shlibdeps-made dependencies are checked.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DesktopSupport.h"

using DesktopTest::Desktop;
using DesktopTest::WaitFor;
namespace fs = std::filesystem;

namespace {

constexpr const char* kImage = VISTEL_TESTDATA_DIR "/pngsuite/basn2c08.png";

// A shell command's exit status and everything it printed.
struct Output
{
	// The -1 stays when the pipe cannot be opened and also stands for an end by signal. A real
	// exit status lies in 0 to 255, so it cannot be mistaken for one.
	int status = -1;
	std::string text;
};

// The command goes through the shell, so paths in it need Quoted(). Errors and normal output land
// in the same text, in the order they were written to the pipe.
Output Capture(const std::string& command)
{
	Output output;
	FILE* pipe = popen((command + " 2>&1").c_str(), "r");
	if (pipe == nullptr)
		return output;
	char chunk[4096];
	// Reads until the end of the stream before pclose(), so that a command with much output is not
	// stuck on a full pipe.
	for (size_t got; (got = fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
		output.text.append(chunk, got);
	int status = pclose(pipe);
	// pclose() gives a wait status, not an exit code: a command that exits with 1 gives 256 here,
	// which WEXITSTATUS turns into 1.
	output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return output;
}

// Single quotes keep spaces and shell characters in the path literal. The path must not hold a
// single quote itself, as that would end the quoting.
std::string Quoted(const fs::path& path)
{
	return "'" + path.string() + "'";
}

class InstallEndToEndTest : public ::testing::Test
{
protected:
	// Each test gets a fixture of its own and so a fresh installation. A missing tool skips the
	// test before anything is installed.
	void SetUp() override
	{
		for (const char* tool : {"desktop-file-validate", "appstreamcli", "xdg-mime", "gio",
		                         "update-desktop-database", "dpkg-deb", "dpkg-shlibdeps"}) {
			if (!XTest::OnPath(tool))
				GTEST_SKIP() << tool << " is missing";
		}
		fPrefix = fFolders.Root() / "prefix";
		Output installed = Capture(std::string(VISTEL_CMAKE) +
		                           " --install " VISTEL_BINARY_DIR " --prefix " + Quoted(fPrefix));
		ASSERT_EQ(installed.status, 0) << installed.text;
	}

	void TearDown() override
	{
		for (pid_t& pid : fViewers)
			XTest::Stop(pid);
	}

	TestSupport::PrivateFolders fFolders;
	fs::path fPrefix;
	std::vector<pid_t> fViewers;
};

} // namespace

TEST_F(InstallEndToEndTest, InstallsIntoAPrefixWithValidDesktopFiles)
{
	std::vector<std::string> files = {
	        "bin/vistel",
	        "lib/vistel/translators/png.so",
	        "lib/vistel/translators/jpeg.so",
	        "lib/vistel/translator-support/pixbuf_codec.so",
	        "share/applications/vistel.desktop",
	        "share/metainfo/org.vistel.Vistel.metainfo.xml",
	        "share/icons/hicolor/scalable/apps/vistel.svg",
	};
	for (int size : {16, 24, 32, 48, 64, 128, 256}) {
		std::string edge = std::to_string(size);
		files.push_back("share/icons/hicolor/" + edge + "x" + edge + "/apps/vistel.png");
	}
	// EXPECT rather than ASSERT, so one run names each missing file.
	for (const std::string& file : files)
		EXPECT_TRUE(fs::is_regular_file(fPrefix / file)) << file;

	Output entry = Capture("desktop-file-validate " +
	                       Quoted(fPrefix / "share/applications/vistel.desktop"));
	EXPECT_EQ(entry.status, 0);
	EXPECT_EQ(entry.text, "") << "hints and warnings count too";
	// Without the network the result depends on the file alone, not on whether its links can be
	// reached.
	Output metainfo = Capture("appstreamcli validate --no-net " +
	                          Quoted(fPrefix / "share/metainfo/org.vistel.Vistel.metainfo.xml"));
	EXPECT_EQ(metainfo.status, 0) << metainfo.text;
	for (const char* level : {"E: ", "W: ", "I: "})
		EXPECT_EQ(metainfo.text.find(level), std::string::npos) << metainfo.text;
}

TEST_F(InstallEndToEndTest, RunsFromThePrefixAndOpensAsTheDesktopsImageViewer)
{
	// Checked here and not in SetUp(), as the other two tests need no X server.
	if (!XTest::Xvfb::Available())
		GTEST_SKIP() << "Xvfb is missing";
	XTest::Xvfb server;
	ASSERT_TRUE(server.Start());
	// Without a name, Connect() uses this process's DISPLAY, so the server has to be started
	// first.
	std::unique_ptr<Desktop> desktop = Desktop::Connect();
	ASSERT_TRUE(desktop->Connected());
	fs::path image = fFolders.Root() / "shown.png";
	fs::copy_file(kImage, image);

	// Run from the prefix: it reads the PNG with the add-on beside it.
	pid_t direct = XTest::Spawn({(fPrefix / "bin/vistel").string(), image.string()});
	fViewers.push_back(direct);
	ASSERT_TRUE(WaitFor([&] { return desktop->Find(image.string(), true) != 0; }))
	        << "the installed program opens a PNG";
	XTest::Stop(fViewers.back());
	// The same path is looked for again after gio open. The old window must be gone by then, or it
	// would pass for the new one.
	ASSERT_TRUE(WaitFor([&] { return desktop->Find(image.string(), true) == 0; }));

	// Registered in this test's own desktop configuration only.
	std::string path = (fPrefix / "bin").string() + ":" + std::getenv("PATH");
	// The programs run below inherit this environment. The prefix comes first, so that a plain
	// "vistel" means the installed program.
	setenv("PATH", path.c_str(), 1);
	// /usr/share stays in the list for the shared MIME database, which tells that a .png file is
	// image/png.
	std::string dataDirs = (fPrefix / "share").string() + ":/usr/share";
	setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
	// Writes the cache that maps MIME types to the desktop entries in this folder.
	ASSERT_EQ(XTest::Run({"update-desktop-database", (fPrefix / "share/applications").string()}),
	          0);
	ASSERT_EQ(XTest::Run({"xdg-mime", "default", "vistel.desktop", "image/png"}), 0);
	Output query = Capture("xdg-mime query default image/png");
	EXPECT_EQ(query.text, "vistel.desktop\n");

	// Not captured: the program it starts would hold the pipe open.
	EXPECT_EQ(XTest::Run({"gio", "open", image.string()}), 0);
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = desktop->Find(image.string(), true)) != 0; }))
	        << "gio open shows the file in Vistel";
	std::vector<uint8_t> pid = desktop->Property(window, "_NET_WM_PID");
	// One 32-bit value, read as bytes; the next step indexes all four.
	ASSERT_EQ(pid.size(), 4u);
	// Started by gio, not by this test: ended by its pid as the window gives it.
	pid_t opener = static_cast<pid_t>(pid[0] | pid[1] << 8 | pid[2] << 16 | pid[3] << 24);
	// kill() takes 0 and negative numbers as process groups or as every process, and 1 is init, so
	// none of these may get through.
	ASSERT_GT(opener, 1);
	kill(opener, SIGTERM);
}

TEST_F(InstallEndToEndTest, PackagesADebWithShlibdepsDependencies)
{
	fs::path out = fFolders.Root() / "package";
	Output made =
	        Capture(std::string(VISTEL_CPACK) +
	                " -G DEB --config " VISTEL_BINARY_DIR "/CPackConfig.cmake -B " + Quoted(out));
	ASSERT_EQ(made.status, 0) << made.text;
	std::vector<fs::path> packages;
	for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
		// CPack also leaves its working folder here, so only the .deb files count.
		if (entry.path().extension() == ".deb")
			packages.push_back(entry.path());
	}
	ASSERT_EQ(packages.size(), 1u) << made.text;
	// rfind() from position 0 can match only at the start, so this asks whether the name begins
	// with "vistel_".
	EXPECT_EQ(packages[0].filename().string().rfind("vistel_", 0), 0u) << packages[0];

	Output info = Capture("dpkg-deb -I " + Quoted(packages[0]));
	ASSERT_EQ(info.status, 0) << info.text;
	// dpkg-deb indents the control fields by one space; the line break at the end rules out longer
	// package names.
	EXPECT_NE(info.text.find(" Package: vistel\n"), std::string::npos) << info.text;
	// What the program and the add-ons link, as dpkg-shlibdeps found it.
	for (const char* dependency :
	     {"libc6 (", "libxcb1 (", "libpng16-16 (", "libjpeg62-turbo (", "libgdk-pixbuf-2.0-0 ("})
		EXPECT_NE(info.text.find(dependency), std::string::npos) << dependency << info.text;

	Output contents = Capture("dpkg-deb -c " + Quoted(packages[0]));
	ASSERT_EQ(contents.status, 0) << contents.text;
	// The path ends its line in the listing, so the added line break demands the whole name:
	// "./usr/bin/vistel-extra" would not count as "./usr/bin/vistel".
	for (const char* file : {"./usr/bin/vistel", "./usr/lib/vistel/translators/png.so",
	                         "./usr/lib/vistel/translator-support/pixbuf_codec.so",
	                         "./usr/share/applications/vistel.desktop",
	                         "./usr/share/metainfo/org.vistel.Vistel.metainfo.xml",
	                         "./usr/share/icons/hicolor/256x256/apps/vistel.png",
	                         "./usr/share/icons/hicolor/scalable/apps/vistel.svg"})
		EXPECT_NE(contents.text.find(std::string(file) + "\n"), std::string::npos) << file;
}
