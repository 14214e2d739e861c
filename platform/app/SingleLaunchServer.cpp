// The single-launch server: listens on the application's socket, checks
// each peer and each request, and hands accepted requests on.
#include "SingleLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "OS.h"

namespace Launch {

namespace {

constexpr int kServerTimeoutMs = 2000;
constexpr int kBacklog = 8;

status_t ErrnoStatus(int error)
{
	return error == 0 ? B_ERROR : -error;
}

void Answer(int connection, status_t status)
{
	int32 answer = status;
	// A peer that has gone away does not care; nothing to do about it.
	[[maybe_unused]] ssize_t written = send(connection, &answer, sizeof(answer), MSG_NOSIGNAL);
}

// Reads one request: the header, then at most kMaxRequestSize bytes.
status_t ReadRequest(int connection, BMessage* request)
{
	bigtime_t deadline = system_time() + static_cast<bigtime_t>(kServerTimeoutMs) * 1000;
	uint32 header[2];
	status_t status = ReadWithDeadline(connection, header, sizeof(header), deadline);
	if (status != B_OK)
		return status;
	if (header[0] != kRequestMagic || header[1] == 0 || header[1] > kMaxRequestSize)
		return B_BAD_DATA;
	std::vector<char> bytes(header[1]);
	status = ReadWithDeadline(connection, bytes.data(), bytes.size(), deadline);
	if (status != B_OK)
		return status;
	return request->Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
}

} // namespace

std::unique_ptr<Server> Server::Listen(const std::string& path, status_t* error)
{
	sockaddr_un address;
	std::memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	if (path.empty() || path.size() >= sizeof(address.sun_path)) {
		*error = B_NAME_TOO_LONG;
		return nullptr;
	}
	std::memcpy(address.sun_path, path.c_str(), path.size());

	std::unique_ptr<Server> server(new Server);
	server->fPath = path;
	server->fSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (server->fSocket < 0 || pipe2(server->fWakePipe, O_CLOEXEC) != 0) {
		*error = ErrnoStatus(errno);
		return nullptr;
	}
	// The folder is private already; the socket says so too.
	mode_t mask = umask(0077);
	int bound = bind(server->fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
	int bindError = errno;
	umask(mask);
	struct stat info;
	if (bound != 0 || listen(server->fSocket, kBacklog) != 0 || stat(path.c_str(), &info) != 0) {
		*error = ErrnoStatus(bound != 0 ? bindError : errno);
		if (bound == 0)
			unlink(path.c_str());
		return nullptr;
	}
	server->fDevice = info.st_dev;
	server->fInode = info.st_ino;
	*error = B_OK;
	return server;
}

Server::~Server()
{
	Stop();
	for (int fd : {fSocket, fWakePipe[0], fWakePipe[1]}) {
		if (fd >= 0)
			close(fd);
	}
}

status_t Server::Start(Deliver deliver)
{
	if (fThread >= 0)
		return B_BAD_VALUE;
	fDeliver = std::move(deliver);
	thread_id thread = spawn_thread(ThreadEntry, "single launch", B_NORMAL_PRIORITY, this);
	if (thread < 0)
		return thread;
	fThread = thread;
	return resume_thread(thread);
}

void Server::Stop()
{
	if (fThread >= 0) {
		char wake = 1;
		[[maybe_unused]] ssize_t written = write(fWakePipe[1], &wake, 1);
		status_t result;
		wait_for_thread(fThread, &result);
		fThread = -1;
	}
	if (fSocket < 0 || fPath.empty())
		return;
	// Another instance may have replaced a socket it took for stale; leave
	// that one alone.
	struct stat info;
	if (lstat(fPath.c_str(), &info) == 0 && info.st_dev == fDevice && info.st_ino == fInode)
		unlink(fPath.c_str());
	fPath.clear();
}

status_t Server::ThreadEntry(void* data)
{
	static_cast<Server*>(data)->Serve();
	return B_OK;
}

void Server::Serve()
{
	for (;;) {
		pollfd waits[2] = {{fSocket, POLLIN, 0}, {fWakePipe[0], POLLIN, 0}};
		int ready = poll(waits, 2, -1);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready < 0 || (waits[1].revents & (POLLIN | POLLHUP)) != 0)
			return;
		if ((waits[0].revents & POLLIN) == 0)
			continue;
		int connection = accept4(fSocket, nullptr, nullptr, SOCK_CLOEXEC);
		if (connection < 0)
			continue;
		HandleConnection(connection);
		close(connection);
	}
}

void Server::HandleConnection(int connection)
{
	ucred peer;
	socklen_t length = sizeof(peer);
	if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
	    length != sizeof(peer) || !PeerAllowed(peer.uid, geteuid())) {
		Answer(connection, B_NOT_ALLOWED);
		return;
	}
	BMessage request;
	BMessage clean;
	status_t status = ReadRequest(connection, &request);
	if (status == B_OK)
		status = CheckRequest(request, &clean);
	if (status == B_OK)
		status = fDeliver(clean);
	Answer(connection, status);
}

} // namespace Launch
