// BNode: an open file system node and its extended attributes.
#include "Node.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Directory.h"
#include "Path.h"
#include "private/StoragePrivate.h"

using Storage::ErrnoStatus;

namespace {

// Attribute names as Linux wants them; B_BAD_VALUE for unusable names.
status_t AttributeName(const char* name, std::string* full)
{
	// The length limit applies to the name as the caller gives it, before the prefix is added.
	if (name == nullptr || name[0] == '\0' || std::strlen(name) >= B_ATTR_NAME_LENGTH)
		return B_BAD_VALUE;
	*full = std::string("user.") + name;
	return B_OK;
}

status_t AttributeError(int error)
{
	// ENODATA means that the node has no such attribute. WriteAttr and BNodeInfo::SetType rely on
	// telling this apart from real failures.
	return error == ENODATA ? B_ENTRY_NOT_FOUND : ErrnoStatus(error);
}

// For descriptor 7 this is "/proc/self/fd/7", a link that the kernel resolves to the open node. It
// lets the path-based attribute calls work on an O_PATH handle, which the descriptor-based ones
// refuse.
std::string ProcPath(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

// fFd is 0 or more exactly when fStatus is B_OK, and Adopt and Unset keep it so. Methods may
// therefore test either one.
BNode::BNode() : fFd(-1), fPathOnly(false), fStatus(B_NO_INIT) {}

BNode::BNode(const char* path) : BNode()
{
	SetTo(path);
}

BNode::BNode(const entry_ref* ref) : BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry) : BNode()
{
	SetTo(entry);
}

BNode::BNode(const BDirectory* dir, const char* path) : BNode()
{
	SetTo(dir, path);
}

BNode::BNode(const BNode& other) : BNode()
{
	*this = other;
}

BNode& BNode::operator=(const BNode& other)
{
	if (this == &other)
		return *this;
	BNode::Unset();
	// Without a descriptor there is nothing to duplicate, so only the status is taken over.
	if (other.fFd < 0) {
		fStatus = other.fStatus;
		return *this;
	}
	// Each object closes its own descriptor, so it needs a duplicate and not the same number. Both
	// refer to one open file and share its position and status flags.
	int fd = fcntl(other.fFd, F_DUPFD_CLOEXEC, 0);
	fPathOnly = other.fPathOnly;
	Adopt(fd, fd >= 0 ? B_OK : ErrnoStatus(errno));
	return *this;
}

BNode::~BNode()
{
	BNode::Unset();
}

int BNode::OpenNode(const char* path, int flags, status_t* status)
{
	int fd = open(path, flags | O_CLOEXEC);
	// A node that may not be read can still be held with O_PATH, which needs no read permission on
	// the node itself. That is enough for GetStat and attribute access. O_DIRECTORY is passed on
	// so that a caller who wants a folder still gets nothing else.
	if (fd < 0 && errno == EACCES && (flags & O_ACCMODE) == O_RDONLY)
		fd = open(path, O_PATH | O_CLOEXEC | (flags & O_DIRECTORY));
	*status = fd >= 0 ? B_OK : ErrnoStatus(errno);
	return fd;
}

// Takes ownership of fd and closes the one held before. Without a descriptor the status must be an
// error, so B_OK together with -1 becomes B_ERROR.
status_t BNode::Adopt(int fd, status_t status)
{
	if (fFd >= 0)
		close(fFd);
	fFd = fd;
	fStatus = fd >= 0 ? B_OK : (status != B_OK ? status : B_ERROR);
	if (fd >= 0) {
		// Asks the descriptor itself whether it is an O_PATH handle, so callers need not say which
		// of OpenNode's two attempts succeeded.
		int flags = fcntl(fd, F_GETFL);
		fPathOnly = flags >= 0 && (flags & O_PATH) != 0;
	} else {
		fPathOnly = false;
	}
	return fStatus;
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	if (path == nullptr || path[0] == '\0')
		return fStatus = B_BAD_VALUE;
	status_t status;
	// Non-blocking so that a FIFO or device node opens without waiting.
	int fd = OpenNode(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, &status);
	return Adopt(fd, status);
}

status_t BNode::SetTo(const entry_ref* ref)
{
	std::string path;
	status_t status = Storage::RefToPath(ref, &path);
	if (status != B_OK) {
		// Unset resets fStatus, so the error is stored after it.
		Unset();
		return fStatus = status;
	}
	return SetTo(path.c_str());
}

status_t BNode::SetTo(const BEntry* entry)
{
	BPath path;
	status_t status = entry != nullptr ? entry->GetPath(&path) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return SetTo(path.Path());
}

status_t BNode::SetTo(const BDirectory* dir, const char* path)
{
	if (path != nullptr && path[0] == '/')
		return SetTo(path);
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(Storage::JoinPath(dir->PathName(), path).c_str());
}

void BNode::Unset()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
	fPathOnly = false;
	fStatus = B_NO_INIT;
}

status_t BNode::InitCheck() const
{
	return fStatus;
}

// Works on O_PATH handles too, and describes the node that was opened even if its path has since
// been renamed or removed.
status_t BNode::GetStat(struct stat* st) const
{
	if (fFd < 0)
		return B_NO_INIT;
	if (st == nullptr)
		return B_BAD_VALUE;
	return fstat(fFd, st) == 0 ? B_OK : ErrnoStatus(errno);
}

status_t BNode::Sync()
{
	if (fFd < 0)
		return B_NO_INIT;
	if (fPathOnly)
		return B_NOT_ALLOWED; // a bare handle cannot be flushed
	return fsync(fFd) == 0 ? B_OK : ErrnoStatus(errno);
}

// The whole value of an attribute (it may change between the size query
// and the read, hence the loop).
static status_t ReadWholeAttr(int fd, bool pathOnly, const std::string& name,
                              std::vector<char>* value)
{
	std::string proc = ProcPath(fd);
	for (int attempt = 0; attempt < 8; attempt++) {
		// A null buffer of size 0 asks only for the length of the value.
		ssize_t size = pathOnly ? getxattr(proc.c_str(), name.c_str(), nullptr, 0)
		                        : fgetxattr(fd, name.c_str(), nullptr, 0);
		if (size < 0)
			return AttributeError(errno);
		value->resize(size);
		ssize_t got = pathOnly ? getxattr(proc.c_str(), name.c_str(), value->data(), size)
		                       : fgetxattr(fd, name.c_str(), value->data(), size);
		if (got >= 0) {
			// The value may have become shorter since the size was asked, so the vector is cut to
			// what was read.
			value->resize(got);
			return B_OK;
		}
		// ERANGE means that the value has grown past the buffer, and only then is another round
		// worthwhile. After eight such rounds the result is B_BUSY.
		if (errno != ERANGE)
			return AttributeError(errno);
	}
	return B_BUSY;
}

// The type is ignored. The whole value is fetched and the wanted part copied, because Linux has no
// call for reading part of an attribute.
ssize_t BNode::ReadAttr(const char* name, type_code /*type*/, off_t offset, void* buffer,
                        size_t length) const
{
	if (fFd < 0)
		return B_NO_INIT;
	std::string full;
	if (AttributeName(name, &full) != B_OK || offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	std::vector<char> value;
	status_t status = ReadWholeAttr(fFd, fPathOnly, full, &value);
	if (status != B_OK)
		return status;
	if ((size_t)offset >= value.size())
		return 0;
	// Cut to what lies after offset: with a value of 10 bytes, offset 8 and length 5, the count is
	// 2. The test above keeps the subtraction from wrapping.
	size_t count = min_c(min_c(length, value.size() - (size_t)offset), (size_t)SSIZE_MAX);
	if (count > 0)
		std::memcpy(buffer, value.data() + offset, count);
	return static_cast<ssize_t>(count);
}

// At offset 0 the data replaces the whole value, even a longer one. At a later offset the old
// value is read, changed and written back, since an attribute can only be set as a whole.
ssize_t BNode::WriteAttr(const char* name, type_code /*type*/, off_t offset, const void* buffer,
                         size_t length)
{
	if (fFd < 0)
		return B_NO_INIT;
	std::string full;
	if (AttributeName(name, &full) != B_OK || offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	std::vector<char> value;
	if (offset > 0) {
		status_t status = ReadWholeAttr(fFd, fPathOnly, full, &value);
		// A missing attribute counts as an empty value that is about to be extended.
		if (status != B_OK && status != B_ENTRY_NOT_FOUND)
			return status;
		// Only ever grows the value, filling the gap with zeros: 4 old bytes, offset 6 and length
		// 3 give 9 bytes, of which 4 and 5 are zero. Bytes after the written part are kept.
		if (value.size() < (size_t)offset + length)
			value.resize((size_t)offset + length, 0);
	} else {
		value.resize(length);
	}
	if (length > 0)
		std::memcpy(value.data() + offset, buffer, length);
	int result =
	        fPathOnly ? setxattr(ProcPath(fFd).c_str(), full.c_str(), value.data(), value.size(), 0)
	                  : fsetxattr(fFd, full.c_str(), value.data(), value.size(), 0);
	return result == 0 ? (ssize_t)length : AttributeError(errno);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (fFd < 0)
		return B_NO_INIT;
	std::string full;
	if (AttributeName(name, &full) != B_OK)
		return B_BAD_VALUE;
	int result = fPathOnly ? removexattr(ProcPath(fFd).c_str(), full.c_str())
	                       : fremovexattr(fFd, full.c_str());
	return result == 0 ? B_OK : AttributeError(errno);
}

ssize_t BNode::GetAttrSize(const char* name) const
{
	if (fFd < 0)
		return B_NO_INIT;
	std::string full;
	if (AttributeName(name, &full) != B_OK)
		return B_BAD_VALUE;
	// Asks for the length without fetching the value; an empty attribute gives 0 and a missing one
	// B_ENTRY_NOT_FOUND.
	ssize_t size = fPathOnly ? getxattr(ProcPath(fFd).c_str(), full.c_str(), nullptr, 0)
	                         : fgetxattr(fFd, full.c_str(), nullptr, 0);
	return size >= 0 ? size : AttributeError(errno);
}
