// The folder cache behind entry_ref: Linux cannot open a folder by its
// inode number, so every folder a ref was made for is remembered by
// (device, inode) together with its path, and checked again on each use.
#include "private/StoragePrivate.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace Storage {

namespace {

// Enough for every folder a long session visits; past it one entry is
// dropped for each new one (a ref to a dropped folder then fails cleanly
// with B_ENTRY_NOT_FOUND, unless the folder is seen again).
constexpr size_t kMaxFolders = 65536;

// The map of folders with its lock; one for the whole process.
class FolderCache
{
public:
	static FolderCache& Instance()
	{
		static FolderCache* cache = new FolderCache; // lives until exit, never destroyed
		return *cache;
	}

	void Remember(dev_t device, ino_t inode, const std::string& path)
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (fPaths.size() >= kMaxFolders && fPaths.count({device, inode}) == 0)
			fPaths.erase(fPaths.begin());
		fPaths[{device, inode}] = path;
	}

	// The cached path, or "" when there is none.
	std::string Find(dev_t device, ino_t inode)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = fPaths.find({device, inode});
		return found != fPaths.end() ? found->second : std::string();
	}

private:
	std::mutex fLock;
	std::map<std::pair<dev_t, ino_t>, std::string> fPaths;
};

bool StillThere(const std::string& path, dev_t device, ino_t inode)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == device &&
	       st.st_ino == inode;
}

} // namespace

void RememberFolder(dev_t device, ino_t inode, const std::string& path)
{
	FolderCache::Instance().Remember(device, inode, path);
}

status_t LookupFolder(dev_t device, ino_t inode, std::string* path)
{
	std::string candidate = FolderCache::Instance().Find(device, inode);
	if (candidate.empty())
		candidate = "/"; // the root needs no cache entry
	// Checked outside the lock: stat may block on a slow disk.
	if (!StillThere(candidate, device, inode))
		return B_ENTRY_NOT_FOUND;
	*path = candidate;
	return B_OK;
}

status_t MakeRef(const std::string& folder, const std::string& leaf, entry_ref* ref)
{
	struct stat st;
	if (stat(folder.c_str(), &st) != 0)
		return ErrnoStatus(errno);
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	status_t status = ref->set_name(leaf.c_str());
	if (status != B_OK)
		return status;
	ref->device = st.st_dev;
	ref->directory = st.st_ino;
	RememberFolder(st.st_dev, st.st_ino, folder);
	return B_OK;
}

status_t RefToPath(const entry_ref* ref, std::string* path)
{
	if (ref == nullptr || ref->name == nullptr)
		return B_BAD_VALUE;
	bool self = std::strcmp(ref->name, ".") == 0;
	if (!self && !IsValidLeaf(ref->name))
		return B_BAD_VALUE;
	std::string folder;
	status_t status = LookupFolder(ref->device, ref->directory, &folder);
	if (status != B_OK)
		return status;
	// "." names the folder itself, which only the root's ref does (the
	// root has no parent to name it in).
	if (self && folder != "/")
		return B_BAD_VALUE;
	*path = JoinPath(folder, ref->name);
	return B_OK;
}

} // namespace Storage
