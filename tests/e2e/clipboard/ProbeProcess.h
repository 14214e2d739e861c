// Running the clipboard probe and other programs with their output on a
// pipe, and the X server they share, for the clipboard and drag end-to-end
// tests.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XServer.h"

extern char** environ;

namespace ClipboardTest {

// A program started with its standard output on a pipe; ended by its pid
// when destroyed. Used from the test's thread.
class Process
{
public:
	// With quiet, what it writes on standard error is dropped too.
	explicit Process(const std::vector<std::string>& arguments, bool quiet = false)
	{
		int pipeEnds[2];
		if (pipe2(pipeEnds, O_CLOEXEC) != 0)
			return;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
		if (quiet)
			posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
		std::vector<char*> argv;
		for (const std::string& argument : arguments)
			argv.push_back(const_cast<char*>(argument.c_str()));
		argv.push_back(nullptr);
		if (posix_spawnp(&fPid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		close(pipeEnds[1]);
		fOutput = pipeEnds[0];
	}

	~Process()
	{
		XTest::Stop(fPid);
		if (fOutput >= 0)
			close(fOutput);
	}

	Process(const Process&) = delete;
	Process& operator=(const Process&) = delete;

	bool Started() const { return fPid > 0; }

	// The next line it writes (without the newline); empty at its end or
	// when it writes nothing for the time given.
	std::string Line(int milliseconds = 30000)
	{
		while (true) {
			size_t end = fBuffered.find('\n');
			if (end != std::string::npos) {
				std::string line = fBuffered.substr(0, end);
				fBuffered.erase(0, end + 1);
				return line;
			}
			if (!Fill(milliseconds))
				return std::string();
		}
	}

	// Everything it writes until it ends.
	std::string All()
	{
		while (Fill(60000)) {
		}
		std::string all;
		all.swap(fBuffered);
		return all;
	}

	// Waits for it to end; its exit status, or -1.
	int Wait()
	{
		int status = 0;
		if (fPid <= 0 || waitpid(fPid, &status, 0) != fPid)
			return -1;
		fPid = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

private:
	bool Fill(int milliseconds)
	{
		pollfd descriptor = {fOutput, POLLIN, 0};
		if (fOutput < 0 || poll(&descriptor, 1, milliseconds) <= 0)
			return false;
		char chunk[65536];
		ssize_t length = read(fOutput, chunk, sizeof(chunk));
		if (length <= 0)
			return false;
		fBuffered.append(chunk, length);
		return true;
	}

	pid_t fPid = -1;
	int fOutput = -1;
	std::string fBuffered;
};

// One X server with a window manager for all the tests of a program;
// nullptr where Xvfb is missing or does not start.
inline XTest::Xvfb* SharedServer()
{
	static XTest::Xvfb server;
	static bool started = XTest::Xvfb::Available() && server.Start() && server.StartWindowManager();
	return started ? &server : nullptr;
}

inline std::vector<uint8_t> Bytes(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

// The probe built beside the tests.
inline std::string ProbePath()
{
	return std::string(VISTEL_BINARY_DIR) + "/bin/clipboard-probe";
}

} // namespace ClipboardTest
