// BDirectory: an open folder, its listing and the entries made in it.
#include "Directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "File.h"
#include "Path.h"
#include "private/StoragePrivate.h"

using Storage::ErrnoStatus;

namespace {

// Keeps a folder open through the BNode descriptor, together with its resolved path, device and
// inode. The SetTo variants work out a path and end in OpenPath, which drops the old state before
// it takes on the new; a failure leaves the object unset with the error as its status. Lookups by
// name and the creating methods turn names into full paths through ChildPath. Iteration instead
// reads a directory stream of its own, opened on first use and kept until Unset, and builds its
// refs from the stored device and inode.
bool IsDotOrDotDot(const char* name)
{
	return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

int32 Flavor(mode_t mode)
{
	if (S_ISLNK(mode))
		return B_SYMLINK_NODE;
	if (S_ISDIR(mode))
		return B_DIRECTORY_NODE;
	return B_FILE_NODE;
}

} // namespace

// The other constructors delegate here first because SetTo and operator= begin with Unset, which
// would otherwise close and free uninitialised pointers.
BDirectory::BDirectory() : fPath(nullptr), fListing(nullptr), fDevice(0), fInode(0) {}

BDirectory::BDirectory(const char* path) : BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref) : BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry) : BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) : BDirectory()
{
	SetTo(dir, path);
}

BDirectory::BDirectory(const BDirectory& other) : BDirectory()
{
	*this = other;
}

BDirectory& BDirectory::operator=(const BDirectory& other)
{
	// Without this test, Unset would free the path that is about to be copied.
	if (this == &other)
		return *this;
	// The listing is not carried over: the copy starts its own walk from the beginning.
	Unset();
	BNode::operator=(other);
	if (InitCheck() == B_OK) {
		fPath = strdup(other.fPath);
		fDevice = other.fDevice;
		fInode = other.fInode;
		// Methods use fPath as soon as InitCheck passes, so an object without a path must not
		// count as open.
		if (fPath == nullptr)
			Adopt(-1, B_NO_MEMORY);
	}
	return *this;
}

BDirectory::~BDirectory()
{
	BDirectory::Unset();
}

status_t BDirectory::OpenPath(const char* path)
{
	Unset();
	std::string absolute;
	status_t status = Storage::MakeAbsolute(path, &absolute);
	if (status != B_OK)
		return Adopt(-1, status);
	// Resolving links and ".." here lets Contains compare paths as plain text. The buffer comes
	// from malloc, as strdup's does, so Unset can release either with free.
	char* resolved = realpath(absolute.c_str(), nullptr);
	if (resolved == nullptr)
		return Adopt(-1, ErrnoStatus(errno));
	int fd = OpenNode(resolved, O_RDONLY | O_DIRECTORY, &status);
	struct stat st;
	if (fd >= 0 && fstat(fd, &st) != 0) {
		// Read errno before close, which may overwrite it.
		status = ErrnoStatus(errno);
		close(fd);
		fd = -1;
	}
	if (fd < 0) {
		std::free(resolved);
		return Adopt(-1, status);
	}
	fPath = resolved;
	fDevice = st.st_dev;
	fInode = st.st_ino;
	Storage::RememberFolder(fDevice, fInode, fPath);
	return Adopt(fd, B_OK);
}

status_t BDirectory::SetTo(const char* path)
{
	return OpenPath(path);
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	std::string path;
	status_t status = Storage::RefToPath(ref, &path);
	if (status != B_OK) {
		Unset();
		return Adopt(-1, status);
	}
	return OpenPath(path.c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	BPath path;
	status_t status = entry != nullptr ? entry->GetPath(&path) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return Adopt(-1, status);
	}
	return OpenPath(path.Path());
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	char buffer[B_PATH_NAME_LENGTH];
	// The full path is copied into buffer before OpenPath unsets anything, so dir may be this very
	// object.
	status_t status = dir != nullptr ? dir->ChildPath(path, buffer, sizeof(buffer)) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return Adopt(-1, status);
	}
	return OpenPath(buffer);
}

void BDirectory::Unset()
{
	if (fListing != nullptr)
		closedir(fListing);
	fListing = nullptr;
	std::free(fPath);
	fPath = nullptr;
	fDevice = 0;
	fInode = 0;
	BNode::Unset();
}

status_t BDirectory::ChildPath(const char* path, char* buffer, size_t size) const
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	// An absolute path is used as it is, even when this object is not initialised.
	std::string full = path[0] == '/' ? std::string(path) : std::string();
	if (full.empty()) {
		if (InitCheck() != B_OK)
			return B_NO_INIT;
		full = Storage::JoinPath(fPath, path);
	}
	// The terminating null needs room too: a buffer of 1024 bytes takes at most 1023 characters.
	if (full.size() >= size)
		return B_NAME_TOO_LONG;
	std::memcpy(buffer, full.c_str(), full.size() + 1);
	return B_OK;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	return entry->SetTo(fPath, false);
}

bool BDirectory::IsRootDirectory() const
{
	return InitCheck() == B_OK && std::strcmp(fPath, "/") == 0;
}

status_t BDirectory::StartListing()
{
	if (fListing != nullptr)
		return B_OK;
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	// A descriptor of its own, so that the walk has its own position.
	int fd = openat(Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return ErrnoStatus(errno);
	fListing = fdopendir(fd);
	// On success the stream owns fd and closedir will close it; only on failure is it still ours
	// to close.
	if (fListing == nullptr) {
		status_t status = ErrnoStatus(errno);
		close(fd);
		return status;
	}
	return B_OK;
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	status_t status = StartListing();
	if (status != B_OK)
		return status;
	while (true) {
		// readdir returns null both at the end and on an error; only a cleared errno tells them
		// apart.
		errno = 0;
		struct dirent* entry = readdir(fListing);
		if (entry == nullptr)
			return errno != 0 ? ErrnoStatus(errno) : B_ENTRY_NOT_FOUND;
		if (IsDotOrDotDot(entry->d_name))
			continue;
		status = ref->set_name(entry->d_name);
		if (status != B_OK)
			return status;
		ref->device = fDevice;
		ref->directory = fInode;
		Storage::RememberFolder(fDevice, fInode, fPath);
		return B_OK;
	}
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	entry_ref ref;
	status_t status = GetNextRef(&ref);
	if (status != B_OK)
		return status;
	// The listing has already moved past this name, so when following it fails, the entry is set
	// to the name itself rather than skipped.
	if (traverse && entry->SetTo(this, ref.name, true) == B_OK)
		return B_OK;
	return entry->SetTo(this, ref.name, false);
}

status_t BDirectory::Rewind()
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	// Without a stream there is nothing to do, as the next read opens one at the start.
	if (fListing != nullptr)
		rewinddir(fListing);
	return B_OK;
}

int32 BDirectory::CountEntries() const
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	// Counting on a separate stream leaves the position of GetNextRef alone.
	int fd = openat(Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return ErrnoStatus(errno);
	DIR* listing = fdopendir(fd);
	if (listing == nullptr) {
		status_t status = ErrnoStatus(errno);
		close(fd);
		return status;
	}
	int32 count = 0;
	while (struct dirent* entry = readdir(listing)) {
		if (!IsDotOrDotDot(entry->d_name))
			count++;
	}
	closedir(listing);
	return count;
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	char buffer[B_PATH_NAME_LENGTH];
	status_t status = ChildPath(path, buffer, sizeof(buffer));
	if (status == B_OK)
		status = entry->SetTo(buffer, traverse);
	// SetTo can succeed for a name that is not there, so existence is checked separately.
	if (status == B_OK && !entry->Exists())
		status = B_ENTRY_NOT_FOUND;
	if (status != B_OK)
		entry->Unset();
	return status;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	char buffer[B_PATH_NAME_LENGTH];
	struct stat st;
	// lstat does not follow links, so a link to a folder matches B_SYMLINK_NODE and not
	// B_DIRECTORY_NODE.
	if (ChildPath(path, buffer, sizeof(buffer)) != B_OK || lstat(buffer, &st) != 0)
		return false;
	return (Flavor(st.st_mode) & nodeFlags) != 0;
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	BPath path;
	struct stat st;
	if (InitCheck() != B_OK || entry == nullptr || entry->GetPath(&path) != B_OK ||
	    entry->GetStat(&st) != B_OK)
		return false;
	// The closing slash keeps "/a/b" from matching "/a/bc". The root already ends in one, and the
	// length test below stops it from containing itself. Entries at any depth match, not just
	// direct children.
	std::string prefix = std::strcmp(fPath, "/") == 0 ? "/" : std::string(fPath) + "/";
	if (std::strncmp(path.Path(), prefix.c_str(), prefix.size()) != 0 ||
	    std::strlen(path.Path()) == prefix.size())
		return false;
	return (Flavor(st.st_mode) & nodeFlags) != 0;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	char buffer[B_PATH_NAME_LENGTH];
	status_t status = ChildPath(path, buffer, sizeof(buffer));
	if (status != B_OK)
		return status;
	// Unless failIfExists is set, a file already there is emptied.
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | (failIfExists ? B_FAIL_IF_EXISTS : B_ERASE_FILE);
	BFile local;
	BFile* target = file != nullptr ? file : &local;
	return target->SetTo(buffer, mode);
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	char buffer[B_PATH_NAME_LENGTH];
	status_t status = ChildPath(path, buffer, sizeof(buffer));
	if (status != B_OK)
		return status;
	// The umask narrows the mode. Missing parents are not created, and an existing name is an
	// error.
	if (mkdir(buffer, 0777) != 0)
		return ErrnoStatus(errno);
	return dir != nullptr ? dir->SetTo(buffer) : B_OK;
}

status_t BDirectory::CreateSymLink(const char* path, const char* linkToPath)
{
	if (linkToPath == nullptr || linkToPath[0] == '\0')
		return B_BAD_VALUE;
	char buffer[B_PATH_NAME_LENGTH];
	status_t status = ChildPath(path, buffer, sizeof(buffer));
	if (status != B_OK)
		return status;
	// The target is stored as written: it need not exist, and a relative one is resolved from the
	// link's own folder.
	return symlink(linkToPath, buffer) == 0 ? B_OK : ErrnoStatus(errno);
}
