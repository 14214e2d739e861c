// The store is a text file of tab-separated lines, every free text in hex:
// the key (the store's version and the variables), one "file" line for each
// file the list rests on with its state, a "format" line for each loader
// followed by its "pattern" lines, and "end". Anything else, a missing end or
// a changed state, and the store holds nothing.
#include "PixbufFormatStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#ifndef VISTEL_PIXBUF_MODULE_FILE
#error "VISTEL_PIXBUF_MODULE_FILE names gdk-pixbuf's own module file"
#endif

namespace Translators {

namespace {

// Caches a list of image formats on disk and hands it back only while the files and variables it
// depends on are unchanged. Write records the key, the state of each file and the formats; Read
// rebuilds the key, takes each state again and compares both as text. Both sides therefore share
// Key, StateOf and the field order, and a change to the layout needs a new version in this string
// so that older stores are refused. Failures are quiet: Read returns false and Write leaves
// without a report.
constexpr const char* kFormat = "vistel-pixbuf-formats 1";

// What decides which GdkPixbuf library and which module file a start gets.
constexpr const char* kEnvironment[] = {"GDK_PIXBUF_MODULE_FILE", "GDK_PIXBUF_MODULEDIR",
                                        "LD_LIBRARY_PATH", "LD_PRELOAD"};

// The files a list rests on, each on a line of its own: the codec library,
// the GdkPixbuf library it ran with, the loaders' module file and the
// dynamic linker's cache (which library a start gets).
constexpr const char* kRoles[] = {"codec", "library", "modules", "linker"};

// Two digits a byte, so a tab or line break in a name or path cannot split a line: a tab becomes
// "09".
std::string Hex(const std::string& text)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string hex;
	for (unsigned char c : text) {
		hex += kDigits[c >> 4];
		hex += kDigits[c & 15];
	}
	return hex;
}

bool Unhex(const std::string& hex, std::string* text)
{
	if (hex.size() % 2 != 0)
		return false;
	text->clear();
	for (size_t i = 0; i < hex.size(); i += 2) {
		char* end = nullptr;
		std::string pair = hex.substr(i, 2);
		unsigned long value = strtoul(pair.c_str(), &end, 16);
		if (end != pair.c_str() + 2)
			return false;
		*text += char(value);
	}
	return true;
}

// The text is compared, never parsed. Device and inode catch a file replaced by another of the
// same size and time, and an absent file has a state too, so its later appearance counts as a
// change.
std::string StateOf(const std::string& path)
{
	struct stat info;
	if (path.empty() || stat(path.c_str(), &info) != 0)
		return "missing";
	std::ostringstream state;
	state << info.st_mtim.tv_sec << '.' << info.st_mtim.tv_nsec << ' ' << info.st_size << ' '
	      << info.st_dev << ' ' << info.st_ino;
	return state.str();
}

std::string Key()
{
	std::string key = kFormat;
	for (const char* name : kEnvironment) {
		// Unset and empty variables give the same key.
		const char* value = getenv(name);
		key += std::string("\t") + name + "=" + Hex(value != nullptr ? value : "");
	}
	return key;
}

std::string ModuleFile()
{
	const char* file = getenv("GDK_PIXBUF_MODULE_FILE");
	return file != nullptr && file[0] != '\0' ? file : VISTEL_PIXBUF_MODULE_FILE;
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

bool ReadFlag(const std::string& field, bool* flag)
{
	*flag = field == "1";
	return field == "0" || field == "1";
}

bool ReadFormat(const std::vector<std::string>& fields, PixbufFormat* format)
{
	return fields.size() == 5 && Unhex(fields[1], &format->name) &&
	       Unhex(fields[2], &format->MIME) && ReadFlag(fields[3], &format->writable) &&
	       ReadFlag(fields[4], &format->disabled);
}

bool ReadPattern(const std::vector<std::string>& fields, PixbufPattern* pattern)
{
	if (fields.size() != 5 || !Unhex(fields[1], &pattern->prefix) ||
	    !ReadFlag(fields[2], &pattern->masked) || !Unhex(fields[3], &pattern->mask))
		return false;
	char* end = nullptr;
	// strtol stops at the first character it cannot use, so "90x" leaves end on the x and is
	// refused below, as are an empty field and values outside 0 to 100.
	long relevance = strtol(fields[4].c_str(), &end, 10);
	pattern->relevance = int(relevance);
	return !fields[4].empty() && *end == '\0' && relevance >= 0 && relevance <= 100;
}

// Makes the folders above path, not path itself, from the outermost missing one inwards: for
// /a/b/c with only /a present it makes /a/b. EEXIST is accepted because another process may create
// the folder between stat and mkdir.
bool MakeFolder(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return true;
	std::string parent = path.substr(0, slash);
	struct stat info;
	if (stat(parent.c_str(), &info) == 0)
		return S_ISDIR(info.st_mode);
	return MakeFolder(parent) && (mkdir(parent.c_str(), 0700) == 0 || errno == EEXIST);
}

} // namespace

PixbufFormatStore::PixbufFormatStore(std::string path) : fPath(std::move(path)) {}

// Relative values are passed over; with neither variable absolute the path is empty, which makes
// Read fail and Write do nothing.
std::string PixbufFormatStore::DefaultPath()
{
	const char* cache = getenv("XDG_CACHE_HOME");
	if (cache != nullptr && cache[0] == '/')
		return std::string(cache) + "/vistel/pixbuf-formats";
	const char* home = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		return std::string(home) + "/.cache/vistel/pixbuf-formats";
	return std::string();
}

// Fills a local list and moves it out only at the end line, so formats is untouched when this
// returns false.
bool PixbufFormatStore::Read(const std::string& codecPath, std::vector<PixbufFormat>* formats) const
{
	if (fPath.empty() || codecPath.empty())
		return false;
	std::ifstream input(fPath);
	std::string line;
	if (!std::getline(input, line) || line != Key())
		return false;
	std::vector<PixbufFormat> read;
	std::set<std::string> roles;
	while (std::getline(input, line)) {
		std::vector<std::string> fields = Fields(line);
		if (fields.empty())
			return false;
		if (fields[0] == "end" && fields.size() == 1) {
			// Exactly the four roles must have been seen; an unknown or missing one refuses the
			// store, while the set hides repeats.
			if (roles != std::set<std::string>(std::begin(kRoles), std::end(kRoles)))
				return false;
			*formats = std::move(read);
			return true;
		}
		std::string path;
		if (fields[0] == "file" && fields.size() == 4 && Unhex(fields[2], &path)) {
			if (fields[1] == "codec" && path != codecPath)
				return false;
			roles.insert(fields[1]);
			if (StateOf(path) != fields[3])
				return false;
		} else if (fields[0] == "format") {
			if (!ReadFormat(fields, &read.emplace_back()))
				return false;
		} else if (fields[0] == "pattern" && !read.empty()) {
			if (!ReadPattern(fields, &read.back().signature.emplace_back()))
				return false;
		} else {
			return false;
		}
	}
	return false;
}

void PixbufFormatStore::Write(const std::string& codecPath, const std::string& libraryPath,
                              const std::vector<PixbufFormat>& formats) const
{
	if (fPath.empty() || codecPath.empty() || libraryPath.empty() || !MakeFolder(fPath))
		return;
	std::ostringstream text;
	text << Key() << '\n';
	// The order must match kRoles, as the loop pairs them by index.
	const std::string paths[] = {codecPath, libraryPath, ModuleFile(), "/etc/ld.so.cache"};
	for (size_t i = 0; i < std::size(kRoles); i++)
		text << "file\t" << kRoles[i] << '\t' << Hex(paths[i]) << '\t' << StateOf(paths[i]) << '\n';
	for (const PixbufFormat& format : formats) {
		text << "format\t" << Hex(format.name) << '\t' << Hex(format.MIME) << '\t'
		     << int(format.writable) << '\t' << int(format.disabled) << '\n';
		for (const PixbufPattern& pattern : format.signature)
			text << "pattern\t" << Hex(pattern.prefix) << '\t' << int(pattern.masked) << '\t'
			     << Hex(pattern.mask) << '\t' << pattern.relevance << '\n';
	}
	text << "end\n";
	// Written beside the target so that rename stays in one folder and replaces the store in one
	// step; a reader sees the old text or the new, not half. mkstemp puts the real name into
	// temporary, which rename and unlink then use.
	std::string temporary = fPath + ".XXXXXX";
	int file = mkstemp(temporary.data());
	if (file < 0)
		return;
	std::string data = text.str();
	bool written = write(file, data.data(), data.size()) == ssize_t(data.size());
	if (close(file) != 0 || !written || rename(temporary.c_str(), fPath.c_str()) != 0)
		unlink(temporary.c_str());
}

} // namespace Translators
