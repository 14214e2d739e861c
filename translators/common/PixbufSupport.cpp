// Opening the GdkPixbuf codec library on first use.
#include "PixbufSupport.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Translators {

namespace {

// Finds the codec library, loads it once and forwards decoding and encoding to its function table.
// PixbufCodecPath gathers candidate folders and takes the first that holds the file.
// OpenPixbufCodec keeps the outcome for the life of the process, failure included, so a library
// installed later is not picked up until a restart.
constexpr const char* kCodecFile = "pixbuf_codec.so";

std::string Folder(const std::string& path)
{
	// "/usr/lib/a.so" gives "/usr/lib", and a bare file name gives the current folder.
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

bool IsFile(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string ProgramFolder()
{
	char path[PATH_MAX];
	// readlink adds no terminating zero, so the string is built from the returned length.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	return length > 0 ? Folder(std::string(path, size_t(length))) : std::string();
}

} // namespace

std::string PixbufCodecPath()
{
	std::vector<std::string> candidates;
	Dl_info info;
	// Only an absolute path is used, since a relative one would depend on the current folder. For
	// "/opt/add-ons/a.so" the candidate is "/opt/add-ons/../translator-support/".
	if (dladdr(reinterpret_cast<void*>(&PixbufCodecPath), &info) != 0 &&
	    info.dli_fname != nullptr && info.dli_fname[0] == '/')
		candidates.push_back(Folder(info.dli_fname) + "/../translator-support/");
	std::string program = ProgramFolder();
	if (!program.empty())
		candidates.push_back(program + "/../lib/vistel/translator-support/");
	for (const std::string& folder : candidates) {
		if (IsFile(folder + kCodecFile))
			return folder + kCodecFile;
	}
	return std::string();
}

const PixbufCodec* OpenPixbufCodec()
{
	// Initialising a local static runs once even when threads race here; the others wait for the
	// result.
	static const PixbufCodec* const codec = []() -> const PixbufCodec* {
		std::string path = PixbufCodecPath();
		// GLib's type system keeps pointers into the libraries that register
		// types, so the codec stays loaded for good.
		void* handle = path.empty() ? nullptr
		                            : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
		// A missing file, a failed dlopen and a missing entry symbol all end as nullptr, which the
		// two functions below turn into B_NO_TRANSLATOR.
		auto entry = handle != nullptr ? reinterpret_cast<vistel_pixbuf_codec_func>(
		                                         dlsym(handle, VISTEL_PIXBUF_CODEC_ENTRY))
		                               : nullptr;
		return entry != nullptr ? entry() : nullptr;
	}();
	return codec;
}

status_t DecodeWithPixbufLoader(const char* loaderName, vistel_stream* source,
                                vistel_stream* destination, HeaderFixer fixHeader)
{
	const PixbufCodec* codec = OpenPixbufCodec();
	return codec != nullptr ? codec->decode(loaderName, source, destination, fixHeader)
	                        : B_NO_TRANSLATOR;
}

status_t EncodeWithPixbufSaver(const char* saverName, BitmapReader& reader,
                               vistel_stream* destination)
{
	const PixbufCodec* codec = OpenPixbufCodec();
	return codec != nullptr ? codec->encode(saverName, reader, destination) : B_NO_TRANSLATOR;
}

} // namespace Translators
