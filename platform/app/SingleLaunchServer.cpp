// The single-launch server: listens on the application's socket, checks
// each peer and each request, and hands accepted requests on.
#include "SingleLaunch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "OS.h"

namespace Launch {

namespace {

// How long a peer has to send its whole request after connecting.
constexpr bigtime_t kServerTimeout = 2000000;
// Connections read at once; beyond this the oldest is dropped, so a flood
// of silent peers costs a bounded amount and a fresh launch still gets in.
constexpr size_t kMaxConnections = 64;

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

bool PeerIsUs(int connection)
{
	ucred peer;
	socklen_t length = sizeof(peer);
	return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 &&
	       length == sizeof(peer) && PeerAllowed(peer.uid, geteuid());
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
	// Non-blocking: the server accepts until nobody waits, then serves.
	server->fSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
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
	if (bound != 0 || listen(server->fSocket, SOMAXCONN) != 0 || stat(path.c_str(), &info) != 0) {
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

// One peer's request as it arrives: the header, then the body it announces.
struct Server::Connection
{
	int fd = -1;
	bigtime_t deadline = 0;
	uint32 header[2] = {0, 0};
	size_t headerBytes = 0;
	std::vector<char> body;
};

status_t Server::ThreadEntry(void* data)
{
	static_cast<Server*>(data)->Serve();
	return B_OK;
}

void Server::Serve()
{
	std::vector<Connection> connections;
	for (;;) {
		std::vector<pollfd> waits = {{fSocket, POLLIN, 0}, {fWakePipe[0], POLLIN, 0}};
		bigtime_t now = system_time();
		bigtime_t nearest = B_INFINITE_TIMEOUT;
		for (const Connection& connection : connections) {
			waits.push_back({connection.fd, POLLIN, 0});
			nearest = std::min(nearest, connection.deadline);
		}
		int timeout = nearest == B_INFINITE_TIMEOUT
		                      ? -1
		                      : static_cast<int>(std::max<bigtime_t>(nearest - now, 0) / 1000 + 1);
		int ready = poll(waits.data(), waits.size(), timeout);
		if (ready < 0 && errno != EINTR)
			break;
		if ((waits[1].revents & (POLLIN | POLLHUP)) != 0)
			break;
		now = system_time();
		// Read before accepting, so the indices still match the waits.
		for (size_t i = connections.size(); i-- > 0;) {
			Connection& connection = connections[i];
			bool done;
			if (ready > 0 && waits[i + 2].revents != 0)
				done = Read(connection);
			else if (connection.deadline <= now) {
				Finish(connection, B_TIMED_OUT);
				done = true;
			} else
				done = false;
			if (done)
				connections.erase(connections.begin() + static_cast<ptrdiff_t>(i));
		}
		if (ready > 0 && (waits[0].revents & POLLIN) != 0)
			Accept(connections);
	}
	for (Connection& connection : connections)
		Finish(connection, B_CANCELED);
}

void Server::Accept(std::vector<Connection>& connections)
{
	for (;;) {
		int fd = accept4(fSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
		if (fd < 0)
			return;
		Connection connection;
		connection.fd = fd;
		if (!PeerIsUs(fd)) {
			Finish(connection, B_NOT_ALLOWED);
			continue;
		}
		if (connections.size() >= kMaxConnections) {
			Finish(connections.front(), B_BUSY);
			connections.erase(connections.begin());
		}
		connection.deadline = system_time() + kServerTimeout;
		connections.push_back(std::move(connection));
	}
}

bool Server::Read(Connection& connection)
{
	char chunk[16 * 1024];
	for (;;) {
		bool inHeader = connection.headerBytes < sizeof(connection.header);
		char* into = inHeader ? reinterpret_cast<char*>(connection.header) + connection.headerBytes
		                      : chunk;
		// The body grows as its bytes come, not by what the header claims.
		size_t wanted =
		        inHeader ? sizeof(connection.header) - connection.headerBytes
		                 : std::min(sizeof(chunk), connection.header[1] - connection.body.size());
		ssize_t got = read(connection.fd, into, wanted);
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			return false;
		if (got <= 0) {
			Finish(connection, got == 0 ? B_ERROR : ErrnoStatus(errno));
			return true;
		}
		if (inHeader) {
			connection.headerBytes += static_cast<size_t>(got);
			if (connection.headerBytes == sizeof(connection.header) &&
			    (connection.header[0] != kRequestMagic || connection.header[1] == 0 ||
			     connection.header[1] > kMaxRequestSize)) {
				Finish(connection, B_BAD_DATA);
				return true;
			}
			continue;
		}
		connection.body.insert(connection.body.end(), chunk, chunk + got);
		if (connection.body.size() < connection.header[1])
			continue;
		Finish(connection, Hand(connection.body));
		return true;
	}
}

status_t Server::Hand(const std::vector<char>& bytes)
{
	BMessage request;
	BMessage clean;
	status_t status = request.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
	if (status == B_OK)
		status = CheckRequest(request, &clean);
	if (status == B_OK)
		status = fDeliver(clean);
	return status;
}

void Server::Finish(Connection& connection, status_t status)
{
	Answer(connection.fd, status);
	close(connection.fd);
	connection.fd = -1;
}

} // namespace Launch
