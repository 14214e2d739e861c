// Locating and dlopen()ing translator add-ons.
#include "AddOnLoader.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "FindDirectory.h"
#include "Path.h"

namespace Translation {

namespace {

// Finds translator add-ons and loads them in steps that the caller chains: candidate folders, then
// the files in one path, then the table of functions from one file. The steps share no state, and
// the folders offered need not exist.
std::string ExecutableFolder()
{
	char path[PATH_MAX];
	// readlink does not terminate its result, so one byte is held back for the null.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return "";
	path[length] = '\0';
	std::string full(path);
	size_t slash = full.rfind('/');
	return slash == std::string::npos ? "" : full.substr(0, slash);
}

std::string UserDataFolder()
{
	BPath path;
	return find_directory(B_USER_DATA_DIRECTORY, &path) == B_OK ? path.Path() : "";
}

bool EndsWith(const std::string& text, const char* suffix)
{
	size_t length = strlen(suffix);
	return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

std::vector<std::string> DefaultTranslatorFolders()
{
	std::vector<std::string> folders;
	std::string executable = ExecutableFolder();
	if (!executable.empty())
		folders.push_back(executable + "/../lib/vistel/translators");
	std::string data = UserDataFolder();
	if (!data.empty())
		folders.push_back(data + "/vistel/translators");
	return folders;
}

std::vector<std::string> AddOnFiles(const std::string& path, bool* exists)
{
	std::vector<std::string> files;
	struct stat info;
	*exists = stat(path.c_str(), &info) == 0;
	// Lets the caller tell a missing path from a folder without add-ons, as both give an empty
	// list.
	if (!*exists)
		return files;
	// A path that is not a folder is returned as given, whatever its suffix.
	if (!S_ISDIR(info.st_mode)) {
		files.push_back(path);
		return files;
	}
	DIR* directory = opendir(path.c_str());
	if (directory == nullptr)
		return files;
	while (dirent* entry = readdir(directory)) {
		std::string name = entry->d_name;
		if (name[0] == '.' || !EndsWith(name, ".so"))
			continue;
		std::string file = path + "/" + name;
		// stat follows links, so a link to a library counts, while a folder named x.so does not.
		if (stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode))
			files.push_back(file);
	}
	closedir(directory);
	// readdir has no fixed order; sorting makes the load order repeatable.
	std::sort(files.begin(), files.end());
	return files;
}

const vistel_translator* LoadAddOn(const std::string& path, std::string* error)
{
	// RTLD_NOW makes unresolved symbols fail here rather than in a later call.
	void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		*error = dlerror();
		return nullptr;
	}
	auto entry =
	        reinterpret_cast<vistel_translator_entry_func>(dlsym(handle, VISTEL_TRANSLATOR_ENTRY));
	const vistel_translator* translator = entry != nullptr ? entry() : nullptr;
	// The version is tested before the fields after it, whose layout depends on it.
	if (translator == nullptr || translator->abiVersion != VISTEL_TRANSLATOR_ABI_VERSION ||
	    translator->identify == nullptr || translator->translate == nullptr ||
	    translator->inputCount < 0 || translator->outputCount < 0 ||
	    (translator->inputCount > 0 && translator->inputFormats == nullptr) ||
	    (translator->outputCount > 0 && translator->outputFormats == nullptr)) {
		*error = "not a translator add-on of this version";
		dlclose(handle);
		return nullptr;
	}
	// The handle stays open because the table and its functions live inside the library.
	return translator;
}

} // namespace Translation
