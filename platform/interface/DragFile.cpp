// Names and temporary files for the files a drag writes into a folder that
// a drop target names.
#include "DragFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "OS.h"

namespace Interface {

namespace {

// The shared MIME database's folders, as the XDG base directories say.
std::vector<std::string> MimeFolders()
{
	std::vector<std::string> folders;
	const char* home = std::getenv("XDG_DATA_HOME");
	const char* user = std::getenv("HOME");
	// A relative XDG_DATA_HOME is ignored in favour of HOME. The user's folder comes first, and as
	// ExtensionFromGlobs stops at the first folder with a match, it overrides the system's.
	if (home != nullptr && home[0] == '/')
		folders.push_back(std::string(home) + "/mime");
	else if (user != nullptr)
		folders.push_back(std::string(user) + "/.local/share/mime");
	const char* dirs = std::getenv("XDG_DATA_DIRS");
	std::stringstream list(dirs != nullptr && dirs[0] != '\0' ? dirs
	                                                          : "/usr/local/share:/usr/share");
	for (std::string folder; std::getline(list, folder, ':');) {
		// Empty and relative entries are dropped: "/a::b:/c" yields /a/mime and /c/mime.
		if (!folder.empty() && folder[0] == '/')
			folders.push_back(folder + "/mime");
	}
	return folders;
}

// The extension of the heaviest "*.ext" glob of the type in globs2
// ("weight:type:glob" lines); the first listed wins a tie.
std::string ExtensionFromGlobs(const std::string& mimeType)
{
	for (const std::string& folder : MimeFolders()) {
		std::ifstream globs(folder + "/globs2");
		std::string best;
		// Below any normal weight, so that a glob of weight 0 can still be chosen.
		int bestWeight = -1;
		for (std::string line; std::getline(globs, line);) {
			if (line.empty() || line[0] == '#')
				continue;
			size_t first = line.find(':');
			size_t second = first == std::string::npos ? first : line.find(':', first + 1);
			if (second == std::string::npos ||
			    line.compare(first + 1, second - first - 1, mimeType) != 0)
				continue;
			// The glob ends at a further colon if flags follow: in "50:image/png:*.png:cs" the
			// colons at 12 and 18 leave five characters, "*.png". With no further colon the length
			// becomes huge and substr stops at the end of the line.
			std::string glob = line.substr(second + 1, line.find(':', second + 1) - second - 1);
			// Only a literal ending can serve as an extension: "*.tar.gz" gives "tar.gz", while
			// "*.[ch]" and "README*" are passed over.
			if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0 ||
			    glob.find_first_of("*?[", 2) != std::string::npos)
				continue;
			int weight = std::atoi(line.substr(0, first).c_str());
			if (weight > bestWeight) {
				bestWeight = weight;
				best = glob.substr(2);
			}
		}
		if (!best.empty())
			return best;
	}
	return std::string();
}

} // namespace

// PNG is taken wherever it stands in the list, otherwise the first type; an empty list gives an
// empty string.
std::string ChosenFileType(const std::vector<std::string>& fileTypes)
{
	if (std::find(fileTypes.begin(), fileTypes.end(), "image/png") != fileTypes.end())
		return "image/png";
	return fileTypes.empty() ? std::string() : fileTypes.front();
}

std::string ExtensionForType(const std::string& mimeType)
{
	std::string extension = ExtensionFromGlobs(mimeType);
	if (!extension.empty())
		return extension;
	size_t slash = mimeType.find('/');
	if (slash == std::string::npos)
		return std::string();
	// Without a glob the subtype serves, so "image/x-foo" gives "foo". It is dropped if it could
	// not be part of a file name.
	std::string subtype = mimeType.substr(slash + 1);
	if (subtype.compare(0, 2, "x-") == 0)
		subtype.erase(0, 2);
	return IsPlainFileName(subtype) ? subtype : std::string();
}

std::string ProposedFileName(const std::string& clipName, const std::string& mimeType)
{
	std::string name = IsPlainFileName(clipName) ? clipName : "Clip";
	std::string extension = ExtensionForType(mimeType);
	if (extension.empty())
		return name;
	std::string suffix = "." + extension;
	// "photo.png" stays as it is. The comparison is case-sensitive, so "photo.PNG" becomes
	// "photo.PNG.png", and a bare ".png" has no stem and gets the suffix too.
	if (name.size() > suffix.size() &&
	    name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
		return name;
	return name + suffix;
}

bool IsPlainFileName(const std::string& name)
{
	// A slash would lead out of the chosen folder, and a zero byte would cut the path short in the
	// system calls.
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
	       name.find('\0') == std::string::npos;
}

PendingFile::~PendingFile()
{
	// Unless Keep succeeded, the temporary file goes away with this object.
	if (fCreated)
		unlink((fDirectory + "/" + fTemporaryName).c_str());
}

status_t PendingFile::Create(const std::string& directory, const std::string& name)
{
	if (!IsPlainFileName(name) || directory.empty())
		return B_BAD_VALUE;
	struct stat info;
	if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return B_ENTRY_NOT_FOUND;
	// The serial separates files made by threads of one process, the process id those of different
	// processes.
	static std::atomic<uint32> sSerial{0};
	for (int attempt = 0; attempt < 16; attempt++) {
		char unique[64];
		std::snprintf(unique, sizeof(unique), ".%d.%u.%llx.part", static_cast<int>(getpid()),
		              static_cast<unsigned>(sSerial++),
		              static_cast<unsigned long long>(system_time()));
		// The name is cut to 100 bytes; with the dot and at most 63 more the result stays within
		// the 255 bytes common file systems allow.
		std::string temporary = "." + name.substr(0, 100) + unique;
		// Exclusive and not through a link: only a file made here is written.
		int fd = open((directory + "/" + temporary).c_str(),
		              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		if (fd < 0) {
			// Only a name already taken is worth another try; other errors would come back each
			// time.
			if (errno == EEXIST)
				continue;
			return B_NOT_ALLOWED;
		}
		close(fd);
		fDirectory = directory;
		fName = name;
		fTemporaryName = temporary;
		fCreated = true;
		return B_OK;
	}
	return B_ERROR;
}

status_t PendingFile::Keep()
{
	if (!fCreated)
		return B_NO_INIT;
	std::string temporary = fDirectory + "/" + fTemporaryName;
	struct stat info;
	// An empty file means nothing was written. On failure fCreated stays set, so the destructor
	// still removes the file.
	if (lstat(temporary.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size == 0)
		return B_ERROR;
	// Both names are in the same folder, so the rename replaces any old file in one step and the
	// final name never shows a half-written one.
	if (rename(temporary.c_str(), (fDirectory + "/" + fName).c_str()) != 0)
		return B_ERROR;
	// The temporary name no longer exists, so the destructor must leave it alone.
	fCreated = false;
	return B_OK;
}

} // namespace Interface
