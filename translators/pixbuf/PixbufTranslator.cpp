// A translator for every image format the installed GdkPixbuf loaders read
// and no dedicated translator handles, rated below the dedicated ones. The
// format list is gdk-pixbuf's own, remembered between starts (so a start
// opens GdkPixbuf only to decode or encode); data is identified by the
// loaders' signature patterns alone, so no loader runs on data that is not
// its own.
#include "PixbufFormatStore.h"
#include "PixbufSupport.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using Translators::PixbufFormat;
using Translators::PixbufPattern;
using Translators::Stream;

namespace {

constexpr float kQuality = 0.3f;
constexpr float kCapability = 0.3f;
constexpr size_t kSniffSize = 4096;

// Formats with translators of their own, and QuickTime images, whose loader
// hands the embedded data to other loaders without passing on size limits.
const char* const kExcluded[] = {"png", "jpeg", "gif", "tiff", "webp", "bmp", "qtif"};

struct KnownType
{
	const char* name;
	uint32 type;
	const char* readable;
};

const KnownType kKnownTypes[] = {
        {"ico", B_ICO_FORMAT, "ICO image"},     {"tga", B_TGA_FORMAT, "TGA image"},
        {"pnm", B_PPM_FORMAT, "PNM image"},     {"xpm", B_XPM_FORMAT, "XPM image"},
        {"xbm", B_XBM_FORMAT, "XBM image"},     {"svg", B_SVG_FORMAT, "SVG image"},
        {"heif", B_HEIF_FORMAT, "HEIF image"},  {"heif/avif", B_HEIF_FORMAT, "HEIF or AVIF image"},
        {"avif", B_AVIF_FORMAT, "AVIF image"},  {"jpeg2000", B_JPEG2000_FORMAT, "JPEG 2000 image"},
        {"jxl", B_JXL_FORMAT, "JPEG XL image"}, {"qoi", B_QOI_FORMAT, "QOI image"},
};

struct FormatEntry
{
	std::string loader;
	std::string MIME;
	std::string name;
	uint32 type;
	bool writable;
};

// The formats and the translator description, built once.
struct Catalogue
{
	std::vector<PixbufFormat> loaders; // every loader, for sniffing
	std::vector<FormatEntry> entries;  // the ones this translator offers
	std::vector<vistel_format> inputs;
	std::vector<vistel_format> outputs;
	vistel_translator translator;
};

char Upper(char c)
{
	return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

uint32 TypeFromName(const std::string& name)
{
	char code[4] = {' ', ' ', ' ', ' '};
	for (size_t i = 0; i < 4 && i < name.size(); i++)
		code[i] = Upper(name[i]);
	return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16) |
	       (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}

FormatEntry MakeEntry(const PixbufFormat& format)
{
	const std::string& loader = format.name;
	FormatEntry entry{loader, "", "", TypeFromName(loader), format.writable};
	entry.MIME = !format.MIME.empty() ? format.MIME : "image/x-" + loader;
	std::string upper = loader;
	std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
	entry.name = upper + " image";
	for (const KnownType& known : kKnownTypes) {
		if (loader == known.name) {
			entry.type = known.type;
			entry.name = known.readable;
		}
	}
	return entry;
}

std::vector<FormatEntry> FindFormats(const std::vector<PixbufFormat>& loaders)
{
	std::vector<FormatEntry> entries;
	for (const PixbufFormat& format : loaders) {
		bool excluded = std::any_of(std::begin(kExcluded), std::end(kExcluded),
		                            [&](const char* other) { return format.name == other; });
		if (!format.disabled && !format.name.empty() && !excluded)
			entries.push_back(MakeEntry(format));
	}
	return entries;
}

// gdk-pixbuf's loader list: remembered, or asked of the codec and remembered.
std::vector<PixbufFormat> ListLoaders()
{
	std::vector<PixbufFormat> loaders;
	Translators::PixbufFormatStore store(Translators::PixbufFormatStore::DefaultPath());
	std::string codecPath = Translators::PixbufCodecPath();
	if (store.Read(codecPath, &loaders))
		return loaders;
	if (const Translators::PixbufCodec* codec = Translators::OpenPixbufCodec()) {
		codec->listFormats(&loaders);
		store.Write(codecPath, codec->libraryPath(), loaders);
	}
	return loaders;
}

int32_t Identify(vistel_stream* source, uint32_t, const char*, vistel_extension* extension,
                 vistel_identity* identity, uint32_t wantedType);
int32_t Translate(vistel_stream* source, const vistel_identity*, vistel_extension* extension,
                  uint32_t wantedType, vistel_stream* destination);

Catalogue& TheCatalogue()
{
	static Catalogue catalogue;
	static std::once_flag once;
	std::call_once(once, [] {
		catalogue.loaders = ListLoaders();
		catalogue.entries = FindFormats(catalogue.loaders);
		vistel_format bitmap = Translators::BitmapFormat(0.2f, 0.2f);
		catalogue.outputs.push_back(bitmap);
		for (const FormatEntry& entry : catalogue.entries) {
			vistel_format format{entry.type,  B_TRANSLATOR_BITMAP, kQuality,
			                     kCapability, entry.MIME.c_str(),  entry.name.c_str()};
			catalogue.inputs.push_back(format);
			if (entry.writable)
				catalogue.outputs.push_back(format);
		}
		catalogue.inputs.push_back(bitmap);
		catalogue.translator =
		        vistel_translator{VISTEL_TRANSLATOR_ABI_VERSION,
		                          "Other images (GdkPixbuf)",
		                          "Reads the image formats of the installed GdkPixbuf loaders.",
		                          B_TRANSLATION_MAKE_VERSION(1, 0, 0),
		                          catalogue.inputs.data(),
		                          int32_t(catalogue.inputs.size()),
		                          catalogue.outputs.data(),
		                          int32_t(catalogue.outputs.size()),
		                          Identify,
		                          Translate};
	});
	return catalogue;
}

// How well one signature pattern list matches the head of the data, as
// gdk-pixbuf's own module choice scores it: the mask says per byte ' ' must
// match, '!' must not, 'z' must be zero, 'n' must not be zero, 'x' any; a
// leading '*' lets the pattern start anywhere.
int MatchSignature(const std::vector<PixbufPattern>& patterns, const uint8* data, size_t size)
{
	for (const PixbufPattern& pattern : patterns) {
		const char* prefix = pattern.prefix.c_str();
		const char* mask = pattern.masked ? pattern.mask.c_str() : nullptr;
		bool anchored = true;
		if (mask != nullptr && mask[0] == '*') {
			prefix++;
			mask++;
			anchored = false;
		}
		size_t length = strlen(prefix);
		if (mask != nullptr && strlen(mask) < length)
			continue;
		for (size_t start = 0; start < size; start++) {
			size_t j = 0;
			for (; j < length && start + j < size; j++) {
				uint8 byte = data[start + j], want = uint8(prefix[j]);
				char m = mask != nullptr ? mask[j] : ' ';
				if ((m == ' ' && byte != want) || (m == '!' && byte == want) ||
				    (m == 'z' && byte != 0) || (m == 'n' && byte == 0))
					break;
			}
			if (j == length)
				return pattern.relevance;
			if (anchored)
				break;
		}
	}
	return 0;
}

// Finds the loader gdk-pixbuf would choose for the data; B_OK when it is
// one of ours.
status_t Sniff(vistel_stream* source, const FormatEntry** found)
{
	std::vector<uint8> head(kSniffSize);
	int64 count = Translators::Peek(source, head.data(), head.size());
	if (count <= 0)
		return B_NO_TRANSLATOR;
	const Catalogue& catalogue = TheCatalogue();
	std::string best;
	int bestScore = 0;
	for (const PixbufFormat& format : catalogue.loaders) {
		if (format.disabled || format.name.empty())
			continue;
		int score = MatchSignature(format.signature, head.data(), size_t(count));
		if (score > bestScore) {
			bestScore = score;
			best = format.name;
		}
	}
	for (const FormatEntry& entry : catalogue.entries) {
		if (!best.empty() && entry.loader == best) {
			*found = &entry;
			return B_OK;
		}
	}
	return B_NO_TRANSLATOR;
}

// The XPM loader reads the whole file before it looks at the size, with no
// size callback: check the values line ("width height colours
// chars-per-pixel") here instead.
status_t CheckXPMSize(vistel_stream* source)
{
	std::vector<uint8> head(kSniffSize);
	int64 count = Translators::Peek(source, head.data(), head.size());
	std::string text(head.begin(), head.begin() + std::max<int64>(count, 0));
	size_t brace = text.find('{');
	size_t quote = brace == std::string::npos ? std::string::npos : text.find('"', brace);
	unsigned long width = 0, height = 0, colors = 0, charsPerPixel = 0;
	if (quote == std::string::npos || sscanf(text.c_str() + quote + 1, "%lu %lu %lu %lu", &width,
	                                         &height, &colors, &charsPerPixel) != 4)
		return B_BAD_DATA;
	if (colors == 0 || colors > (1 << 20) || charsPerPixel == 0 || charsPerPixel > 31)
		return B_BAD_DATA;
	return Translators::CheckImageSize(width, height);
}

uint32 Little32(const uint8* in)
{
	return uint32(in[0]) | (uint32(in[1]) << 8) | (uint32(in[2]) << 16) | (uint32(in[3]) << 24);
}

uint32 Big32(const uint8* in)
{
	return (uint32(in[0]) << 24) | (uint32(in[1]) << 16) | (uint32(in[2]) << 8) | uint32(in[3]);
}

// The ICO, ANI and ICNS loaders buffer as many bytes as the offsets and
// chunk sizes in the file claim before they look further, so a few bytes can
// make them ask for gigabytes. Every such claim must lie inside the file.
// The loader also sizes an icon's palette and pixels from its bitmap header
// unchecked: the palette count must fit the depth, the size the limit.
status_t CheckICOImage(Stream& stream, int64 offset)
{
	int64 resume = stream.Position();
	uint8 header[40];
	if (resume < 0 || stream.Seek(offset, SEEK_SET) < 0 ||
	    stream.ReadExact(header, sizeof(header)) != B_OK)
		return B_BAD_DATA;
	status_t status = B_OK;
	uint32 headerSize = Little32(header);
	// PNG-compressed icons start with their signature instead.
	if (headerSize >= 40 && headerSize <= 124) {
		uint32 width = Little32(header + 4);
		uint32 height = Little32(header + 8) / 2;
		uint32 bitCount = uint32(header[14]) | (uint32(header[15]) << 8);
		uint32 colorsUsed = Little32(header + 32);
		uint32 palette = bitCount >= 1 && bitCount <= 8 ? (1u << bitCount) : 256;
		if (colorsUsed > palette || int32(width) <= 0 || int32(height) <= 0)
			status = B_BAD_DATA;
		else
			status = Translators::CheckImageSize(width, height);
	}
	if (stream.Seek(resume, SEEK_SET) < 0)
		return B_IO_ERROR;
	return status;
}

status_t CheckICOEntries(Stream& stream, int64 total)
{
	uint8 header[6];
	if (stream.ReadExact(header, sizeof(header)) != B_OK)
		return B_BAD_DATA;
	uint32 count = uint32(header[4]) | (uint32(header[5]) << 8);
	if (count == 0)
		return B_BAD_DATA;
	for (uint32 i = 0; i < count; i++) {
		uint8 entry[16];
		if (stream.ReadExact(entry, sizeof(entry)) != B_OK)
			return B_BAD_DATA;
		uint64 size = Little32(entry + 8), offset = Little32(entry + 12);
		if (offset + size > uint64(total))
			return B_BAD_DATA;
		status_t status = CheckICOImage(stream, int64(offset));
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// Walks chunks of (type, length) headers from the current position to end;
// lengthIncludesHeader for ICNS, RIFF lengths count only the data (padded to
// even sizes). RIFF "LIST" chunks are walked into.
status_t CheckChunks(Stream& stream, int64 end, bool riff, int depth)
{
	for (int count = 0; count < 4096; count++) {
		int64 position = stream.Position();
		if (position < 0)
			return B_IO_ERROR;
		if (end - position < 8)
			return B_OK;
		uint8 chunk[12];
		if (stream.ReadExact(chunk, 8) != B_OK)
			return B_BAD_DATA;
		uint64 length = riff ? Little32(chunk + 4) : Big32(chunk + 4);
		uint64 next =
		        riff ? uint64(position) + 8 + length + (length & 1) : uint64(position) + length;
		if ((!riff && length < 8) || uint64(position) + (riff ? 8 + length : length) > uint64(end))
			return B_BAD_DATA;
		if (riff && memcmp(chunk, "LIST", 4) == 0 && depth < 2 && length >= 4) {
			if (stream.ReadExact(chunk + 8, 4) != B_OK)
				return B_BAD_DATA;
			status_t status =
			        CheckChunks(stream, int64(position) + 8 + int64(length), riff, depth + 1);
			if (status != B_OK)
				return status;
		}
		if (stream.Seek(int64(std::min<uint64>(next, uint64(end))), SEEK_SET) < 0)
			return B_IO_ERROR;
	}
	return B_BAD_DATA;
}

// Format-specific checks run before a loader sees the data.
status_t PreCheck(const FormatEntry& entry, vistel_stream* source)
{
	Stream stream(source);
	int64 total = stream.Size();
	int64 start = stream.Position();
	if (total < 0 || start < 0)
		return B_OK;
	status_t status = B_OK;
	if (entry.loader == "xpm") {
		status = CheckXPMSize(source);
	} else if (entry.loader == "ico") {
		status = CheckICOEntries(stream, total);
	} else if (entry.loader == "ani") {
		uint8 riff[12];
		status = stream.ReadExact(riff, sizeof(riff)) == B_OK ? CheckChunks(stream, total, true, 0)
		                                                      : B_BAD_DATA;
	} else if (entry.loader == "icns") {
		uint8 header[8];
		status = stream.ReadExact(header, sizeof(header)) == B_OK
		                 ? CheckChunks(stream, std::min<int64>(total, Big32(header + 4)), false, 0)
		                 : B_BAD_DATA;
	}
	if (stream.Seek(start, SEEK_SET) < 0)
		return B_IO_ERROR;
	return status;
}

// The writable format of that type; for B_TRANSLATOR_ANY_TYPE the first one.
const FormatEntry* EntryForType(uint32 type)
{
	for (const FormatEntry& entry : TheCatalogue().entries) {
		if ((entry.type == type || type == B_TRANSLATOR_ANY_TYPE) && entry.writable)
			return &entry;
	}
	return nullptr;
}

void FillFrom(vistel_identity* identity, uint32 type, const char* name, const char* MIME,
              float quality, float capability)
{
	vistel_format format{type, B_TRANSLATOR_BITMAP, quality, capability, MIME, name};
	Translators::FillIdentity(identity, format);
}

int32_t Identify(vistel_stream* source, uint32_t, const char*, vistel_extension*,
                 vistel_identity* identity, uint32_t wantedType)
{
	const FormatEntry* entry = nullptr;
	status_t status = Sniff(source, &entry);
	if (status == B_OK) {
		if (wantedType != B_TRANSLATOR_ANY_TYPE && wantedType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		FillFrom(identity, entry->type, entry->name.c_str(), entry->MIME.c_str(), kQuality,
		         kCapability);
		return B_OK;
	}
	if (status != B_NO_TRANSLATOR)
		return status;
	Translators::BitmapHeader header;
	if (Translators::IdentifyBitmapStream(source, &header) != B_OK ||
	    EntryForType(wantedType) == nullptr)
		return B_NO_TRANSLATOR;
	FillFrom(identity, B_TRANSLATOR_BITMAP, B_TRANSLATOR_BITMAP_NAME, B_TRANSLATOR_BITMAP_MIME_TYPE,
	         0.2f, 0.2f);
	return B_OK;
}

int32_t Translate(vistel_stream* source, const vistel_identity*, vistel_extension*,
                  uint32_t wantedType, vistel_stream* destination)
{
	const FormatEntry* entry = nullptr;
	status_t status = Sniff(source, &entry);
	if (status == B_OK) {
		if (wantedType != B_TRANSLATOR_ANY_TYPE && wantedType != B_TRANSLATOR_BITMAP)
			return B_NO_TRANSLATOR;
		if ((status = PreCheck(*entry, source)) != B_OK)
			return status;
		return Translators::DecodeWithPixbufLoader(entry->loader.c_str(), source, destination);
	}
	if (status != B_NO_TRANSLATOR)
		return status;
	entry = EntryForType(wantedType);
	if (entry == nullptr)
		return B_NO_TRANSLATOR;
	Translators::BitmapReader reader(source);
	status = reader.Begin();
	if (status != B_OK)
		return status;
	return Translators::EncodeWithPixbufSaver(entry->loader.c_str(), reader, destination);
}

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &TheCatalogue().translator;
}
