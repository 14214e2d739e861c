// BFile: an open regular file as a positioned byte stream.
#include "File.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "Directory.h"
#include "Path.h"
#include "private/StoragePrivate.h"

using Storage::ErrnoStatus;

namespace {

// Opens regular files and moves bytes through the descriptor that BNode owns, while fMode
// remembers the open mode. The other SetTo forms turn their arguments into a path and call SetTo
// with a path, which checks the mode, opens, verifies the kind of file and hands the descriptor to
// Adopt. Read and Write use and advance the file position; ReadAt and WriteAt take their own
// offset and leave it alone. All four go through Repeat, so short transfers and interrupted calls
// are dealt with in one place.
constexpr uint32 kAccessMask = 0x3;
// OpenFlags refuses a mode with any bit outside this set, so a new open mode must be added here as
// well as translated there.
constexpr uint32 kKnownModes =
        kAccessMask | B_FAIL_IF_EXISTS | B_CREATE_FILE | B_ERASE_FILE | B_OPEN_AT_END;

// open(2) flags for an open mode; B_BAD_VALUE for modes that make no sense.
status_t OpenFlags(uint32 openMode, int* flags)
{
	if ((openMode & ~kKnownModes) != 0)
		return B_BAD_VALUE;
	switch (openMode & kAccessMask) {
	case B_READ_ONLY:
		*flags = O_RDONLY;
		break;
	case B_WRITE_ONLY:
		*flags = O_WRONLY;
		break;
	case B_READ_WRITE:
		*flags = O_RDWR;
		break;
	// The two access bits can hold four values and only three are modes, so the remaining one ends
	// here.
	default:
		return B_BAD_VALUE;
	}
	// Erasing needs write access; O_TRUNC on a read-only open is undefined.
	if ((openMode & B_ERASE_FILE) != 0 && (openMode & kAccessMask) == B_READ_ONLY)
		return B_BAD_VALUE;
	if ((openMode & B_CREATE_FILE) != 0)
		*flags |= O_CREAT;
	// O_EXCL is defined only together with O_CREAT, so B_FAIL_IF_EXISTS without B_CREATE_FILE
	// passes the check but adds no flag.
	if ((openMode & (B_CREATE_FILE | B_FAIL_IF_EXISTS)) == (B_CREATE_FILE | B_FAIL_IF_EXISTS))
		*flags |= O_EXCL;
	if ((openMode & B_ERASE_FILE) != 0)
		*flags |= O_TRUNC;
	return B_OK;
}

// Repeats a read or write call until size bytes have moved, the end is
// reached or an error occurs; returns what moved, or the error when
// nothing did. call(done, left) moves up to left bytes after the first done.
template <typename Call> ssize_t Repeat(size_t size, Call call)
{
	// The total is returned as ssize_t, so a larger request is cut to what that type can hold.
	size = min_c(size, (size_t)SSIZE_MAX);
	size_t done = 0;
	while (done < size) {
		ssize_t moved = call(done, size - done);
		if (moved < 0 && errno == EINTR)
			continue;
		// Bytes that have already moved must not be lost to the caller: if 60 of 100 were read
		// before the error, the result is 60 and the error is dropped.
		if (moved < 0)
			return done > 0 ? static_cast<ssize_t>(done) : ErrnoStatus(errno);
		if (moved == 0)
			break;
		done += moved;
	}
	return static_cast<ssize_t>(done);
}

} // namespace

BFile::BFile() : fMode(0) {}

BFile::BFile(const char* path, uint32 openMode) : BFile()
{
	SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode) : BFile()
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode) : BFile()
{
	SetTo(entry, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode) : BFile()
{
	SetTo(dir, path, openMode);
}

// BNode duplicates the descriptor, and a duplicate shares the file position, so a Seek or Read on
// the copy also moves the original.
BFile::BFile(const BFile& other) : BNode(other), BPositionIO(), fMode(other.fMode) {}

BFile& BFile::operator=(const BFile& other)
{
	if (this != &other) {
		BNode::operator=(other);
		fMode = other.fMode;
	}
	return *this;
}

BFile::~BFile()
{
	// Closes the file and sets the descriptor to -1, so the Unset in BNode's destructor finds
	// nothing left to close.
	BFile::Unset();
}

// Closes the previous file first, so a failed call leaves the object without any file. Files
// created here get mode 0666 less the process's umask.
status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	int flags = 0;
	status_t status = OpenFlags(openMode, &flags);
	if (status != B_OK || path == nullptr || path[0] == '\0')
		return Adopt(-1, status != B_OK ? status : B_BAD_VALUE);
	// Non-blocking while opening, so that a FIFO cannot hang us; a regular
	// file ignores the flag, and anything else is refused below.
	int fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
	if (fd < 0)
		return Adopt(-1, ErrnoStatus(errno));
	struct stat st;
	if (fstat(fd, &st) != 0)
		status = ErrnoStatus(errno);
	else if (!S_ISREG(st.st_mode))
		status = S_ISDIR(st.st_mode) ? B_IS_A_DIRECTORY : B_BAD_TYPE;
	if (status != B_OK) {
		// This descriptor has not been adopted yet, so nobody else would close it.
		close(fd);
		return Adopt(-1, status);
	}
	// Clears just the one flag and writes the others back as they were.
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	// The position is moved to the end once, here. O_APPEND is not set, so a later Seek can make
	// writes land anywhere.
	if ((openMode & B_OPEN_AT_END) != 0 && lseek(fd, 0, SEEK_END) < 0) {
		// Saved before close, which may change errno.
		status = ErrnoStatus(errno);
		close(fd);
		return Adopt(-1, status);
	}
	// Set only on success; on the failing paths fMode keeps the 0 that Unset gave it.
	fMode = openMode;
	return Adopt(fd, B_OK);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	std::string path;
	status_t status = Storage::RefToPath(ref, &path);
	if (status != B_OK) {
		Unset();
		return Adopt(-1, status);
	}
	return SetTo(path.c_str(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	BPath path;
	status_t status = entry != nullptr ? entry->GetPath(&path) : B_BAD_VALUE;
	if (status != B_OK) {
		Unset();
		return Adopt(-1, status);
	}
	return SetTo(path.Path(), openMode);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	if (path != nullptr && path[0] == '/')
		return SetTo(path, openMode);
	// A null path is an error here, unlike in BEntry::SetTo, where it means the folder itself.
	if (dir == nullptr || dir->InitCheck() != B_OK || path == nullptr || path[0] == '\0') {
		Unset();
		return Adopt(-1, B_BAD_VALUE);
	}
	return SetTo(Storage::JoinPath(dir->PathName(), path).c_str(), openMode);
}

void BFile::Unset()
{
	BNode::Unset();
	fMode = 0;
}

bool BFile::IsReadable() const
{
	// The mode alone does not tell whether a file is open, since Unset also leaves a value in
	// fMode, so InitCheck has to agree.
	return InitCheck() == B_OK && (fMode & kAccessMask) != B_WRITE_ONLY;
}

bool BFile::IsWritable() const
{
	return InitCheck() == B_OK && (fMode & kAccessMask) != B_READ_ONLY;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	// Returns less than size only at the end of the file or after an error, and 0 when the
	// position is already at the end.
	return Repeat(size, [&](size_t done, size_t left) {
		return read(Descriptor(), (char*)buffer + done, left);
	});
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	return Repeat(size, [&](size_t done, size_t left) {
		return write(Descriptor(), (const char*)buffer + done, left);
	});
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (position < 0)
		return B_BAD_VALUE;
	return Repeat(size, [&](size_t done, size_t left) {
		// Each round moves both the buffer and the offset on by done: after 60 bytes from position
		// 100, the next call reads at 160.
		return pread(Descriptor(), (char*)buffer + done, left, position + off_t(done));
	});
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (position < 0)
		return B_BAD_VALUE;
	return Repeat(size, [&](size_t done, size_t left) {
		return pwrite(Descriptor(), (const char*)buffer + done, left, position + off_t(done));
	});
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	// A position past the end is allowed and does not change the size; a write there leaves a gap
	// that reads as zeros.
	off_t result = lseek(Descriptor(), position, (int)seekMode);
	return result >= 0 ? result : ErrnoStatus(errno);
}

off_t BFile::Position() const
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	off_t result = lseek(Descriptor(), 0, SEEK_CUR);
	return result >= 0 ? result : ErrnoStatus(errno);
}

// Growing the file adds zeros, shrinking it discards the tail. The file position stays put, even
// if it is then past the end.
status_t BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return B_NO_INIT;
	if (size < 0)
		return B_BAD_VALUE;
	return ftruncate(Descriptor(), size) == 0 ? B_OK : ErrnoStatus(errno);
}

status_t BFile::GetSize(off_t* size) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && size != nullptr)
		*size = st.st_size;
	return size == nullptr ? B_BAD_VALUE : status;
}
