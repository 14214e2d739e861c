// A build-time tool that reads a program's resources the way the platform
// does and writes what the desktop needs at install time: the icons as PNG
// files and the desktop entry with the MIME types the translators read.
//
//   vistel_resource_tool icon <edge> <out.png>
//       the large icon (the mini one for edges of 16 and less), scaled by
//       whole pixels to edge x edge
//   vistel_resource_tool desktop <template> <out> <translator folder>
//       the template with @VISTEL_MIME_TYPES@ replaced by the MIME types that
//       the folder's translators read and the resources' file types accept
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "AppResources.h"
#include "Palette.h"
#include "RecentDocuments.h"
#include "TranslationDefs.h"
#include "TranslatorRoster.h"

namespace {

// The interchange format every translator reads to write files: not a
// type a user opens.
constexpr const char* kInterchangeType = "image/x-be-bitmap";

int Fail(const char* what, const char* detail = "")
{
	std::fprintf(stderr, "vistel_resource_tool: %s%s\n", what, detail);
	return 1;
}

// RGBA rows of an icon, each palette pixel repeated scale times across and down.
std::vector<uint8> IconPixels(const uint8* icon, int32 size, int32 scale)
{
	const Raster::Color* palette = Raster::SystemPalette();
	int32 edge = size * scale;
	std::vector<uint8> pixels(static_cast<size_t>(edge) * edge * 4);
	for (int32 y = 0; y < edge; y++) {
		for (int32 x = 0; x < edge; x++) {
			uint8 index = icon[(y / scale) * size + x / scale];
			Raster::Color color = palette[index];
			uint8* out = &pixels[(static_cast<size_t>(y) * edge + x) * 4];
			out[0] = color.red;
			out[1] = color.green;
			out[2] = color.blue;
			out[3] = index == Raster::kTransparentIndex ? 0 : 255;
		}
	}
	return pixels;
}

int WritePNG(const char* path, const std::vector<uint8>& pixels, int32 edge)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = static_cast<png_uint_32>(edge);
	image.height = static_cast<png_uint_32>(edge);
	image.format = PNG_FORMAT_RGBA;
	if (!png_image_write_to_file(&image, path, 0, pixels.data(), edge * 4, nullptr))
		return Fail("cannot write ", path);
	return 0;
}

int ExportIcon(const app_resources& resources, int32 edge, const char* path)
{
	bool mini = edge <= B_MINI_ICON;
	const uint8* icon = mini ? resources.miniIcon : resources.largeIcon;
	int32 size = mini ? B_MINI_ICON : B_LARGE_ICON;
	if (icon == nullptr)
		return Fail("the resources hold no icon of that size");
	if (edge <= 0 || edge % size != 0)
		return Fail("the edge must be a multiple of the icon's size");
	return WritePNG(path, IconPixels(icon, size, edge / size), edge);
}

// The MIME types the translators read that the program offers to open.
std::set<std::string> ReadableTypes(const app_resources& resources, const char* folder)
{
	std::vector<std::string> accepted;
	for (const char* const* type = resources.fileTypes; type != nullptr && *type != nullptr; type++)
		accepted.push_back(*type);
	std::set<std::string> types;
	BTranslatorRoster roster;
	if (roster.AddTranslators(folder) != B_OK)
		return types;
	translator_id* translators = nullptr;
	int32 count = 0;
	if (roster.GetAllTranslators(&translators, &count) != B_OK)
		return types;
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		if (roster.GetInputFormats(translators[i], &formats, &formatCount) != B_OK)
			continue;
		for (int32 j = 0; j < formatCount; j++) {
			std::string type = formats[j].MIME;
			if (!type.empty() && type != kInterchangeType && Recent::TypeMatches(type, accepted))
				types.insert(type);
		}
	}
	delete[] translators;
	return types;
}

int ExportDesktopEntry(const app_resources& resources, const char* templatePath,
                       const char* outPath, const char* folder)
{
	std::ifstream in(templatePath);
	if (!in)
		return Fail("cannot read ", templatePath);
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::set<std::string> types = ReadableTypes(resources, folder);
	if (types.empty())
		std::fprintf(stderr, "vistel_resource_tool: no translator in %s reads a type to offer\n",
		             folder);
	std::string list;
	for (const std::string& type : types)
		list += type + ";";
	const std::string marker = "@VISTEL_MIME_TYPES@";
	size_t at = text.find(marker);
	if (at == std::string::npos)
		return Fail("the template has no ", marker.c_str());
	text.replace(at, marker.size(), list);
	std::ofstream out(outPath, std::ios::trunc);
	out << text;
	if (!out.flush())
		return Fail("cannot write ", outPath);
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	const app_resources* resources = get_app_resources();
	if (resources == nullptr)
		return Fail("the program declares no resources");
	if (argc == 4 && std::strcmp(argv[1], "icon") == 0)
		return ExportIcon(*resources, std::atoi(argv[2]), argv[3]);
	if (argc == 5 && std::strcmp(argv[1], "desktop") == 0)
		return ExportDesktopEntry(*resources, argv[2], argv[3], argv[4]);
	return Fail("usage: icon <edge> <out.png> | desktop <template> <out> <translator folder>");
}
