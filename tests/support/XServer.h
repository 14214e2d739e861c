// A private X server (Xvfb) with an optional window manager (openbox) for
// the end-to-end tests, and the process helpers they drive it with.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace XTest {

// Whether `program` is an executable on PATH.
bool OnPath(const char* program);

// Starts a program with its output discarded. It is killed when this
// process ends, even by a crash, so no server outlives its test.
pid_t Spawn(const std::vector<std::string>& arguments);

// Ends a spawned program by its pid and reaps it; pid becomes -1.
void Stop(pid_t& pid);

// The exit status of a spawned program once it ends, or -1 when it ends by
// a signal or does not end within milliseconds (it is then stopped). pid
// becomes -1 either way.
int WaitForExit(pid_t& pid, int milliseconds);

// Runs a command to its end (with this process' DISPLAY); its exit status.
int Run(const std::vector<std::string>& arguments);

// Waits (without spinning) for a condition that another process makes true.
template <typename Condition> bool WaitFor(Condition condition, int milliseconds)
{
	for (int waited = 0; waited < milliseconds; waited += 20) {
		if (condition())
			return true;
		poll(nullptr, 0, 20);
	}
	return condition();
}

// An Xvfb of 1024 x 768 x 24 on a free display number, which it reports
// itself (-displayfd). Unless told otherwise, Start sets DISPLAY for this
// process. Owns the server's and the window manager's processes and ends
// them, by pid, when destroyed. Used from the test's thread only.
class Xvfb
{
public:
	Xvfb() = default;
	Xvfb(const Xvfb&) = delete;
	Xvfb& operator=(const Xvfb&) = delete;
	~Xvfb();

	static bool Available() { return OnPath("Xvfb"); }

	bool Start(bool setDisplay = true);
	const std::string& Display() const { return fDisplay; }

	// Starts openbox and waits until it manages windows.
	bool StartWindowManager();

	void StopWindowManager() { Stop(fWindowManager); }
	void StopServer() { Stop(fPid); }

private:
	pid_t fPid = -1;
	pid_t fWindowManager = -1;
	std::string fDisplay;
};

// Whether the programs a test runs (openbox, xdotool, ...) are on PATH. They
// are listed packages that CI installs, so a missing one is recorded as a
// test failure rather than skipping the test, which would pass on nothing.
bool Installed(std::initializer_list<const char*> programs);

// The one X session fixture of the end-to-end tests: an Xvfb and, when
// managed, openbox, after checking that they and the given tools are
// installed. Make one per test, or one per suite as a function's static.
// Started() is false, with the failure recorded, when anything is missing
// or the server does not come up. Used from the test's thread only.
class Session
{
public:
	explicit Session(bool managed, std::initializer_list<const char*> tools = {},
	                 bool setDisplay = true);
	Session(const Session&) = delete;
	Session& operator=(const Session&) = delete;

	bool Started() const { return fStarted; }
	Xvfb& Server() { return fServer; }
	const std::string& Display() const { return fServer.Display(); }

private:
	Xvfb fServer;
	bool fStarted = false;
};

} // namespace XTest
