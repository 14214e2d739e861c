// The panel demo on a real X server with a window manager: File > Open
// (its shortcut, typed with xdotool) shows the Open panel, a double click
// with xdotool on a file's row chooses it, and the demo reports the file
// and the panel's closing; Escape closes the panel without a choice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"
#include "XServer.h"

namespace {

constexpr int kWaitMilliseconds = 10000;

// The demo with its standard output on a pipe, read line by line.
class Demo
{
public:
	explicit Demo(const std::string& folder)
	{
		int fds[2];
		if (pipe(fds) != 0)
			return;
		pid_t parent = getpid();
		fPid = fork();
		if (fPid == 0) {
			prctl(PR_SET_PDEATHSIG, SIGTERM);
			if (getppid() != parent)
				_exit(127);
			dup2(fds[1], STDOUT_FILENO);
			close(fds[0]);
			close(fds[1]);
			execl(VISTEL_PANEL_DEMO_PATH, VISTEL_PANEL_DEMO_PATH, folder.c_str(), nullptr);
			_exit(127);
		}
		close(fds[1]);
		fOutput = fds[0];
	}
	~Demo()
	{
		XTest::Stop(fPid);
		if (fOutput >= 0)
			close(fOutput);
	}

	bool Running() const { return fPid > 0 && fOutput >= 0; }

	// The next line the demo prints ("" when none comes in time).
	std::string NextLine()
	{
		for (int waited = 0; waited < kWaitMilliseconds;) {
			size_t end = fBuffer.find('\n');
			if (end != std::string::npos) {
				std::string line = fBuffer.substr(0, end);
				fBuffer.erase(0, end + 1);
				return line;
			}
			pollfd fd = {fOutput, POLLIN, 0};
			if (poll(&fd, 1, 100) > 0) {
				char chunk[512];
				ssize_t count = read(fOutput, chunk, sizeof(chunk));
				if (count <= 0)
					return "";
				fBuffer.append(chunk, size_t(count));
			} else
				waited += 100;
		}
		return "";
	}

private:
	pid_t fPid = -1;
	int fOutput = -1;
	std::string fBuffer;
};

// What a command prints, without the last newline.
std::string Output(const std::string& command)
{
	std::string text;
	if (FILE* output = popen(command.c_str(), "r")) {
		char chunk[256];
		while (fgets(chunk, sizeof(chunk), output) != nullptr)
			text += chunk;
		pclose(output);
	}
	while (!text.empty() && text.back() == '\n')
		text.pop_back();
	return text;
}

// The shown window with exactly this title, or "".
std::string WindowNamed(const std::string& title)
{
	return Output("timeout 10 xdotool search --sync --onlyvisible --name '^" + title +
	              "$' 2>/dev/null | head -n 1");
}

class PanelFolder
{
public:
	PanelFolder()
	{
		fRoot = fFolder.Path();
		std::filesystem::create_directory(fRoot + "/notes");
		std::ofstream(fRoot + "/a.png") << "a";
		std::ofstream(fRoot + "/b.jpg") << "b";
	}
	TestSupport::TempFolder fFolder{"panel-e2e"};
	std::string fRoot;
};

} // namespace

TEST(PanelEndToEndTest, TheOpenPanelChoosesAFileByDoubleClick)
{
	XTest::Session session(true, {"xdotool"});
	ASSERT_TRUE(session.Started());
	PanelFolder folder;
	Demo demo(folder.fRoot);
	ASSERT_TRUE(demo.Running());
	ASSERT_EQ(demo.NextLine(), "vistel-panel-demo: window shown");
	std::string window = WindowNamed("Vistel panel demo");
	ASSERT_FALSE(window.empty());

	// Focus the demo's window, then File > Open by its shortcut.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "--window", window, "200", "150", "click", "1"}),
	          0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+o"}), 0);
	ASSERT_EQ(demo.NextLine(), "vistel-panel-demo: panel shown");
	std::string panel = WindowNamed("Open");
	ASSERT_FALSE(panel.empty());

	// Rows: notes, a.png, b.jpg; the list starts at (8, 57), rows 18 high.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "--window", panel, "68", "102", "click",
	                      "--repeat", "2", "--delay", "80", "1"}),
	          0);
	EXPECT_EQ(demo.NextLine(), "vistel-panel-demo: chose " + folder.fRoot + "/b.jpg");
	EXPECT_EQ(demo.NextLine(), "vistel-panel-demo: panel closed");

	// Shown again, Escape closes it without a choice.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "--window", window, "200", "150", "click", "1"}),
	          0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+o"}), 0);
	ASSERT_EQ(demo.NextLine(), "vistel-panel-demo: panel shown");
	panel = WindowNamed("Open");
	ASSERT_FALSE(panel.empty());
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "--window", panel, "68", "84", "click", "1"}), 0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "Escape"}), 0);
	EXPECT_EQ(demo.NextLine(), "vistel-panel-demo: panel closed");
}

TEST(PanelEndToEndTest, TheSavePanelTakesATypedNameAndAsksBeforeReplacing)
{
	XTest::Session session(true, {"xdotool"});
	ASSERT_TRUE(session.Started());
	PanelFolder folder;
	Demo demo(folder.fRoot);
	ASSERT_TRUE(demo.Running());
	ASSERT_EQ(demo.NextLine(), "vistel-panel-demo: window shown");
	std::string window = WindowNamed("Vistel panel demo");
	ASSERT_FALSE(window.empty());

	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "--window", window, "200", "150", "click", "1"}),
	          0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+s"}), 0);
	ASSERT_EQ(demo.NextLine(), "vistel-panel-demo: save panel shown");
	ASSERT_FALSE(WindowNamed("Save").empty());
	// The name field has the focus with "untitled.png" in it: erase the
	// ".png" and type another ending, then Return.
	ASSERT_EQ(XTest::Run({"xdotool", "key", "BackSpace", "BackSpace", "BackSpace"}), 0);
	ASSERT_EQ(XTest::Run({"xdotool", "type", "--delay", "30", "jpg"}), 0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "Return"}), 0);
	EXPECT_EQ(demo.NextLine(), "vistel-panel-demo: save to " + folder.fRoot + "/untitled.jpg");
	EXPECT_EQ(demo.NextLine(), "vistel-panel-demo: panel closed");

	// An existing name brings the question; Return there means Replace.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "--window", window, "200", "150", "click", "1"}),
	          0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "ctrl+s"}), 0);
	ASSERT_EQ(demo.NextLine(), "vistel-panel-demo: save panel shown");
	std::string panel = WindowNamed("Save");
	ASSERT_FALSE(panel.empty());
	// Rows: notes, a.png, b.jpg; a click on b.jpg names it.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "--window", panel, "68", "102", "click", "1"}),
	          0);
	ASSERT_EQ(XTest::Run({"xdotool", "key", "Return"}), 0);
	ASSERT_FALSE(WindowNamed("Replace").empty()) << "the question is asked";
	ASSERT_EQ(XTest::Run({"xdotool", "key", "Return"}), 0);
	EXPECT_EQ(demo.NextLine(), "vistel-panel-demo: save to " + folder.fRoot + "/b.jpg");
	EXPECT_EQ(demo.NextLine(), "vistel-panel-demo: panel closed");
}
