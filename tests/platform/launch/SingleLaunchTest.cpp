// The single-launch pieces in one process: the folder checks, the request
// rules, and a server facing stale sockets, hostile requests and other users.
#include "SingleLaunch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <mutex>
#include <vector>

#include "AppDefs.h"
#include "AppResources.h"
#include "LaunchTestSupport.h"
#include "Roster.h"

using TestSupport::TempFolder;

namespace {

// Records what a server delivers. Delivery happens on the server's thread
// before the client gets its answer, so a test that has its answer can read.
class Recorder
{
public:
	Launch::Server::Deliver Callback()
	{
		return [this](BMessage& message) {
			std::lock_guard<std::mutex> lock(fLock);
			fMessages.push_back(message);
			return B_OK;
		};
	}

	// Hands out a copy taken under the lock, so a test can index the result while the server's
	// thread may still be appending.
	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fMessages;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fMessages;
};

// The fixed folder "/work" would go in front of a relative path, so the tests pass absolute ones.
// With the program name alone the result is a B_SILENT_RELAUNCH message, not B_ARGV_RECEIVED.
BMessage Arguments(std::vector<std::string> arguments)
{
	return Launch::HandOverMessage(arguments, "/work");
}

// Reads the field index by index until FindString fails, so a message without the field gives an
// empty vector.
std::vector<std::string> Strings(const BMessage& message, const char* name)
{
	std::vector<std::string> strings;
	const char* string;
	for (int32 i = 0; message.FindString(name, i, &string) == B_OK; i++)
		strings.push_back(string);
	return strings;
}

// Sends bytes as they are, without the framing that SendRequest would add, and returns the
// server's answer. It takes over fd and closes it. When no whole answer arrives the result is 1,
// which differs from B_OK, so callers see a dropped connection as a refusal.
int32 SendRaw(int fd, const void* bytes, size_t size)
{
	EXPECT_EQ(write(fd, bytes, size), static_cast<ssize_t>(size));
	// Ends the sending side, so the server sees a short request as finished instead of waiting for
	// the rest; the answer can still be read.
	shutdown(fd, SHUT_WR);
	int32 answer = 1;
	if (read(fd, &answer, sizeof(answer)) != sizeof(answer))
		answer = 1; // closed without an answer
	close(fd);
	return answer;
}

// Gives each test a server that listens but does not answer yet. The tests call Start themselves,
// because one of them has to fork before the server's thread exists.
class SingleLaunchServerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fPath = Launch::SocketPath(fFolder.Path(), "application/x-vnd.Vistel-Test");
		status_t error;
		fServer = Launch::Server::Listen(fPath, &error);
		ASSERT_NE(fServer, nullptr) << error;
	}

	// One request on a connection of its own, returning what the server answered. The check on fd
	// is an EXPECT because ASSERT cannot be used in a function that returns a value.
	status_t Send(const BMessage& message)
	{
		int fd = LaunchTest::Connect(fPath);
		EXPECT_GE(fd, 0);
		status_t status = Launch::SendRequest(fd, message);
		close(fd);
		return status;
	}

	// Declared before the server so that it is destroyed after it: the socket lies in this folder.
	TempFolder fFolder{"launch"};
	std::string fPath;
	std::unique_ptr<Launch::Server> fServer;
	Recorder fRecorder;
};

} // namespace

TEST(SingleLaunchTest, ProgramsWithoutResourcesLaunchAsOften)
{
	EXPECT_EQ(get_app_resources(), nullptr);
	EXPECT_EQ(get_app_launch_mode(), B_MULTIPLE_LAUNCH);
}

TEST(SingleLaunchTest, RuntimeFolderMustBeOursAndPrivate)
{
	TempFolder folder{"launch"};
	const char* saved = std::getenv("XDG_RUNTIME_DIR");
	// Copied because the setenv calls below may invalidate the pointer that getenv returned.
	std::string savedValue = saved != nullptr ? saved : "";
	status_t error;

	setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
	EXPECT_EQ(Launch::RuntimeFolder(&error), folder.Path());

	// Loose permissions or a link: the folder is not used.
	chmod(folder.Path().c_str(), 0755);
	// Mode 0755 lets other users in. Which folder is returned instead is left open; it just must
	// not be this one.
	EXPECT_NE(Launch::RuntimeFolder(&error), folder.Path());
	chmod(folder.Path().c_str(), 0700);
	// The folder is back at 0700 here, so being a link is the one thing left to refuse.
	std::string link = folder.Path() + "-link";
	ASSERT_EQ(symlink(folder.Path().c_str(), link.c_str()), 0);
	setenv("XDG_RUNTIME_DIR", link.c_str(), 1);
	EXPECT_NE(Launch::RuntimeFolder(&error), link);
	unlink(link.c_str());

	// Later tests in this process see the same environment, so a variable that was unset is
	// removed again, not left as an empty string.
	if (saved != nullptr)
		setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
	else
		unsetenv("XDG_RUNTIME_DIR");
}

TEST(SingleLaunchTest, SocketNamesAreSanitisedAndBounded)
{
	EXPECT_EQ(Launch::SocketPath("/run/user/1", "application/x-vnd.Qel-Vistel"),
	          "/run/user/1/launch-application_x-vnd.qel-vistel");
	// Both slashes and the space turn into underscores, so a signature holding "/../" cannot lead
	// out of the folder.
	EXPECT_EQ(Launch::SocketPath("/r", "a/../b c"), "/r/launch-a_.._b_c");
	// 200 characters do not fit a Unix socket address, whose path field has 108 bytes on Linux.
	// The answer is an empty path and not a shortened one, which two signatures could share.
	EXPECT_EQ(Launch::SocketPath("/r", std::string(200, 'x')), "");
}

TEST(SingleLaunchTest, EachDisplayIsASessionOfItsOwn)
{
	// A missing screen number becomes ".0" and the "unix" host is dropped, so spellings of the
	// same display meet in one session. Names that do not parse, such as "odd" and ":x", pass
	// through unchanged.
	struct Case
	{
		const char* display;
		const char* session;
	} cases[] = {
	        {":0", ":0.0"},
	        {":0.0", ":0.0"},
	        {"unix:0", ":0.0"},
	        {":1.1", ":1.1"},
	        {"localhost:10", "localhost:10.0"},
	        {"localhost:10.0", "localhost:10.0"},
	        {"odd", "odd"},
	        {":x", ":x"},
	};
	for (const Case& display : cases)
		EXPECT_EQ(Launch::NormalizeDisplay(display.display), display.session) << display.display;

	EXPECT_EQ(Launch::SocketPath("/r", "application/x-vnd.Qel-Vistel", ":0.0"),
	          "/r/launch-application_x-vnd.qel-vistel@:0.0");
	EXPECT_EQ(Launch::SocketPath("/r", "a", ""), "/r/launch-a");
	// Escaped so that no two sessions share a socket.
	EXPECT_EQ(Launch::SocketPath("/r", "a", "h/x_y:0.0"), "/r/launch-a@h_2fx_5fy:0.0");
	// The underscore is escaped too, as _5f. Otherwise the literal "h_2f" would look the same as
	// "h/", whose slash is written _2f.
	EXPECT_NE(Launch::SocketPath("/r", "a", "h_2f:0.0"), Launch::SocketPath("/r", "a", "h/:0.0"));
}

TEST(SingleLaunchTest, HandOverCarriesOnlyAPlainStartupId)
{
	BMessage clean;
	// The program name alone makes a relaunch message and a second argument makes an argv message;
	// the startup id has to survive in both kinds.
	for (const char* what : {"argv", "relaunch"}) {
		std::vector<std::string> arguments = {"vistel"};
		if (std::string(what) == "argv")
			arguments.push_back("a.png");
		BMessage message = Launch::HandOverMessage(arguments, "/w", "gio-1_TIME42");
		ASSERT_EQ(Launch::CheckRequest(message, &clean), B_OK) << what;
		EXPECT_EQ(Strings(clean, "startup_id"), std::vector<std::string>{"gio-1_TIME42"}) << what;
	}
	for (const std::string& refused :
	     {std::string("a\nb"), std::string(256, 'x'), std::string("\x7f")}) {
		BMessage message = Arguments({"vistel", "/a.png"});
		// Added by hand after the message is built, so that it is CheckRequest, on the receiving
		// side, that has to reject the id. The request itself still passes, without the id.
		message.AddString("startup_id", refused.c_str());
		ASSERT_EQ(Launch::CheckRequest(message, &clean), B_OK);
		EXPECT_FALSE(clean.HasString("startup_id")) << refused.size();
	}
}

TEST(SingleLaunchTest, HandOverMakesPathsAbsolute)
{
	BMessage message =
	        Launch::HandOverMessage({"vistel", "a.png", "../b.png", "/c.png"}, "/home/u");
	EXPECT_EQ(message.what, static_cast<uint32>(B_ARGV_RECEIVED));
	// The program name stays as it is, relative paths get the folder in front, and ".." is kept
	// unresolved.
	EXPECT_EQ(Strings(message, "argv"),
	          (std::vector<std::string>{"vistel", "/home/u/a.png", "/home/u/../b.png", "/c.png"}));
	EXPECT_EQ(Strings(message, "cwd"), std::vector<std::string>{"/home/u"});

	EXPECT_EQ(Launch::HandOverMessage({"vistel"}, "/home/u").what,
	          static_cast<uint32>(B_SILENT_RELAUNCH));
}

TEST(SingleLaunchTest, RequestsAreCheckedAndCleaned)
{
	BMessage clean;
	BMessage extra = Arguments({"vistel", "/a.png"});
	// An unknown field does not fail the request; it is simply not carried over into the clean
	// message.
	extra.AddString("evil", "x");
	ASSERT_EQ(Launch::CheckRequest(extra, &clean), B_OK);
	EXPECT_FALSE(clean.HasString("evil"));
	EXPECT_EQ(Strings(clean, "argv"), (std::vector<std::string>{"vistel", "/a.png"}));

	// Four requests that must fail: a relative path after the program name, no argv at all, an
	// argv of the wrong type, and an unknown message code.
	BMessage relative(B_ARGV_RECEIVED);
	relative.AddString("argv", "vistel");
	relative.AddString("argv", "a.png");
	BMessage empty(B_ARGV_RECEIVED);
	BMessage numbers(B_ARGV_RECEIVED);
	numbers.AddInt32("argv", 5);
	BMessage unknown('what');
	for (const BMessage* refused : {&relative, &empty, &numbers, &unknown})
		EXPECT_NE(Launch::CheckRequest(*refused, &clean), B_OK) << refused->what;
	EXPECT_EQ(Launch::CheckRequest(BMessage(B_SILENT_RELAUNCH), &clean), B_OK);
}

TEST_F(SingleLaunchServerTest, DeliversRequestsAndRemovesItsSocket)
{
	ASSERT_EQ(fServer->Start(fRecorder.Callback()), B_OK);
	EXPECT_EQ(Send(Arguments({"vistel", "/x/a.png"})), B_OK);
	EXPECT_EQ(Send(BMessage(B_SILENT_RELAUNCH)), B_OK);
	std::vector<BMessage> messages = fRecorder.Messages();
	ASSERT_EQ(messages.size(), 2u);
	// The order is certain because each Send waits for its answer before the next one starts.
	EXPECT_EQ(Strings(messages[0], "argv"), (std::vector<std::string>{"vistel", "/x/a.png"}));
	EXPECT_EQ(messages[1].what, static_cast<uint32>(B_SILENT_RELAUNCH));

	fServer->Stop();
	struct stat info;
	EXPECT_NE(lstat(fPath.c_str(), &info), 0);
}

TEST_F(SingleLaunchServerTest, RefusesHostileRequestsAndKeepsServing)
{
	ASSERT_EQ(fServer->Start(fRecorder.Callback()), B_OK);
	// The header is two 32-bit values, the magic and the body's size. This one announces a single
	// byte more than the limit and sends no body.
	uint32 oversized[2] = {Launch::kRequestMagic, Launch::kMaxRequestSize + 1};
	uint32 wrongMagic[2] = {'nope', 8};
	// Eight bytes of header and 64 of body. The header copied over the front is valid, so the
	// refusal has to come from reading the body.
	std::vector<uint8> garbage(8 + 64, 0xa5);
	uint32 garbageHeader[2] = {Launch::kRequestMagic, 64};
	std::memcpy(garbage.data(), garbageHeader, sizeof(garbageHeader));
	// Announces 1000 bytes and sends none; the last case reuses it and stops after 3 of the
	// header's 8 bytes.
	uint32 truncated[2] = {Launch::kRequestMagic, 1000};
	struct Case
	{
		const char* name;
		const void* bytes;
		size_t size;
	} cases[] = {
	        {"oversized", oversized, sizeof(oversized)},
	        {"wrong magic", wrongMagic, sizeof(wrongMagic)},
	        {"garbage body", garbage.data(), garbage.size()},
	        {"truncated body", truncated, sizeof(truncated)},
	        {"half a header", truncated, 3},
	};
	for (const Case& hostile : cases) {
		int fd = LaunchTest::Connect(fPath);
		ASSERT_GE(fd, 0) << hostile.name;
		EXPECT_NE(SendRaw(fd, hostile.bytes, hostile.size), B_OK) << hostile.name;
	}
	EXPECT_TRUE(fRecorder.Messages().empty());
	EXPECT_EQ(Send(Arguments({"vistel", "/still/served.png"})), B_OK);
	EXPECT_EQ(fRecorder.Messages().size(), 1u);
}

TEST_F(SingleLaunchServerTest, SilentPeersDoNotHoldUpARealLaunch)
{
	ASSERT_EQ(fServer->Start(fRecorder.Callback()), B_OK);
	// More than the server reads at once: the oldest are dropped for newer ones.
	std::vector<int> silent;
	for (int i = 0; i < 100; i++) {
		int fd = LaunchTest::Connect(fPath);
		ASSERT_GE(fd, 0) << i;
		silent.push_back(fd);
	}
	EXPECT_EQ(Send(Arguments({"vistel", "/real.png"})), B_OK);
	ASSERT_EQ(fRecorder.Messages().size(), 1u);
	EXPECT_EQ(Strings(fRecorder.Messages()[0], "argv"),
	          (std::vector<std::string>{"vistel", "/real.png"}));
	// Closed only after the real request was answered; closing them earlier would take away the
	// load the server is tested under.
	for (int fd : silent)
		close(fd);
}

TEST_F(SingleLaunchServerTest, RefusesAnotherUser)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "switching users needs root";
	// The socket's folder normally keeps other users out; open it up so the
	// peer check itself is what refuses.
	ASSERT_EQ(chmod(fFolder.Path().c_str(), 0777), 0);
	ASSERT_EQ(chmod(fPath.c_str(), 0777), 0);
	// Forked before the server thread exists; the connection waits in the
	// backlog until the server starts.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The group has to change first, because once the user is no longer root the process may
		// not change its group.
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(3);
		int fd = LaunchTest::Connect(fPath);
		if (fd < 0)
			_exit(4);
		// The exit code carries the result to the parent: 0 for the expected refusal, 1 for
		// another answer, 3 or 4 when the set-up failed. _exit keeps the child from running the
		// parent's exit handlers and test clean-up.
		_exit(Launch::SendRequest(fd, Arguments({"vistel", "/etc/shadow"})) == B_NOT_ALLOWED ? 0
		                                                                                     : 1);
	}
	ASSERT_EQ(fServer->Start(fRecorder.Callback()), B_OK);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
	EXPECT_TRUE(fRecorder.Messages().empty());
	EXPECT_EQ(Send(Arguments({"vistel", "/mine.png"})), B_OK);
	EXPECT_EQ(fRecorder.Messages().size(), 1u);
}

TEST(SingleLaunchTest, ClaimReplacesAStaleSocketThenHandsOver)
{
	TempFolder folder{"launch"};
	const std::string signature = "application/x-vnd.Vistel-Claim";
	LaunchTest::MakeStaleSocket(Launch::SocketPath(folder.Path(), signature));

	std::unique_ptr<Launch::Server> first;
	status_t error = B_ERROR;
	// Nobody answers on the stale socket, so the claim replaces it and this process becomes the
	// server.
	ASSERT_EQ(
	        Launch::ClaimSignature(folder.Path(), signature, Arguments({"vistel"}), &first, &error),
	        Launch::Claim::kServing)
	        << error;
	Recorder recorder;
	// Has to run before the second claim, which hands its arguments to this server.
	ASSERT_EQ(first->Start(recorder.Callback()), B_OK);

	std::unique_ptr<Launch::Server> second;
	EXPECT_EQ(Launch::ClaimSignature(folder.Path(), signature, Arguments({"vistel", "/a.png"}),
	                                 &second, &error),
	          Launch::Claim::kHandedOver);
	EXPECT_EQ(second, nullptr);
	// Just the second claim's arguments arrive; those of the first were not delivered to its own
	// server.
	ASSERT_EQ(recorder.Messages().size(), 1u);
	EXPECT_EQ(Strings(recorder.Messages()[0], "argv"),
	          (std::vector<std::string>{"vistel", "/a.png"}));
}
