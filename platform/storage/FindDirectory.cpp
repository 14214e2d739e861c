// find_directory: the standard folders, after the XDG base directories.
#include "FindDirectory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Path.h"
#include "private/StoragePrivate.h"

namespace {

// $HOME when it is an absolute path, else the password database's entry.
status_t HomeFolder(std::string* home)
{
	const char* variable = getenv("HOME");
	// An empty or relative value would make the result depend on the current folder, so it is
	// treated as if it were not set.
	if (variable != nullptr && variable[0] == '/') {
		*home = variable;
		return B_OK;
	}
	long size = sysconf(_SC_GETPW_R_SIZE_MAX);
	// sysconf gives -1 when the system names no limit, and a fixed size is used then.
	std::vector<char> buffer(size > 0 ? size : 16384);
	struct passwd entry;
	struct passwd* result = nullptr;
	// An unknown user is not an error to getpwuid_r: it returns 0 and leaves result null. The
	// strings of entry live in buffer, so pw_dir has to be copied out before this method returns.
	if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
	    result == nullptr || result->pw_dir == nullptr || result->pw_dir[0] != '/')
		return B_ENTRY_NOT_FOUND;
	*home = result->pw_dir;
	return B_OK;
}

// An XDG variable, which counts only when it holds an absolute path, else
// the home folder with the default below it.
status_t XdgFolder(const char* variableName, const char* underHome, std::string* folder)
{
	const char* variable = getenv(variableName);
	if (variable != nullptr && variable[0] == '/') {
		*folder = variable;
		return B_OK;
	}
	std::string home;
	status_t status = HomeFolder(&home);
	// The home folder is normalised before joining, since JoinPath expects no slash at its end:
	// "/home/me/" and ".config" give "/home/me/.config".
	if (status == B_OK)
		*folder = Storage::JoinPath(Storage::NormalizeText(home), underHome);
	return status;
}

// Cannot fail, as "/tmp" stands in for a TMPDIR that is unset or not absolute.
status_t TempFolder(std::string* folder)
{
	const char* variable = getenv("TMPDIR");
	*folder = variable != nullptr && variable[0] == '/' ? variable : "/tmp";
	return B_OK;
}

// Gives the folder as text only; it may hold doubled slashes and need not exist. find_directory
// normalises the result, and a value without a case here gives B_BAD_VALUE.
status_t Locate(directory_which which, std::string* folder)
{
	switch (which) {
	case B_DESKTOP_DIRECTORY: {
		// folder first receives the home folder and is then replaced by the path below it.
		status_t status = HomeFolder(folder);
		if (status == B_OK)
			*folder = Storage::JoinPath(Storage::NormalizeText(*folder), "Desktop");
		return status;
	}
	case B_TRASH_DIRECTORY:
		return XdgFolder("XDG_DATA_HOME", ".local/share/Trash/files", folder);
	case B_SYSTEM_TEMP_DIRECTORY:
		return TempFolder(folder);
	case B_USER_DIRECTORY:
		return HomeFolder(folder);
	case B_COMMON_SETTINGS_DIRECTORY:
	case B_USER_CONFIG_DIRECTORY:
	case B_USER_SETTINGS_DIRECTORY:
		return XdgFolder("XDG_CONFIG_HOME", ".config", folder);
	case B_USER_DATA_DIRECTORY:
		return XdgFolder("XDG_DATA_HOME", ".local/share", folder);
	case B_USER_ADDONS_DIRECTORY: {
		status_t status = XdgFolder("XDG_DATA_HOME", ".local/share", folder);
		if (status == B_OK)
			*folder += "/vistel/add-ons";
		return status;
	}
	case B_USER_CACHE_DIRECTORY:
		return XdgFolder("XDG_CACHE_HOME", ".cache", folder);
	}
	return B_BAD_VALUE;
}

// mkdir -p; folders made here are private to the user (0700), as the XDG
// base directories want.
status_t MakeFolders(const std::string& path)
{
	// Makes each prefix that ends before a slash or at the end of the path: "/a/b" gives "/a" at
	// end 2 and "/a/b" at end 4. Starting at 1 skips the leading slash, and the path must already
	// be normalised.
	for (size_t end = 1; end <= path.size(); end++) {
		if (end != path.size() && path[end] != '/')
			continue;
		std::string prefix = path.substr(0, end);
		if (mkdir(prefix.c_str(), 0700) == 0)
			continue;
		struct stat st;
		// errno must be read before the stat below, which may overwrite it.
		if (errno != EEXIST)
			return Storage::ErrnoStatus(errno);
		// Something with this name exists already. stat follows links, so a link to a folder will
		// do, and the permissions of an existing folder are left alone.
		if (stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
			return B_NOT_A_DIRECTORY;
	}
	return B_OK;
}

} // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* volume)
{
	// Volumes are not supported, so the argument is accepted only as null.
	if (path == nullptr || volume != nullptr)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = Locate(which, &folder);
	if (status != B_OK)
		return status;
	// Has to come before MakeFolders, which would otherwise meet empty or ".." components.
	folder = Storage::NormalizeText(folder);
	if (createIt) {
		status = MakeFolders(folder);
		if (status != B_OK)
			return status;
	}
	// path is first written here, so an earlier error leaves it as it was. Without createIt the
	// folder may not exist.
	return path->SetTo(folder.c_str());
}
