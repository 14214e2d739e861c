// Starting and ending the private X server, its window manager and the
// programs the end-to-end tests drive it with.
#include "XServer.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace XTest {

// Launches the X server, the window manager and helper programs as child processes, and ends them
// again. Spawn forks and executes; Stop, WaitForExit and Run reap the child, so that no zombie is
// left. Xvfb keeps the pids of its two children, and StartWindowManager needs the display name
// that Start has read. Session ties this together: it checks the tools with Installed, starts the
// server, then openbox if asked, and sets fStarted only after all of that succeeded.
bool OnPath(const char* program)
{
	const char* path = getenv("PATH");
	std::string paths = path != nullptr ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= paths.size()) {
		size_t end = paths.find(':', start);
		if (end == std::string::npos)
			end = paths.size();
		std::string candidate = paths.substr(start, end - start) + "/" + program;
		if (access(candidate.c_str(), X_OK) == 0)
			return true;
		start = end + 1;
	}
	return false;
}

pid_t Spawn(const std::vector<std::string>& arguments)
{
	// Built before the fork because allocating memory is not allowed in the child. The pointers
	// refer to the strings in arguments, which outlive the exec call.
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid_t parent = getpid();
	pid_t pid = fork();
	if (pid != 0)
		return pid;
	// In the child only async-signal-safe calls until exec.
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	// If the parent died before prctl took effect, no signal would ever come; a changed parent pid
	// reveals that case.
	if (getppid() != parent)
		_exit(127);
	int devNull = open("/dev/null", O_WRONLY);
	dup2(devNull, STDOUT_FILENO);
	dup2(devNull, STDERR_FILENO);
	execvp(argv[0], argv.data());
	// Reached when exec fails, so Run and WaitForExit report 127 for a program that cannot be
	// started.
	_exit(127);
}

void Stop(pid_t& pid)
{
	// A pid of -1 must not reach kill, which would then signal every process it may; this also
	// makes a second Stop harmless.
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	waitpid(pid, nullptr, 0);
	pid = -1;
}

int WaitForExit(pid_t& pid, int milliseconds)
{
	int status = -1;
	// With WNOHANG, waitpid returns 0 while the child still runs, so status is filled in just when
	// the pid comes back.
	if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, milliseconds)) {
		Stop(pid);
		return -1;
	}
	pid = -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Run(const std::vector<std::string>& arguments)
{
	pid_t pid = Spawn(arguments);
	if (pid <= 0)
		return -1;
	int status = 0;
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

bool WaitForReparent(xcb_connection_t* connection, int milliseconds)
{
	pollfd descriptor = {xcb_get_file_descriptor(connection), POLLIN, 0};
	while (true) {
		// Events already queued inside xcb do not make the descriptor readable, so the queue is
		// drained before each poll. The timeout applies to each poll, so unrelated events prolong
		// the wait.
		while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
			bool reparented = (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
			free(event);
			if (reparented)
				return true;
		}
		if (poll(&descriptor, 1, milliseconds) <= 0)
			return false;
	}
}

} // namespace

Xvfb::~Xvfb()
{
	// The window manager is a client of the server, so it goes first.
	StopWindowManager();
	Stop(fPid);
}

bool Xvfb::Start(bool setDisplay)
{
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return false;
	// The write end must survive exec; the read end must not.
	fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
	fPid = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1024x768x24",
	              "-nolisten", "tcp", "-noreset"});
	// The parent's copy must be closed, or the read below would never see the end of the pipe if
	// the server exits without reporting a number.
	close(pipeFds[1]);
	std::string number;
	char c;
	// Blocks until the server has written its number and a newline: "99" and a newline give the
	// display ":99".
	while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
		number += c;
	close(pipeFds[0]);
	if (fPid <= 0 || number.empty())
		return false;
	fDisplay = ":" + number;
	if (setDisplay)
		setenv("DISPLAY", fDisplay.c_str(), 1);
	return true;
}

// Ready means openbox has reparented a probe window; a map request sent
// while it starts up may be dropped, so the probe asks again.
bool Xvfb::StartWindowManager()
{
	if (!OnPath("openbox"))
		return false;
	xcb_connection_t* connection = xcb_connect(fDisplay.c_str(), nullptr);
	if (xcb_connection_has_error(connection)) {
		xcb_disconnect(connection);
		return false;
	}
	xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
	xcb_window_t probe = xcb_generate_id(connection);
	// Selected before openbox starts, so that the probe's reparenting is reported to this
	// connection.
	uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 10, 10, 0,
	                  XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
	fWindowManager = Spawn({"openbox", "--sm-disable"});
	bool ready = false;
	// At most 40 attempts of about 250 ms each, roughly ten seconds when no events arrive.
	for (int attempt = 0; attempt < 40 && !ready && fWindowManager > 0; attempt++) {
		xcb_map_window(connection, probe);
		xcb_flush(connection);
		ready = WaitForReparent(connection, 250);
		xcb_unmap_window(connection, probe);
	}
	xcb_destroy_window(connection, probe);
	xcb_flush(connection);
	xcb_disconnect(connection);
	return ready;
}

bool Installed(std::initializer_list<const char*> programs)
{
	bool all = true;
	for (const char* program : programs) {
		// The loop goes on after a miss, so one run names each missing program in the list.
		if (!OnPath(program)) {
			ADD_FAILURE() << program << " is not installed (scripts/install-deps installs it)";
			all = false;
		}
	}
	return all;
}

Session::Session(bool managed, std::initializer_list<const char*> tools, bool setDisplay)
{
	bool installed =
	        Installed({"Xvfb"}) && Installed(tools) && (!managed || Installed({"openbox"}));
	if (!installed)
		return;
	if (!fServer.Start(setDisplay)) {
		ADD_FAILURE() << "Xvfb did not start";
		return;
	}
	if (managed && !fServer.StartWindowManager()) {
		ADD_FAILURE() << "openbox did not start";
		return;
	}
	fStarted = true;
}

} // namespace XTest
