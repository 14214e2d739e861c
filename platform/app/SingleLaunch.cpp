// Single launch: the private socket folder, the hand-over request on the
// wire, the claim of a signature and the server that accepts hand-overs.
#include "SingleLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "AppDefs.h"
#include "OS.h"

namespace Launch {

namespace {

// How long one side waits for the other during one hand-over.
constexpr int kClientTimeoutMs = 5000;

// Closes a descriptor when it goes out of scope.
class FileDescriptor
{
public:
	// Owns the descriptor it is given; -1 stands for none, so an object built from a failed open()
	// or socket() is harmless and its Get() shows the failure.
	explicit FileDescriptor(int fd = -1) : fFd(fd) {}
	~FileDescriptor()
	{
		if (fFd >= 0)
			close(fFd);
	}
	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;

	int Get() const { return fFd; }
	// Gives up ownership: the caller must close the result, and the destructor then finds -1 and
	// leaves it open.
	int Release()
	{
		int fd = fFd;
		fFd = -1;
		return fd;
	}

private:
	int fFd;
};

status_t ErrnoStatus(int error)
{
	// Negating an errno of 0 would give B_OK and turn a failure into a success, hence B_ERROR.
	return error == 0 ? B_ERROR : -error;
}

// A private folder must be ours alone: a real folder, owned by us, 0700.
bool IsPrivateFolder(const std::string& path)
{
	struct stat info;
	// lstat, not stat: a symbolic link is judged as itself and fails S_ISDIR, even if it points to
	// a proper folder.
	if (lstat(path.c_str(), &info) != 0)
		return false;
	return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0777) == 0700;
}

bool SetTimeouts(int fd, int milliseconds)
{
	// The two fields split the time: 1500 ms becomes 1 s and 500000 µs.
	timeval timeout = {milliseconds / 1000, static_cast<suseconds_t>(milliseconds % 1000) * 1000};
	return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) == 0 &&
	       setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout)) == 0;
}

status_t WriteAll(int fd, const void* buffer, size_t size)
{
	auto* bytes = static_cast<const uint8*>(buffer);
	while (size > 0) {
		// With MSG_NOSIGNAL a peer that hung up yields EPIPE here; a plain write would raise
		// SIGPIPE, which by default ends the process.
		ssize_t written = send(fd, bytes, size, MSG_NOSIGNAL);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return written == 0 ? B_ERROR : ErrnoStatus(errno);
		bytes += written;
		size -= static_cast<size_t>(written);
	}
	return B_OK;
}

bool MakeAddress(const std::string& path, sockaddr_un* address)
{
	std::memset(address, 0, sizeof(*address));
	address->sun_family = AF_UNIX;
	// An exact fit is refused too, because the terminating zero needs the last byte. That zero
	// comes from the memset above, as only path.size() bytes are copied.
	if (path.empty() || path.size() >= sizeof(address->sun_path))
		return false;
	std::memcpy(address->sun_path, path.c_str(), path.size());
	return true;
}

// Connects to path; the errno of a failed connect is kept in *error.
int ConnectTo(const std::string& path, int* error)
{
	sockaddr_un address;
	if (!MakeAddress(path, &address)) {
		*error = ENAMETOOLONG;
		return -1;
	}
	FileDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
	if (fd.Get() < 0) {
		*error = errno;
		return -1;
	}
	if (connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		*error = errno;
		return -1;
	}
	*error = 0;
	// Without Release the guard would close the connected socket on return.
	return fd.Release();
}

bool IsSocketFile(const std::string& path)
{
	struct stat info;
	return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

} // namespace

status_t ReadWithDeadline(int fd, void* buffer, size_t size, bigtime_t deadline)
{
	auto* bytes = static_cast<uint8*>(buffer);
	while (size > 0) {
		// Recomputed on each pass, so the deadline covers the whole read: a peer that trickles
		// single bytes cannot extend it.
		bigtime_t left = deadline - system_time();
		if (left <= 0)
			return B_TIMED_OUT;
		pollfd wait = {fd, POLLIN, 0};
		// Microseconds are rounded up to poll's milliseconds: 1 µs left gives (1 + 999) / 1000 =
		// 1, where plain division would give 0 and poll without waiting.
		int ready = poll(&wait, 1, static_cast<int>((left + 999) / 1000));
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready <= 0)
			return ready == 0 ? B_TIMED_OUT : ErrnoStatus(errno);
		ssize_t got = read(fd, bytes, size);
		if (got < 0 && errno == EINTR)
			continue;
		// Zero means the peer closed before all size bytes came; a partial read counts as a
		// failure.
		if (got <= 0)
			return got == 0 ? B_ERROR : ErrnoStatus(errno);
		bytes += got;
		size -= static_cast<size_t>(got);
	}
	return B_OK;
}

std::string RuntimeFolder(status_t* error)
{
	*error = B_OK;
	const char* runtime = std::getenv("XDG_RUNTIME_DIR");
	if (runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime))
		return runtime;
	std::string folder = "/tmp/vistel-" + std::to_string(geteuid());
	// An existing folder is no error yet: the check below decides whether it is really ours.
	if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
		*error = ErrnoStatus(errno);
		return {};
	}
	if (!IsPrivateFolder(folder)) {
		// Someone else's folder, a link or loose permissions: never use it.
		*error = B_NOT_ALLOWED;
		return {};
	}
	return folder;
}

// Brings spellings of one display to one form, so they lead to the same socket name: ":0",
// "unix:0" and ":0.0" all become ":0.0". Text that does not end in a numeric server and screen is
// returned unchanged.
std::string NormalizeDisplay(const std::string& display)
{
	size_t colon = display.rfind(':');
	if (colon == std::string::npos)
		return display;
	std::string host = display.substr(0, colon);
	std::string number = display.substr(colon + 1);
	size_t dot = number.find('.');
	std::string server = number.substr(0, dot);
	std::string screen = dot == std::string::npos ? "0" : number.substr(dot + 1);
	auto digits = [](const std::string& text) {
		return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
	};
	if (!digits(server) || !digits(screen))
		return display;
	// Both name the local server's socket.
	if (host == "unix")
		host.clear();
	return host + ":" + server + "." + screen;
}

std::string SessionName()
{
	const char* display = std::getenv("DISPLAY");
	return display != nullptr ? NormalizeDisplay(display) : std::string();
}

// Builds the socket's path, empty when it does not fit a socket address. The signature is
// lowercased, so spellings that differ only in case share one socket, and a '/' becomes '_', which
// keeps the name a single path component.
std::string SocketPath(const std::string& folder, const std::string& signature,
                       const std::string& session)
{
	std::string name = "launch-";
	for (char c : signature) {
		bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
		if (c >= 'A' && c <= 'Z')
			name.push_back(static_cast<char>(c - 'A' + 'a'));
		else
			name.push_back(plain ? c : '_');
	}
	if (!session.empty()) {
		name.push_back('@');
		for (char c : session) {
			auto byte = static_cast<unsigned char>(c);
			if (std::isalnum(byte) || c == '.' || c == ':' || c == '-') {
				name.push_back(c);
			} else {
				static const char kHex[] = "0123456789abcdef";
				// The underscore is not among the plain characters above, so it is escaped as well
				// ("_5f", while '/' gives "_2f"). An escape therefore cannot be confused with
				// literal text, and different sessions keep different names.
				name += {'_', kHex[byte >> 4], kHex[byte & 0xf]};
			}
		}
	}
	std::string path = folder + "/" + name;
	sockaddr_un address;
	// Room for the lock file's name too, which is longer; it is a plain file
	// but sharing one limit keeps the pair together.
	if (!MakeAddress(path, &address))
		return {};
	return path;
}

bool StartupIdAllowed(const std::string& id)
{
	if (id.empty() || id.size() > 255)
		return false;
	for (char c : id) {
		if (c < 0x20 || c > 0x7e)
			return false;
	}
	return true;
}

bool PeerAllowed(uid_t peerUser, uid_t ourUser)
{
	// An exact match: even uid 0 is refused when ours is 1000.
	return peerUser == ourUser;
}

BMessage HandOverMessage(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& startupId)
{
	// A lone program name means there is nothing to open, so the running instance only hears of
	// the relaunch.
	uint32 what = arguments.size() <= 1 ? uint32(B_SILENT_RELAUNCH) : uint32(B_ARGV_RECEIVED);
	BMessage message(what);
	if (StartupIdAllowed(startupId))
		message.AddString("startup_id", startupId.c_str());
	if (message.what == B_SILENT_RELAUNCH)
		return message;
	message.AddInt32("argc", static_cast<int32>(arguments.size()));
	for (size_t i = 0; i < arguments.size(); i++) {
		const std::string& argument = arguments[i];
		// Relative arguments are resolved here, while the sender's folder is known: "a.txt"
		// started in /home/u goes out as "/home/u/a.txt". With no folder they stay relative, and
		// CheckRequest refuses them.
		if (i == 0 || argument.empty() || argument[0] == '/' || folder.empty())
			message.AddString("argv", argument.c_str());
		else
			message.AddString("argv", (folder + "/" + argument).c_str());
	}
	message.AddString("cwd", folder.c_str());
	return message;
}

// Builds a new message from the known fields instead of passing the request on, so extra fields
// are dropped. *clean is assigned only on success.
status_t CheckRequest(const BMessage& request, BMessage* clean)
{
	if (request.what != B_SILENT_RELAUNCH && request.what != B_ARGV_RECEIVED)
		return B_BAD_VALUE;
	BMessage message(request.what);
	const char* startupId;
	if (request.FindString("startup_id", &startupId) == B_OK && StartupIdAllowed(startupId))
		message.AddString("startup_id", startupId);
	if (request.what == B_SILENT_RELAUNCH) {
		*clean = message;
		return B_OK;
	}
	const char* argument;
	int32 count = 0;
	for (; request.FindString("argv", count, &argument) == B_OK; count++) {
		// Our folder is not the sender's: only absolute paths mean the same here.
		if (count > 0 && argument[0] != '/' && argument[0] != '\0')
			return B_BAD_VALUE;
		message.AddString("argv", argument);
	}
	if (count == 0)
		return B_BAD_VALUE;
	// argc is the number of strings actually found, not the value the request carried.
	message.AddInt32("argc", count);
	const char* folder;
	if (request.FindString("cwd", &folder) == B_OK && folder[0] == '/')
		message.AddString("cwd", folder);
	*clean = message;
	return B_OK;
}

status_t SendRequest(int socket, const BMessage& request)
{
	ssize_t size = request.FlattenedSize();
	if (size <= 0 || static_cast<size_t>(size) > kMaxRequestSize)
		return B_BAD_VALUE;
	// Header and body go out as one block: two uint32 take 8 bytes, so a 100-byte message makes
	// 108. They stay in host byte order, since both ends of a Unix socket share the machine.
	std::vector<char> bytes(sizeof(uint32) * 2 + static_cast<size_t>(size));
	uint32 header[2] = {kRequestMagic, static_cast<uint32>(size)};
	std::memcpy(bytes.data(), header, sizeof(header));
	status_t status = request.Flatten(bytes.data() + sizeof(header), size);
	if (status != B_OK)
		return status;
	if (!SetTimeouts(socket, kClientTimeoutMs))
		return ErrnoStatus(errno);
	status_t written = WriteAll(socket, bytes.data(), bytes.size());
	// A server that refuses us answers and hangs up without reading, which
	// can break the write; its answer says more than the broken pipe.
	int32 answer = B_ERROR;
	status = ReadWithDeadline(socket, &answer, sizeof(answer),
	                          system_time() + static_cast<bigtime_t>(kClientTimeoutMs) * 1000);
	// When both directions failed, the write error is reported, as it came first.
	if (status != B_OK)
		return written != B_OK ? written : status;
	return answer;
}

// Settles whether this process serves the signature or hands its request to the one that does.
// *server is set only for kServing; for kFailed, *error holds the reason.
Claim ClaimSignature(const std::string& folder, const std::string& signature,
                     const BMessage& request, std::unique_ptr<Server>* server, status_t* error,
                     const std::string& session)
{
	std::string path = SocketPath(folder, signature, session);
	if (path.empty()) {
		*error = B_NAME_TOO_LONG;
		return Claim::kFailed;
	}
	// The lock makes "is anybody there? if not, I am" one step, so two
	// instances started together cannot both listen.
	FileDescriptor lock(
	        open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
	// Waits as long as another start holds the lock. It is held until this function returns, so it
	// also covers the hand-over or the start of listening.
	if (lock.Get() < 0 || flock(lock.Get(), LOCK_EX) != 0) {
		*error = ErrnoStatus(errno);
		return Claim::kFailed;
	}
	int connectError = 0;
	FileDescriptor peer(ConnectTo(path, &connectError));
	if (peer.Get() >= 0) {
		*error = SendRequest(peer.Get(), request);
		return *error == B_OK ? Claim::kHandedOver : Claim::kFailed;
	}
	// ECONNREFUSED means the file exists but nobody listens; it must go, since bind fails on an
	// existing path. ENOENT means there is nothing to remove. Any other error, or a file that is
	// not a socket, ends the claim with the file untouched.
	if (connectError == ECONNREFUSED && IsSocketFile(path)) {
		// Left by an instance that died without cleaning up.
		unlink(path.c_str());
	} else if (connectError != ENOENT) {
		*error = ErrnoStatus(connectError);
		return Claim::kFailed;
	}
	*server = Server::Listen(path, error);
	return *server != nullptr ? Claim::kServing : Claim::kFailed;
}

} // namespace Launch
