// The store is a text file of tab-separated lines: the key (fontconfig's
// version and the environment it reads), one line for each file or folder
// the answers depend on with its state when they were given, then the
// answers. A store that cannot be read, or whose key or any dependency
// differs, holds nothing and is written afresh with the next answer.
#include "FontMatchMemory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "FontLibraries.h"

namespace Font {

namespace {

constexpr const char* kFormat = "vistel-font-matches 2";

// What fontconfig reads from the environment, besides the files.
constexpr const char* kEnvironment[] = {"FONTCONFIG_FILE",
                                        "FONTCONFIG_PATH",
                                        "FONTCONFIG_SYSROOT",
                                        "FC_LANG",
                                        "LC_ALL",
                                        "LC_CTYPE",
                                        "LANG"};

bool Storable(const std::string& text)
{
	return text.find_first_of("\t\n") == std::string::npos;
}

// A file's or folder's state as far as a change to it shows.
std::string StateOf(const std::string& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0)
		return "missing";
	std::ostringstream state;
	state << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << ' ' << info.st_size << ' '
	      << info.st_ino;
	return state.str();
}

std::string Folder(const char* variable, const char* fallback)
{
	const char* value = getenv(variable);
	if (value != nullptr && value[0] == '/')
		return value;
	const char* home = getenv("HOME");
	return home != nullptr && home[0] == '/' ? std::string(home) + fallback : std::string();
}

// The user's configuration and fonts, where fontconfig would look for them
// with this environment. Their states count, not where they are: a start
// with other folders but no fontconfig files in them gets the same answers.
std::string UserLocations()
{
	std::string config = Folder("XDG_CONFIG_HOME", "/.config");
	std::string data = Folder("XDG_DATA_HOME", "/.local/share");
	std::string home = Folder("HOME", "");
	const std::pair<const std::string&, const char*> locations[] = {
	        {config, "/fontconfig"},
	        {config, "/fontconfig/fonts.conf"},
	        {config, "/fontconfig/conf.d"},
	        {data, "/fonts"},
	        {home, "/.fonts"},
	        {home, "/.fonts.conf"},
	        {home, "/.fonts.conf.d"}};
	std::string states;
	for (const auto& [folder, leaf] : locations)
		states += " " + (folder.empty() ? std::string("none") : StateOf(folder + leaf));
	return states;
}

// Empty when a value cannot be stored, which keeps the memory unused.
std::string Key()
{
	// The version fontconfig was built against; the library file the answers
	// came from is among their dependencies.
	std::string key = std::string(kFormat) + " fontconfig " + std::to_string(FC_VERSION);
	for (const char* name : kEnvironment) {
		const char* value = getenv(name);
		key += std::string(" ") + name + "=" + (value != nullptr ? value : "");
	}
	key += " user" + UserLocations();
	return Storable(key) ? key : std::string();
}

std::vector<std::string> Fields(const std::string& line)
{
	std::vector<std::string> fields;
	std::istringstream input(line);
	std::string field;
	while (std::getline(input, field, '\t'))
		fields.push_back(field);
	return fields;
}

void AddAll(FcStrList* list, std::set<std::string>* paths)
{
	if (list == nullptr)
		return;
	while (FcChar8* path = Fontconfig().StrListNext(list))
		paths->insert(reinterpret_cast<const char*>(path));
	Fontconfig().StrListDone(list);
}

std::string Parent(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool MakeFolder(const std::string& path)
{
	if (path.empty())
		return false;
	struct stat info;
	if (stat(path.c_str(), &info) == 0)
		return S_ISDIR(info.st_mode);
	if (!MakeFolder(Parent(path)) && !Parent(path).empty())
		return false;
	return mkdir(path.c_str(), 0700) == 0;
}

} // namespace

MatchMemory::MatchMemory(std::string storePath) : fStorePath(std::move(storePath)) {}

bool MatchMemory::Valid()
{
	if (!fLoaded)
		Load();
	return fValid;
}

void MatchMemory::Load()
{
	fLoaded = true;
	fValid = false;
	fAnswers.clear();
	std::string key = Key();
	if (fStorePath.empty() || key.empty())
		return;
	std::ifstream input(fStorePath);
	std::string line;
	if (!std::getline(input, line) || line != "key\t" + key)
		return;
	std::vector<Answer> answers;
	while (std::getline(input, line)) {
		std::vector<std::string> fields = Fields(line);
		if (fields.size() == 3 && fields[0] == "dep") {
			if (StateOf(fields[2]) != fields[1])
				return;
		} else if (fields.size() == 7 && fields[0] == "match") {
			char* end = nullptr;
			long index = strtol(fields[4].c_str(), &end, 10);
			if (end == fields[4].c_str() || *end != '\0' || index < 0 || index > INT32_MAX)
				return;
			answers.push_back(
			        {fields[1], fields[2], {fields[3], int32(index), fields[5], fields[6]}});
		} else {
			return;
		}
	}
	fAnswers = std::move(answers);
	fValid = true;
}

bool MatchMemory::Find(const std::string& family, const std::string& style, Match* match)
{
	if (!Valid())
		return false;
	for (const Answer& answer : fAnswers) {
		if (answer.family == family && answer.style == style) {
			*match = answer.match;
			return true;
		}
	}
	return false;
}

void MatchMemory::Remember(const std::string& family, const std::string& style, const Match& match,
                           _FcConfig* config)
{
	std::string key = Key();
	if (fStorePath.empty() || key.empty() || config == nullptr || match.path.empty())
		return;
	for (const std::string& text : {family, style, match.path, match.family, match.style}) {
		if (!Storable(text))
			return;
	}
	if (!Valid())
		fAnswers.clear();
	bool replaced = false;
	for (Answer& answer : fAnswers) {
		if (answer.family == family && answer.style == style) {
			answer.match = match;
			replaced = true;
		}
	}
	if (!replaced)
		fAnswers.push_back({family, style, match});

	std::set<std::string> paths;
	std::set<std::string> files;
	AddAll(Fontconfig().ConfigGetConfigFiles(config), &files);
	for (const std::string& file : files) {
		paths.insert(file);
		paths.insert(Parent(file));
	}
	AddAll(Fontconfig().ConfigGetConfigDirs(config), &paths);
	AddAll(Fontconfig().ConfigGetFontDirs(config), &paths);
	paths.insert(FontconfigFile());
	for (const Answer& answer : fAnswers)
		paths.insert(answer.match.path);
	paths.erase(std::string());
	for (const std::string& path : paths) {
		if (!Storable(path))
			return;
	}
	Write(key, std::vector<std::string>(paths.begin(), paths.end()));
	fLoaded = true;
	fValid = true;
}

void MatchMemory::Write(const std::string& key, const std::vector<std::string>& dependencies) const
{
	std::ostringstream text;
	text << "key\t" << key << '\n';
	for (const std::string& path : dependencies)
		text << "dep\t" << StateOf(path) << '\t' << path << '\n';
	for (const Answer& answer : fAnswers) {
		text << "match\t" << answer.family << '\t' << answer.style << '\t' << answer.match.path
		     << '\t' << answer.match.index << '\t' << answer.match.family << '\t'
		     << answer.match.style << '\n';
	}
	if (!MakeFolder(Parent(fStorePath)))
		return;
	// Written aside and renamed over the store: a reader sees the old store
	// or the new one, never part of one.
	std::string temporary = fStorePath + ".XXXXXX";
	int file = mkstemp(temporary.data());
	if (file < 0)
		return;
	std::string bytes = text.str();
	bool written = ::write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
	if (close(file) != 0 || !written || rename(temporary.c_str(), fStorePath.c_str()) != 0)
		unlink(temporary.c_str());
}

} // namespace Font
