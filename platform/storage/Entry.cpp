// BEntry: an entry of the file system held as its folder's path and its
// leaf name, and get_ref_for_path.
#include "Entry.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Directory.h"
#include "Path.h"
#include "StorageDefs.h"
#include "private/StoragePrivate.h"

using Storage::ErrnoStatus;

// Keeps one file system entry as two heap strings, the resolved path of its folder and its leaf
// name, plus a status. The SetTo forms build a path and pass it to SetToAbsolute, where
// ResolveEntry splits it; "/home/me/a.txt" becomes "/home/me" and "a.txt", and the root becomes
// "/" and ".". Both strings are set whenever fStatus is B_OK, so methods test the status before
// they touch them. Nothing is held open: queries, Rename and Remove go back to the file system by
// path, so an entry may be named before it exists.
BEntry::BEntry() : fDirectoryPath(nullptr), fName(nullptr), fStatus(B_NO_INIT) {}

BEntry::BEntry(const char* path, bool traverse) : BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) : BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) : BEntry()
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const BEntry& other) : BEntry()
{
	*this = other;
}

BEntry& BEntry::operator=(const BEntry& other)
{
	if (this == &other)
		return *this;
	Unset();
	// A source that is not B_OK may lack one or both strings, and strdup must not be given null,
	// so just its status is taken over.
	if (other.fStatus != B_OK) {
		fStatus = other.fStatus;
		return *this;
	}
	fDirectoryPath = strdup(other.fDirectoryPath);
	fName = strdup(other.fName);
	fStatus = fDirectoryPath != nullptr && fName != nullptr ? B_OK : B_NO_MEMORY;
	return *this;
}

BEntry::~BEntry()
{
	Unset();
}

// Frees the old strings before path is read, so path must not point into this object's own text. A
// failure leaves the entry unset, with the error in fStatus.
status_t BEntry::SetToAbsolute(const char* path, bool traverse)
{
	Unset();
	std::string folder;
	std::string leaf;
	status_t status = Storage::ResolveEntry(path, traverse, &folder, &leaf);
	if (status == B_OK) {
		fDirectoryPath = strdup(folder.c_str());
		fName = strdup(leaf.c_str());
		// One of the two copies may have worked. Unset frees it and also resets fStatus, which is
		// why the status is stored after this block.
		if (fDirectoryPath == nullptr || fName == nullptr) {
			Unset();
			status = B_NO_MEMORY;
		}
	}
	fStatus = status;
	return status;
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	return SetToAbsolute(path, traverse);
}

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	std::string path;
	status_t status = Storage::RefToPath(ref, &path);
	if (status != B_OK) {
		// Unset leaves B_NO_INIT behind, so the real error has to be stored after it.
		Unset();
		fStatus = status;
		return status;
	}
	return SetToAbsolute(path.c_str(), traverse);
}

// With an absolute path dir is not looked at and may be null. A null path stands for the folder
// dir itself, while an empty one is an error.
status_t BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	if (path != nullptr && path[0] == '/')
		return SetToAbsolute(path, traverse);
	if (dir == nullptr || dir->InitCheck() != B_OK) {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	if (path == nullptr)
		return SetToAbsolute(dir->PathName(), traverse);
	if (path[0] == '\0') {
		Unset();
		fStatus = B_BAD_VALUE;
		return fStatus;
	}
	std::string full = Storage::JoinPath(dir->PathName(), path);
	return SetToAbsolute(full.c_str(), traverse);
}

void BEntry::Unset()
{
	std::free(fDirectoryPath);
	std::free(fName);
	fDirectoryPath = nullptr;
	fName = nullptr;
	fStatus = B_NO_INIT;
}

status_t BEntry::InitCheck() const
{
	return fStatus;
}

status_t BEntry::FullPath(char* buffer, size_t size) const
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	std::string path = Storage::JoinPath(fDirectoryPath, fName);
	// The terminating NUL needs a byte too: "/tmp" has size 4, so it fits a buffer of 5 and is
	// refused for one of 4.
	if (path.size() >= size)
		return B_NAME_TOO_LONG;
	std::memcpy(buffer, path.c_str(), path.size() + 1);
	return B_OK;
}

status_t BEntry::GetStat(struct stat* st) const
{
	char path[B_PATH_NAME_LENGTH];
	status_t status = FullPath(path, sizeof(path));
	if (status != B_OK)
		return status;
	if (st == nullptr)
		return B_BAD_VALUE;
	// lstat reports a link itself, not what it points to. IsSymLink depends on this, and a link to
	// a folder is therefore not IsDirectory.
	return lstat(path, st) == 0 ? B_OK : ErrnoStatus(errno);
}

// A failure of any kind gives false, so an unset entry or a folder that may not be searched looks
// the same as a missing entry.
bool BEntry::Exists() const
{
	struct stat st;
	return GetStat(&st) == B_OK;
}

bool BEntry::IsFile() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISREG(st.st_mode);
}

bool BEntry::IsDirectory() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISDIR(st.st_mode);
}

bool BEntry::IsSymLink() const
{
	struct stat st;
	return GetStat(&st) == B_OK && S_ISLNK(st.st_mode);
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (ref == nullptr)
		return B_BAD_VALUE;
	return Storage::MakeRef(fDirectoryPath, fName, ref);
}

status_t BEntry::GetPath(BPath* path) const
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (path == nullptr)
		return B_BAD_VALUE;
	return path->SetTo(Storage::JoinPath(fDirectoryPath, fName).c_str());
}

status_t BEntry::GetParent(BEntry* entry) const
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (std::strcmp(fName, ".") == 0)
		return B_ENTRY_NOT_FOUND; // the root has no parent
	// SetToAbsolute frees this object's strings before it reads its argument, so the parent is
	// worked out from a copy whose strings stay alive during the call.
	if (entry == this) {
		BEntry copy(*this);
		return copy.GetParent(entry);
	}
	return entry->SetToAbsolute(fDirectoryPath, false);
}

status_t BEntry::GetParent(BDirectory* dir) const
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (dir == nullptr)
		return B_BAD_VALUE;
	if (std::strcmp(fName, ".") == 0)
		return B_ENTRY_NOT_FOUND;
	return dir->SetTo(fDirectoryPath);
}

status_t BEntry::GetName(char* buffer) const
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (buffer == nullptr)
		return B_BAD_VALUE;
	// The root is stored as ".", a name that callers should not see.
	const char* name = std::strcmp(fName, ".") == 0 ? "/" : fName;
	// buffer must have room for B_FILE_NAME_LENGTH bytes however short the name is, because
	// strncpy fills the rest with zeros.
	std::strncpy(buffer, name, B_FILE_NAME_LENGTH - 1);
	buffer[B_FILE_NAME_LENGTH - 1] = '\0';
	return B_OK;
}

status_t BEntry::GetSize(off_t* size) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && size != nullptr)
		*size = st.st_size;
	// A null pointer gives B_BAD_VALUE whatever the result of GetStat was.
	return size == nullptr ? B_BAD_VALUE : status;
}

status_t BEntry::GetModificationTime(time_t* mtime) const
{
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && mtime != nullptr)
		*mtime = st.st_mtime;
	return mtime == nullptr ? B_BAD_VALUE : status;
}

// rename(2) that refuses to replace an existing entry unless clobber.
static status_t RenamePath(const std::string& from, const std::string& to, bool clobber)
{
	if (clobber)
		return rename(from.c_str(), to.c_str()) == 0 ? B_OK : ErrnoStatus(errno);
	if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
		return B_OK;
	// These two errors can mean that the flag is not supported. EINVAL also comes from moving a
	// folder into itself; with nothing at the target, the plain rename below then reports it
	// again.
	if (errno != EINVAL && errno != ENOSYS)
		return ErrnoStatus(errno);
	// A file system without RENAME_NOREPLACE: check, then rename.
	struct stat st;
	// lstat, so that a link leading nowhere still counts as an existing entry.
	if (lstat(to.c_str(), &st) == 0)
		return B_FILE_EXISTS;
	return rename(from.c_str(), to.c_str()) == 0 ? B_OK : ErrnoStatus(errno);
}

// A relative name is taken from the entry's own folder and may contain slashes: "sub/b" on "/x/a"
// moves it to "/x/sub/b". On failure this object keeps its old folder and name.
status_t BEntry::Rename(const char* newName, bool clobber)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (newName == nullptr || newName[0] == '\0')
		return B_BAD_VALUE;
	std::string target =
	        newName[0] == '/' ? std::string(newName) : Storage::JoinPath(fDirectoryPath, newName);
	BEntry destination;
	// Resolving the target first means that its folder must exist, though the target need not.
	// Links are not followed, so an existing link at the target is what clobber replaces, not the
	// file behind it.
	status_t status = destination.SetToAbsolute(target.c_str(), false);
	if (status != B_OK)
		return status;
	std::string from = Storage::JoinPath(fDirectoryPath, fName);
	std::string to = Storage::JoinPath(destination.fDirectoryPath, destination.fName);
	status = RenamePath(from, to, clobber);
	// The object follows the entry to its new place only once the move has worked.
	if (status == B_OK)
		*this = destination;
	return status;
}

status_t BEntry::MoveTo(BDirectory* dir, const char* newName, bool clobber)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	if (dir == nullptr || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	if (newName != nullptr && newName[0] == '/')
		return Rename(newName, clobber);
	// Without a new name the entry keeps its leaf. The joined path starts with the folder's path,
	// so Rename does not apply it to the entry's old folder.
	std::string target = Storage::JoinPath(dir->PathName(), newName != nullptr ? newName : fName);
	return Rename(target.c_str(), clobber);
}

// Removes the entry on disk but leaves this object set, so it still names the same place and
// Exists can be asked afterwards.
status_t BEntry::Remove()
{
	char path[B_PATH_NAME_LENGTH];
	status_t status = FullPath(path, sizeof(path));
	if (status != B_OK)
		return status;
	// Tested after FullPath, which has made sure that fName is set.
	if (std::strcmp(fName, ".") == 0)
		return B_NOT_ALLOWED;
	struct stat st;
	if (lstat(path, &st) != 0)
		return ErrnoStatus(errno);
	// lstat above makes a link to a folder go to unlink, which removes the link and not the
	// folder. rmdir fails for a folder that is not empty.
	int result = S_ISDIR(st.st_mode) ? rmdir(path) : unlink(path);
	return result == 0 ? B_OK : ErrnoStatus(errno);
}

bool BEntry::operator==(const BEntry& other) const
{
	// Two entries that are both not B_OK count as equal, even if their errors differ; one that is
	// set never equals one that is not.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return std::strcmp(fDirectoryPath, other.fDirectoryPath) == 0 &&
	       std::strcmp(fName, other.fName) == 0;
}

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == nullptr || ref == nullptr)
		return B_BAD_VALUE;
	BEntry entry;
	// A final link is not followed, so the ref names the link itself.
	status_t status = entry.SetTo(path, false);
	if (status != B_OK)
		return status;
	return entry.GetRef(ref);
}
