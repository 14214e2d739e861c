// Single launch between real processes: the test program started twice
// under a private XDG_RUNTIME_DIR, the second start's arguments arriving at
// the first, absolute.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

#include "LaunchTestSupport.h"
#include "SingleLaunch.h"

using TestSupport::TempFolder;

namespace {

constexpr const char* kSignature = "application/x-vnd.Vistel-LaunchTest";
// Only a broken launch ever waits this long for a line.
constexpr int kPatienceMs = 30000;

std::string TestProgram()
{
	return std::string(VISTEL_BINARY_DIR) + "/bin/launch_test_app";
}

// One run of the test program, its standard output read line by line.
class Instance
{
public:
	Instance(const std::string& runtime, const std::string& folder,
	         const std::vector<std::string>& arguments, bool linger = false,
	         const char* display = nullptr)
	{
		int out[2];
		int in[2];
		EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
		EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
		fPid = fork();
		if (fPid == 0) {
			dup2(out[1], STDOUT_FILENO);
			dup2(in[0], STDIN_FILENO);
			setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
			if (linger)
				setenv("VISTEL_LAUNCH_TEST_LINGER", "1", 1);
			if (display != nullptr)
				setenv("DISPLAY", display, 1);
			if (chdir(folder.c_str()) != 0)
				_exit(5);
			std::string program = TestProgram();
			std::vector<char*> argv = {program.data()};
			std::vector<std::string> copies = arguments;
			for (std::string& argument : copies)
				argv.push_back(argument.data());
			argv.push_back(nullptr);
			execv(program.c_str(), argv.data());
			_exit(6);
		}
		close(out[1]);
		close(in[0]);
		fOutput = out[0];
		fInput = in[1];
	}

	~Instance()
	{
		if (fPid > 0 && !fExited) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
		}
		close(fOutput);
		CloseInput();
	}

	void CloseInput()
	{
		if (fInput >= 0)
			close(fInput);
		fInput = -1;
	}

	// The next line of output, or "" when the program ended or took too long.
	std::string ReadLine()
	{
		for (;;) {
			size_t end = fBuffer.find('\n');
			if (end != std::string::npos) {
				std::string line = fBuffer.substr(0, end);
				fBuffer.erase(0, end + 1);
				return line;
			}
			pollfd wait = {fOutput, POLLIN, 0};
			if (poll(&wait, 1, kPatienceMs) <= 0)
				return "";
			char chunk[256];
			ssize_t got = read(fOutput, chunk, sizeof(chunk));
			if (got <= 0)
				return "";
			fBuffer.append(chunk, static_cast<size_t>(got));
		}
	}

	int Wait()
	{
		int status = 0;
		EXPECT_EQ(waitpid(fPid, &status, 0), fPid);
		fExited = true;
		return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	}

private:
	pid_t fPid = -1;
	int fOutput = -1;
	int fInput = -1;
	bool fExited = false;
	std::string fBuffer;
};

class LaunchProcessTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWork = fFolder.Path() + "/work";
		ASSERT_EQ(mkdir(fWork.c_str(), 0700), 0);
		fSocket = Launch::SocketPath(fFolder.Path(), kSignature, Launch::SessionName());
	}

	// Starts the program again from folder and expects it to hand over.
	void Relaunch(const std::string& folder, const std::vector<std::string>& arguments,
	              const char* display = nullptr)
	{
		Instance second(fFolder.Path(), folder, arguments, false, display);
		EXPECT_EQ(second.ReadLine(), "") << "a second start must not run";
		EXPECT_EQ(second.Wait(), 0);
	}

	TempFolder fFolder{"launch"};
	std::string fWork;
	std::string fSocket;
};

} // namespace

TEST_F(LaunchProcessTest, SecondStartHandsItsArgumentsToTheFirst)
{
	Instance first(fFolder.Path(), fFolder.Path(), {});
	ASSERT_EQ(first.ReadLine(), "ready");

	Relaunch(fWork, {"a.png", "../b.png", "/abs/c.png"});
	EXPECT_EQ(first.ReadLine(), "argv " + fWork + "/a.png");
	EXPECT_EQ(first.ReadLine(), "argv " + fWork + "/../b.png");
	EXPECT_EQ(first.ReadLine(), "argv /abs/c.png");

	// Without files the running instance is still told, to show itself.
	Relaunch(fWork, {});
	EXPECT_EQ(first.ReadLine(), "relaunch");

	Relaunch(fWork, {"--quit"});
	EXPECT_EQ(first.ReadLine(), "argv " + fWork + "/--quit");
	EXPECT_EQ(first.Wait(), 0);
	struct stat info;
	EXPECT_NE(lstat(fSocket.c_str(), &info), 0) << "the socket outlived its server";
}

TEST_F(LaunchProcessTest, ReplacesTheStaleSocketOfACrashedInstance)
{
	LaunchTest::MakeStaleSocket(fSocket);
	Instance first(fFolder.Path(), fWork, {});
	ASSERT_EQ(first.ReadLine(), "ready");
	Relaunch(fWork, {"x.png"});
	EXPECT_EQ(first.ReadLine(), "argv " + fWork + "/x.png");
	Relaunch(fWork, {"/--quit"});
	EXPECT_EQ(first.ReadLine(), "argv /--quit");
	EXPECT_EQ(first.Wait(), 0);
}

TEST_F(LaunchProcessTest, FirstStartKeepsItsOwnArguments)
{
	Instance first(fFolder.Path(), fWork, {"own.png"});
	EXPECT_EQ(first.ReadLine(), "argv own.png");
	ASSERT_EQ(first.ReadLine(), "ready");
	Relaunch(fWork, {"--quit"});
	EXPECT_EQ(first.ReadLine(), "argv " + fWork + "/--quit");
	EXPECT_EQ(first.Wait(), 0);
}

TEST_F(LaunchProcessTest, StartAfterTheLoopHasEndedRunsOnItsOwn)
{
	Instance first(fFolder.Path(), fWork, {}, true);
	ASSERT_EQ(first.ReadLine(), "ready");
	Relaunch(fWork, {"--quit"});
	EXPECT_EQ(first.ReadLine(), "argv " + fWork + "/--quit");
	ASSERT_EQ(first.ReadLine(), "ended");

	// The first instance still exists but handles nothing: a hand-over to it
	// would be lost, so the new start must become the running instance.
	Instance next(fFolder.Path(), fWork, {"late.png"});
	EXPECT_EQ(next.ReadLine(), "argv late.png");
	EXPECT_EQ(next.ReadLine(), "ready");
	first.CloseInput();
	EXPECT_EQ(first.Wait(), 0);
	Relaunch(fWork, {"--quit"});
	EXPECT_EQ(next.ReadLine(), "argv " + fWork + "/--quit");
	EXPECT_EQ(next.Wait(), 0);
}

TEST_F(LaunchProcessTest, EachDisplayHasAnInstanceOfItsOwn)
{
	// The test program opens no display, so any name will do.
	Instance first(fFolder.Path(), fWork, {}, false, ":91");
	ASSERT_EQ(first.ReadLine(), "ready");
	Instance other(fFolder.Path(), fWork, {"there.png"}, false, ":92.0");
	EXPECT_EQ(other.ReadLine(), "argv there.png") << "another display runs its own";
	ASSERT_EQ(other.ReadLine(), "ready");

	// The same display, written either way, reaches the same instance.
	Relaunch(fWork, {"/here.png"}, ":91.0");
	EXPECT_EQ(first.ReadLine(), "argv /here.png");
	Relaunch(fWork, {"/--quit"}, ":92");
	EXPECT_EQ(other.ReadLine(), "argv /--quit");
	Relaunch(fWork, {"/--quit"}, "unix:91");
	EXPECT_EQ(first.ReadLine(), "argv /--quit");
	EXPECT_EQ(first.Wait(), 0);
	EXPECT_EQ(other.Wait(), 0);
}
