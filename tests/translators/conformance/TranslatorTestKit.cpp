// Loads translator add-ons for tests and runs them over memory streams.
#include "TranslatorTestKit.h"

#include <dirent.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

using Translators::MemoryStream;

namespace TranslatorTest {

namespace {

std::string AddOnFolder()
{
	return std::string(VISTEL_BINARY_DIR) + "/lib/vistel/translators";
}

} // namespace

AddOn::AddOn(const std::string& name)
{
	std::string path = AddOnFolder() + "/" + name + ".so";
	// RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test. RTLD_LOCAL
	// keeps one add-on's symbols from serving another.
	fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (fHandle == nullptr) {
		fError = dlerror();
		return;
	}
	auto entry =
	        reinterpret_cast<vistel_translator_entry_func>(dlsym(fHandle, VISTEL_TRANSLATOR_ENTRY));
	if (entry == nullptr) {
		// Every failure leaves fTranslator null, which is what IsLoaded() tests, and sets fError.
		// The handle stays set for the destructor to close.
		fError = "no entry point";
		return;
	}
	fTranslator = entry();
	// The null test must come first. With another ABI version the other fields may be laid out
	// differently, so the pointer is dropped before anyone reads them.
	if (fTranslator == nullptr || fTranslator->abiVersion != VISTEL_TRANSLATOR_ABI_VERSION) {
		fTranslator = nullptr;
		fError = "bad ABI version";
	}
}

AddOn::~AddOn()
{
	if (fHandle != nullptr)
		dlclose(fHandle);
}

int32 AddOn::Identify(const std::vector<uint8>& data, vistel_identity* identity, uint32 wantedType,
                      int32 documentIndex) const
{
	MemoryStream source(data);
	vistel_extension extension{documentIndex, 0};
	// Callers reuse or leave uninitialised the struct they pass; clearing it keeps old contents
	// from looking like an answer.
	memset(identity, 0, sizeof(*identity));
	return fTranslator->identify(source.Raw(), 0, nullptr, &extension, identity, wantedType);
}

Image AddOn::Decode(const std::vector<uint8>& data, int32 documentIndex, int32* documentCount,
                    bool direct) const
{
	MemoryStream source(data), destination;
	// Chooses whether the destination offers direct memory or makes the add-on write through a
	// copy.
	destination.SetDirectEnabled(direct);
	vistel_extension extension{documentIndex, 0};
	Image image;
	image.status = fTranslator->translate(source.Raw(), nullptr, &extension, B_TRANSLATOR_BITMAP,
	                                      destination.Raw());
	// Set even when decoding failed; the count starts at 0, so it stays 0 unless the add-on wrote
	// one.
	if (documentCount != nullptr)
		*documentCount = extension.documentCount;
	if (image.status != B_OK)
		return image;
	image = ParseBitmapStream(destination.Data());
	// ParseBitmapStream accepts bytes after the rows, so the exact length, 32 bytes of header plus
	// the rows, is checked here.
	if (image.status == B_OK && destination.Data().size() != 32 + image.rows.size())
		image.status = B_BAD_DATA;
	return image;
}

// The output is replaced even on failure, so it may hold a partial file and the status has to be
// checked first.
status_t AddOn::Encode(const Image& image, uint32 type, std::vector<uint8>* output) const
{
	MemoryStream source(MakeBitmapStream(image)), destination;
	vistel_extension extension{0, 0};
	status_t status =
	        fTranslator->translate(source.Raw(), nullptr, &extension, type, destination.Raw());
	*output = destination.Data();
	return status;
}

std::vector<std::string> BuiltAddOns()
{
	std::vector<std::string> names;
	for (const std::string& path : ListFiles(AddOnFolder())) {
		size_t slash = path.rfind('/');
		std::string file = path.substr(slash + 1);
		// The length test keeps size() - 3 from wrapping on short names and drops a bare ".so".
		// "png.so" becomes "png".
		if (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0)
			names.push_back(file.substr(0, file.size() - 3));
	}
	return names;
}

// A file that cannot be opened gives an empty vector and no failure, so callers see it as empty
// data.
std::vector<uint8> ReadFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<uint8>(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> ListFiles(const std::string& folder)
{
	std::vector<std::string> files;
	DIR* directory = opendir(folder.c_str());
	if (directory == nullptr)
		return files;
	while (dirent* entry = readdir(directory)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string path = folder + "/" + entry->d_name;
		// Some file systems do not report a type; those entries are kept, or their files would be
		// silently left out.
		if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN)
			files.push_back(path);
	}
	closedir(directory);
	std::sort(files.begin(), files.end());
	// A replay over nothing would pass without testing anything.
	if (files.empty())
		ADD_FAILURE() << folder << " is missing or holds no files";
	return files;
}

std::string TestData(const std::string& relative)
{
	return std::string(VISTEL_TESTDATA_DIR) + "/" + relative;
}

// Nothing is validated, so tests can build malformed streams from an inconsistent Image.
std::vector<uint8> MakeBitmapStream(const Image& image)
{
	Translators::BitmapHeader header;
	// The edges are inclusive: a width of 48 gives 47. Converting to float before subtracting
	// makes a width of 0 give -1 instead of wrapping.
	header.right = float(image.width) - 1;
	header.bottom = float(image.height) - 1;
	header.rowBytes = image.rowBytes;
	header.colors = image.colors;
	header.dataSize = uint32(image.rows.size());
	std::vector<uint8> stream(Translators::kBitmapHeaderSize);
	Translators::EncodeHeader(header, stream.data());
	stream.insert(stream.end(), image.rows.begin(), image.rows.end());
	return stream;
}

Image ParseBitmapStream(const std::vector<uint8>& stream)
{
	Image image;
	Translators::BitmapHeader header;
	// DecodeHeader takes a bare pointer, so the length must be checked before the call.
	if (stream.size() < Translators::kBitmapHeaderSize) {
		image.status = B_BAD_DATA;
		return image;
	}
	image.status = Translators::DecodeHeader(stream.data(), &header);
	if (image.status != B_OK)
		return image;
	// Without this check the copy below would read past the end of a stream whose header promises
	// more than it holds.
	if (stream.size() < Translators::kBitmapHeaderSize + header.dataSize) {
		image.status = B_BAD_DATA;
		return image;
	}
	image.width = header.Width();
	image.height = header.Height();
	image.colors = header.colors;
	image.rowBytes = header.rowBytes;
	image.rows.assign(stream.begin() + Translators::kBitmapHeaderSize,
	                  stream.begin() + Translators::kBitmapHeaderSize + header.dataSize);
	return image;
}

} // namespace TranslatorTest
