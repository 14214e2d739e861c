// Path text handling and entry resolution for the storage kit.
#include "private/StoragePrivate.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "StorageDefs.h"

namespace Storage {

// Checks a single path component and turns down "." and "..", which name no entry of their own.
bool IsValidLeaf(const char* name)
{
	if (name == nullptr || name[0] == '\0')
		return false;
	if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
		return false;
	return std::strchr(name, '/') == nullptr && std::strlen(name) < B_FILE_NAME_LENGTH;
}

status_t MakeAbsolute(const char* path, std::string* absolute)
{
	if (path == nullptr || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] == '/') {
		*absolute = path;
		return B_OK;
	}
	char cwd[PATH_MAX];
	if (getcwd(cwd, sizeof(cwd)) == nullptr)
		return ErrnoStatus(errno);
	*absolute = cwd;
	// In the root folder this gives "//name"; the doubled slash is harmless to NormalizeText and
	// realpath.
	absolute->append("/");
	absolute->append(path);
	return B_OK;
}

// Collects the components and drops the last one at each "..": "/a/./b//../c" becomes "/a/c". A
// ".." at the root is ignored, and a path with no components left gives "/". Links are not looked
// at, so the result may differ from what the kernel finds.
std::string NormalizeText(const std::string& absolutePath)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= absolutePath.size()) {
		size_t end = absolutePath.find('/', start);
		if (end == std::string::npos)
			end = absolutePath.size();
		std::string part = absolutePath.substr(start, end - start);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".") {
			parts.push_back(std::move(part));
		}
		start = end + 1;
	}
	std::string result;
	for (const std::string& part : parts)
		result += "/" + part;
	return result.empty() ? "/" : result;
}

// Expects an absolute path without a slash at its end. "/tmp/x" gives "/tmp" and "x", "/x" gives
// "/" and "x"; the root gets the leaf ".", which JoinPath turns back into the folder alone.
void SplitPath(const std::string& path, std::string* folder, std::string* leaf)
{
	if (path == "/") {
		*folder = "/";
		*leaf = ".";
		return;
	}
	size_t slash = path.rfind('/');
	*folder = slash == 0 ? "/" : path.substr(0, slash);
	*leaf = path.substr(slash + 1);
}

std::string JoinPath(const std::string& folder, const std::string& leaf)
{
	if (leaf == ".")
		return folder;
	if (folder == "/")
		return "/" + leaf;
	return folder + "/" + leaf;
}

static status_t RealPath(const std::string& path, std::string* result)
{
	char* resolved = realpath(path.c_str(), nullptr);
	if (resolved == nullptr)
		return ErrnoStatus(errno);
	*result = resolved;
	// realpath allocates the result itself when it is given no buffer, so it must be freed here.
	std::free(resolved);
	return B_OK;
}

static status_t CheckLeaf(const std::string& leaf)
{
	return leaf.size() < B_FILE_NAME_LENGTH ? B_OK : B_NAME_TOO_LONG;
}

// Splits a path into a folder free of links and a leaf. The leaf "." comes back for the root
// alone, which BEntry relies on to recognise it. folder and leaf may be filled in even when the
// leaf proves too long.
status_t ResolveEntry(const char* path, bool traverse, std::string* folder, std::string* leaf)
{
	std::string absolute;
	status_t status = MakeAbsolute(path, &absolute);
	if (status != B_OK)
		return status;
	// A slash at the end would give an empty leaf; the size test keeps the root's own slash.
	while (absolute.size() > 1 && absolute.back() == '/')
		absolute.pop_back();

	std::string folderPart;
	std::string leafPart;
	SplitPath(absolute, &folderPart, &leafPart);
	if (leafPart == "." || leafPart == ".." || (traverse && leafPart != ".")) {
		// The whole path must resolve: "x/.." is x's parent, and a followed
		// link must lead somewhere.
		std::string resolved;
		status = RealPath(absolute, &resolved);
		if (status == B_OK) {
			SplitPath(resolved, folder, leaf);
			return CheckLeaf(*leaf);
		}
		if (leafPart == "." || leafPart == "..")
			return status;
		// A missing entry that is not a link may still be named.
		struct stat st;
		// realpath failed although the link itself is there, so it leads nowhere or cannot be
		// followed, and the caller asked for its target.
		if (lstat(absolute.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
			return status;
	}
	std::string resolvedFolder;
	// Only the folder is resolved, so the leaf may be missing or be a link that is kept as it is.
	status = RealPath(folderPart, &resolvedFolder);
	if (status != B_OK)
		return status;
	struct stat st;
	if (stat(resolvedFolder.c_str(), &st) != 0)
		return ErrnoStatus(errno);
	// realpath also accepts a regular file, so "/etc/passwd/x" gets this far and has to be stopped
	// here.
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	*folder = resolvedFolder;
	*leaf = leafPart;
	return CheckLeaf(*leaf);
}

} // namespace Storage
