// Single launch: one instance of an application per user and desktop
// session. The first instance listens on a Unix socket named after its
// signature and its display; a later start on the same display connects,
// hands over its arguments (paths made absolute) and exits.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Message.h"
#include "SupportDefs.h"

namespace Launch {

// The largest hand-over request a server reads; longer ones are refused
// before anything is allocated for them.
inline constexpr uint32 kMaxRequestSize = 1024 * 1024;
// First word of a request: the magic, then the flattened message's length.
inline constexpr uint32 kRequestMagic = 'VSLR';

// The folder for the user's sockets: $XDG_RUNTIME_DIR when it is an absolute
// path to a folder of ours, else /tmp/vistel-<uid>, made with mode 0700 and
// checked (a real folder, not a link, owned by us, mode 0700). Empty with
// *error set when no safe folder can be had.
std::string RuntimeFolder(status_t* error);

// The desktop session a start belongs to, from $DISPLAY: the X display
// with its screen made explicit (":0" and ":0.0" are one session, as are
// "unix:0" and ":0"). Empty without a display.
std::string SessionName();
std::string NormalizeDisplay(const std::string& display);

// The socket's path for a signature: the folder plus a name made of the
// signature's letters, digits, '.', '-' (others become '_'), then, for a
// session, '@' and the session's name (letters, digits, '.', ':', '-';
// others as '_' and two hex digits, so two sessions never share a name).
// Empty when it would not fit a socket address.
std::string SocketPath(const std::string& folder, const std::string& signature,
                       const std::string& session = {});

// A startup-notification id ($DESKTOP_STARTUP_ID) as a hand-over may carry
// it: 1 to 255 printable ASCII characters. Anything else is dropped.
bool StartupIdAllowed(const std::string& id);

// Whether a connecting peer may hand over: only our own user.
bool PeerAllowed(uid_t peerUser, uid_t ourUser);

// The hand-over message for a command line (program name first): relative
// paths joined to folder, so they mean at the running instance what they
// meant here (kept as they are when folder is empty, and then refused by
// the server). B_ARGV_RECEIVED with "argc", "argv", "cwd"; without arguments
// beyond the name, B_SILENT_RELAUNCH. A startup id, when allowed, travels
// as the string "startup_id" so the running instance can end the launch's
// busy feedback.
BMessage HandOverMessage(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& startupId = {});

// What a server accepts from a peer: B_ARGV_RECEIVED with at least the
// program name in "argv", or B_SILENT_RELAUNCH. Returns a fresh message with
// only the known fields, so nothing else a peer added travels on.
status_t CheckRequest(const BMessage& request, BMessage* clean);

// Reads exactly size bytes before deadline (system_time() µs).
status_t ReadWithDeadline(int fd, void* buffer, size_t size, bigtime_t deadline);

// Sends one request on a connected socket and waits for the server's answer.
status_t SendRequest(int socket, const BMessage& request);

// Accepts hand-overs on its own thread, reading every open connection as
// its bytes come, each with a deadline, so silent or slow peers never hold
// up a real launch; gives every accepted request to deliver (on that
// thread). Owns the listening socket, the open connections and the socket
// file, which it removes when stopped if it is still its own.
class Server
{
public:
	using Deliver = std::function<status_t(BMessage& request)>;

	~Server();

	// Listens on path; the caller has made sure nobody else does.
	static std::unique_ptr<Server> Listen(const std::string& path, status_t* error);

	status_t Start(Deliver deliver);
	// Ends the thread and removes the socket file. Safe to call twice.
	void Stop();

	const std::string& Path() const { return fPath; }

private:
	Server() = default;
	static status_t ThreadEntry(void* data);
	struct Connection;

	void Serve();
	void Accept(std::vector<Connection>& connections);
	// Reads what has arrived; true when the connection is done with.
	bool Read(Connection& connection);
	status_t Hand(const std::vector<char>& request);
	void Finish(Connection& connection, status_t status);

	std::string fPath;
	int fSocket = -1;
	int fWakePipe[2] = {-1, -1};
	dev_t fDevice = 0;
	ino_t fInode = 0;
	thread_id fThread = -1;
	Deliver fDeliver;
};

// The outcome of claiming a signature.
enum class Claim
{
	kServing,    // we are the first instance; *server listens
	kHandedOver, // another instance runs and took the request
	kFailed,     // neither: run alone (error says why)
};

// Under a lock file beside the socket of signature and session: connects
// to a running instance and hands it request, or, when nobody listens (no
// socket, or a stale one that refuses connections), removes the stale file
// and listens.
Claim ClaimSignature(const std::string& folder, const std::string& signature,
                     const BMessage& request, std::unique_ptr<Server>* server, status_t* error,
                     const std::string& session = {});

} // namespace Launch
