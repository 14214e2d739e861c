// The program as a desktop citizen on private X servers: one instance per
// display, a second launch on the same display handed to the first (and its
// startup id ended there), a flood of silent connections to the launch
// socket that never keeps a real launch out, and the window properties a
// desktop reads (class, process, icon sizes).
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DesktopSupport.h"
#include "SingleLaunch.h"

using DesktopTest::Desktop;
using DesktopTest::Running;
using DesktopTest::WaitFor;
using DesktopTest::WaitForExit;

namespace {

constexpr const char* kImage = VISTEL_TESTDATA_DIR "/pngsuite/basn2c08.png";

class LaunchEndToEndTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!XTest::Xvfb::Available())
			GTEST_SKIP() << "Xvfb is missing";
		ASSERT_TRUE(fServer.Start());
		fDesktop = Desktop::Connect();
		ASSERT_TRUE(fDesktop->Connected());
	}

	void TearDown() override
	{
		for (pid_t& pid : fViewers)
			XTest::Stop(pid);
	}

	// A copy of the test image named name in the private folder.
	std::string Image(const std::string& name)
	{
		std::filesystem::path path = fFolders.Root() / name;
		std::filesystem::copy_file(kImage, path);
		return path.string();
	}

	// Starts the program on display (this process's when empty) with the
	// environment's additions given as NAME=value.
	pid_t Start(const std::vector<std::string>& arguments, const std::string& display = {},
	            const std::vector<std::string>& environment = {})
	{
		std::vector<std::string> command = {"/usr/bin/env"};
		if (!display.empty())
			command.push_back("DISPLAY=" + display);
		command.insert(command.end(), environment.begin(), environment.end());
		command.push_back(VISTEL_PATH);
		command.insert(command.end(), arguments.begin(), arguments.end());
		pid_t pid = XTest::Spawn(command);
		fViewers.push_back(pid);
		return pid;
	}

	TestSupport::PrivateFolders fFolders;
	XTest::Xvfb fServer;
	std::unique_ptr<Desktop> fDesktop;
	std::vector<pid_t> fViewers;
};

std::vector<uint32_t> Cardinals(const std::vector<uint8_t>& bytes)
{
	std::vector<uint32_t> values(bytes.size() / 4);
	std::memcpy(values.data(), bytes.data(), values.size() * 4);
	return values;
}

} // namespace

TEST_F(LaunchEndToEndTest, EachDisplayRunsItsOwnInstanceAndASecondLaunchEndsItsStartup)
{
	XTest::Xvfb other;
	ASSERT_TRUE(other.Start(false));
	std::unique_ptr<Desktop> otherDesktop = Desktop::Connect(other.Display());
	ASSERT_TRUE(otherDesktop->Connected());

	auto ended = [&](const std::string& id) {
		std::vector<std::string> messages = fDesktop->StartupMessages();
		return std::find(messages.begin(), messages.end(), "remove: ID=" + id) != messages.end();
	};
	std::string a = Image("a.png");
	pid_t first = Start({a}, {}, {"DESKTOP_STARTUP_ID=launcher-41_TIME0"});
	xcb_window_t window = 0;
	ASSERT_TRUE(WaitFor([&] { return (window = fDesktop->Find(a, true)) != 0; }));
	EXPECT_TRUE(WaitFor([&] { return ended("launcher-41_TIME0"); })) << "its first window ends it";
	pid_t onOther = Start({a}, other.Display());
	EXPECT_TRUE(WaitFor([&] { return otherDesktop->Find(a, true) != 0; }))
	        << "the same file opens on the other display";
	EXPECT_TRUE(Running(first));
	EXPECT_TRUE(Running(onOther)) << "two displays, two instances";

	// What the desktop reads off the window.
	std::vector<uint8_t> wmClass = fDesktop->Property(window, "WM_CLASS");
	EXPECT_EQ(std::string(wmClass.begin(), wmClass.end()), std::string("vistel\0Vistel\0", 14));
	EXPECT_EQ(Cardinals(fDesktop->Property(window, "_NET_WM_PID")),
	          std::vector<uint32_t>{static_cast<uint32_t>(first)});
	std::vector<uint32_t> icon = Cardinals(fDesktop->Property(window, "_NET_WM_ICON"));
	std::vector<uint32_t> edges;
	for (size_t at = 0; at + 2 <= icon.size() && icon[at] == icon[at + 1];
	     at += 2 + size_t{icon[at]} * icon[at])
		edges.push_back(icon[at]);
	EXPECT_EQ(edges, (std::vector<uint32_t>{16, 32, 48, 128}));

	// A launcher's second start on the first display: handed over, and the
	// first instance ends the launch's startup notification.
	std::string b = Image("b.png");
	pid_t second = Start({b}, {}, {"DESKTOP_STARTUP_ID=launcher-42_TIME0"});
	EXPECT_EQ(WaitForExit(second), 0);
	xcb_window_t handed = 0;
	ASSERT_TRUE(WaitFor([&] { return (handed = fDesktop->Find(b, true)) != 0; }))
	        << "the second file opens in the first instance";
	EXPECT_TRUE(WaitFor([&] { return ended("launcher-42_TIME0"); }));
	std::vector<uint8_t> startupId = fDesktop->Property(handed, "_NET_STARTUP_ID");
	EXPECT_EQ(std::string(startupId.begin(), startupId.end()), "launcher-42_TIME0");
	EXPECT_EQ(otherDesktop->Find(b), 0u) << "nothing of it on the other display";
	EXPECT_TRUE(Running(first));
}

TEST_F(LaunchEndToEndTest, SilentConnectionsDoNotKeepARealLaunchOut)
{
	std::string a = Image("a.png");
	Start({a});
	ASSERT_TRUE(WaitFor([&] { return fDesktop->Find(a, true) != 0; }));

	std::string socketPath = Launch::SocketPath(
	        fFolders.Runtime().string(), "application/x-vnd.Qel-Vistel", Launch::SessionName());
	std::vector<int> silent;
	for (int i = 0; i < 100; i++) {
		int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_un address = {};
		address.sun_family = AF_UNIX;
		std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
		ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0)
		        << socketPath << ": " << std::strerror(errno);
		silent.push_back(fd);
	}
	std::string b = Image("b.png");
	pid_t second = Start({b});
	EXPECT_EQ(WaitForExit(second), 0) << "handed over, not run alone";
	EXPECT_TRUE(WaitFor([&] { return fDesktop->Find(b, true) != 0; }));
	for (int fd : silent)
		close(fd);
}
