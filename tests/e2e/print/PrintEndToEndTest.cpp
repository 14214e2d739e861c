// Printing for real: a private CUPS server (cupsd on a free port of
// 127.0.0.1 and a socket of its own, with a cups-pdf queue writing into
// the test's folder), the program on a private X server under openbox, and
// a person's keys and clicks through File > Print…, the page setup, the
// print options and the print dialog. The PDF that the queue writes holds
// the 1000 x 500 image fitted to the Letter page: 540 points wide.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PdfFacts.h"
#include "XScreen.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 30000;
const char kQueue[] = "e2e_pdf";
const char kPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char kBackend[] = "/usr/lib/cups/backend/cups-pdf";

template <typename Condition> bool WaitFor(Condition condition)
{
	return XTest::WaitFor(condition, kWaitMilliseconds);
}

// A port of 127.0.0.1 that nothing listens on just now.
int FreePort()
{
	int fd = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	int port = -1;
	if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
	    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
		port = ntohs(address.sin_port);
	close(fd);
	return port;
}

// Whether the process has a library whose file name starts with name mapped.
bool HasLoaded(pid_t pid, const std::string& name)
{
	std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
	std::string line;
	while (std::getline(maps, line)) {
		if (line.find("/" + name) != std::string::npos)
			return true;
	}
	return false;
}

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
	std::ofstream(path) << text;
}

// A 1000 x 500 24-bit BMP in one dark colour.
void WriteImage(const std::filesystem::path& path, int width, int height)
{
	int rowBytes = (width * 3 + 3) & ~3;
	uint32_t dataSize = uint32_t(rowBytes * height);
	std::string bmp(54 + dataSize, '\0');
	auto put = [&](size_t at, uint32_t value, int bytes) {
		for (int i = 0; i < bytes; i++)
			bmp[at + i] = char((value >> (8 * i)) & 0xff);
	};
	bmp[0] = 'B';
	bmp[1] = 'M';
	put(2, 54 + dataSize, 4);
	put(10, 54, 4);
	put(14, 40, 4);
	put(18, uint32_t(width), 4);
	put(22, uint32_t(height), 4);
	put(26, 1, 2);
	put(28, 24, 2);
	put(34, dataSize, 4);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++)
			put(54 + size_t(y) * rowBytes + size_t(x) * 3, 0x203060, 3);
	}
	std::ofstream(path, std::ios::binary) << bmp;
}

// The test's own CUPS server, as root: configuration, spool, logs and the
// queue's output all in one folder. cups-pdf reads its configuration only
// from /etc/cups, so cupsd runs in a mount namespace of its own in which
// the folder's configuration is bound over the system's: nothing outside
// the folder changes. Ends cupsd by its pid.
class PrivateCups
{
public:
	explicit PrivateCups(const std::filesystem::path& root) : fRoot(root) {}
	~PrivateCups() { XTest::Stop(fPid); }

	// Why this machine cannot run the server, or "" when it can.
	static std::string Missing()
	{
		if (geteuid() != 0)
			return "cups-pdf runs only under a cupsd started as root";
		for (const char* program :
		     {"cupsd", "lpadmin", "unshare", "pdfimages", "pdfinfo", "pdftoppm"})
			if (!XTest::OnPath(program) &&
			    access((std::string("/usr/sbin/") + program).c_str(), X_OK) != 0)
				return std::string(program) + " is missing";
		if (access(kBackend, X_OK) != 0 || access(kPpd, R_OK) != 0 ||
		    access("/etc/cups/cups-pdf.conf", R_OK) != 0)
			return "cups-pdf is missing";
		// Without a mount namespace cups-pdf would write where /etc/cups says.
		if (XTest::Run({"unshare", "-m", "true"}) != 0)
			return "no mount namespace of its own for cupsd (unshare -m fails)";
		return "";
	}

	bool Start()
	{
		for (const char* folder :
		     {"etc", "spool", "tmp", "state", "cache", "log", "out", "spool-pdf"})
			std::filesystem::create_directories(fRoot / folder);
		// Filters run as lp and write the temporary folder.
		std::filesystem::permissions(fRoot / "tmp", std::filesystem::perms::all |
		                                                    std::filesystem::perms::sticky_bit);
		std::filesystem::permissions(fRoot, std::filesystem::perms::owner_all |
		                                            std::filesystem::perms::group_exec |
		                                            std::filesystem::perms::others_exec);
		fPort = FreePort();
		std::string root = fRoot.string();
		WriteFile(fRoot / "etc/cupsd.conf",
		          "Listen 127.0.0.1:" + std::to_string(fPort) + "\nListen " + Socket() +
		                  "\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
		                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
		                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
		                  "</Policy>\n");
		WriteFile(fRoot / "etc/cups-files.conf",
		          "ServerRoot " + root + "/etc\nRequestRoot " + root + "/spool\nTempDir " + root +
		                  "/tmp\nStateDir " + root + "/state\nCacheDir " + root +
		                  "/cache\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
		                  "/log/access_log\nPageLog " + root +
		                  "/log/page_log\nSystemGroup root\nSandboxing Relaxed\n");
		WriteFile(fRoot / "etc/cups-pdf.conf", "Out " + root + "/out\nSpool " + root +
		                                               "/spool-pdf\nAnonDirName " + root +
		                                               "/out\nLabel 0\n");
		std::string cupsd =
		        "exec cupsd -f -c " + root + "/etc/cupsd.conf -s " + root + "/etc/cups-files.conf";
		fPid = XTest::Spawn({"unshare", "-m", "sh", "-c",
		                     "mount --bind " + root +
		                             "/etc/cups-pdf.conf /etc/cups/cups-pdf.conf && " + cupsd});
		if (fPid <= 0)
			return false;
		setenv("CUPS_SERVER", Socket().c_str(), 1);
		// Poppler turns the PDF into PostScript with its images as they are;
		// Ghostscript would flatten the page into one picture.
		std::vector<std::string> add = {
		        "lpadmin",    "-p", kQueue, "-E", "-v",
		        "cups-pdf:/", "-P", kPpd,   "-o", "pdftops-renderer-default=pdftops"};
		// lpadmin fails until the server answers.
		return WaitFor([&] { return XTest::Run(add) == 0; }) &&
		       XTest::Run({"lpadmin", "-d", kQueue}) == 0;
	}

	std::string Socket() const { return (fRoot / "cups.sock").string(); }

	// The first PDF the queue wrote, once complete.
	std::string Output() const
	{
		for (const auto& entry : std::filesystem::directory_iterator(fRoot / "out")) {
			if (entry.path().extension() == ".pdf" &&
			    !TestSupport::ReadPdf(entry.path().string()).images.empty())
				return entry.path().string();
		}
		return "";
	}

private:
	std::filesystem::path fRoot;
	pid_t fPid = -1;
	int fPort = -1;
};

// Gives the window titled title the focus, once it is shown.
bool Activate(XTest::Screen& screen, const std::string& title)
{
	xcb_window_t window = 0;
	if (!WaitFor([&] { return (window = screen.Find(title, true)) != 0; }))
		return false;
	return XTest::Run({"xdotool", "windowactivate", "--sync", std::to_string(window)}) == 0;
}

} // namespace

TEST(PrintEndToEndTest, PrintsAnImageFittedToALetterPageThroughARealCupsQueue)
{
	if (!XTest::Xvfb::Available() || !XTest::OnPath("xdotool") || !XTest::OnPath("openbox"))
		GTEST_SKIP() << "Xvfb, openbox or xdotool is missing";
	std::string missing = PrivateCups::Missing();
	if (!missing.empty())
		GTEST_SKIP() << missing;

	char pattern[] = "/tmp/vistel-print-e2e-XXXXXX";
	std::filesystem::path root = mkdtemp(pattern);
	// The queue's filters run as lp and pass through to its folders.
	std::filesystem::permissions(root, std::filesystem::perms::owner_all |
	                                           std::filesystem::perms::group_exec |
	                                           std::filesystem::perms::others_exec);
	for (const char* folder : {"home", "run", "config", "data"})
		std::filesystem::create_directories(root / folder);
	std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
	setenv("HOME", (root / "home").c_str(), 1);
	setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
	setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
	setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
	setenv("PAPERSIZE", "letter", 1);
	setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
	{
		PrivateCups cups(root / "cups");
		ASSERT_TRUE(cups.Start()) << "the private cupsd did not start";

		XTest::Xvfb server;
		ASSERT_TRUE(server.Start());
		ASSERT_TRUE(server.StartWindowManager());
		XTest::Screen screen;
		ASSERT_TRUE(screen.Connected());

		std::string image = (root / "wide.bmp").string();
		WriteImage(image, 1000, 500);
		pid_t viewer = XTest::Spawn({VISTEL_PATH, image});
		ASSERT_GT(viewer, 0);
		xcb_window_t window = 0;
		ASSERT_TRUE(WaitFor([&] { return (window = screen.Find(image, true)) != 0; }));
		ASSERT_TRUE(Activate(screen, image));
		XTest::Placed content = screen.Geometry(window);
		// CUPS and cairo load with the first print, not with every start.
		EXPECT_FALSE(HasLoaded(viewer, "libcups.so"));
		EXPECT_FALSE(HasLoaded(viewer, "libcairo.so"));

		// File > Print…: third from the end (Quit, About Vistel…, Print…),
		// whichever item the opened menu starts on.
		XTest::Run({"xdotool", "mousemove", std::to_string(content.x + 12),
		            std::to_string(content.y + 8)});
		XTest::Run({"xdotool", "click", "1"});
		XTest::Run({"xdotool", "key", "Up", "Up", "Up", "Return"});
		// The first print asks for the page setup: Letter, as offered.
		ASSERT_TRUE(Activate(screen, "Page Setup"));
		XTest::Run({"xdotool", "key", "Return"});
		// Fit Image to Page, the first option, then Job Setup.
		ASSERT_TRUE(Activate(screen, "Print Options"));
		XTest::Run({"xdotool", "key", "Return"});
		// The print dialog offers the queue, CUPS's default.
		ASSERT_TRUE(Activate(screen, "Print"));
		XTest::Run({"xdotool", "key", "Return"});

		std::string pdf;
		ASSERT_TRUE(WaitFor([&] { return !(pdf = cups.Output()).empty(); }))
		        << "the queue wrote no PDF";
		EXPECT_TRUE(HasLoaded(viewer, "libcups.so"));
		EXPECT_TRUE(HasLoaded(viewer, "libcairo.so"));
		TestSupport::PdfFacts facts = TestSupport::ReadPdf(pdf);
		EXPECT_EQ(facts.pageWidth, 612);
		EXPECT_EQ(facts.pageHeight, 792);
		ASSERT_EQ(facts.images.size(), 1u);
		EXPECT_EQ(facts.images[0].width, 1000);
		EXPECT_EQ(facts.images[0].height, 500);
		EXPECT_NEAR(72.0 * 1000 / facts.images[0].xppi, 540, 540 * 0.005);
		TestSupport::InkBox ink = TestSupport::InkOnFirstPage(pdf, (root / "ink").string(), 144);
		EXPECT_NEAR(ink.left / 2.0, 36, 0.5);
		EXPECT_NEAR(ink.right / 2.0, 576, 0.5);
		EXPECT_NEAR(ink.top / 2.0, 36, 0.5);
		EXPECT_NEAR(ink.bottom / 2.0, 306, 0.5);

		XTest::Run({"xdotool", "key", "ctrl+q"});
		XTest::WaitFor([&] { return waitpid(viewer, nullptr, WNOHANG) == viewer; }, 10000) ||
		        (XTest::Stop(viewer), true);
	}
	std::error_code ignored;
	if (!HasFailure())
		std::filesystem::remove_all(root, ignored);
}
