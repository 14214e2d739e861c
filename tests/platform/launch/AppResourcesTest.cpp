// The program's resources as the platform reads them, and what the build
// exports from them for the desktop: the icons as PNG, the desktop entry.
#include "AppResources.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GraphicsDefs.h"
#include "Palette.h"
#include "VistelResources.h"

namespace {

// The files come from the build directory, so the build must have exported the resources before
// these tests run.
std::string Exported(const std::string& name)
{
	return std::string(VISTEL_BINARY_DIR) + "/resources/" + name;
}

// The PNG's pixels as RGBA, empty when it cannot be read.
std::vector<uint8> ReadPNG(const std::string& path, uint32* edge)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	// libpng's simplified interface needs the structure cleared and the version set before the
	// first call.
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return {};
	// The format is set after the header is read and before the size is computed: it makes libpng
	// convert whatever the file holds to four bytes a pixel, and PNG_IMAGE_SIZE depends on it.
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
		return {};
	*edge = image.width;
	// The pixel loops use one edge for both directions, so a picture that is not square is given
	// back as empty. When the file cannot be read, edge keeps the caller's value, which is 0 in
	// these tests and fails their size check.
	return image.width == image.height ? pixels : std::vector<uint8>();
}

} // namespace

TEST(AppResourcesTest, TheProgramDeclaresItselfASingleLaunchImageViewer)
{
	const app_resources* resources = get_app_resources();
	ASSERT_NE(resources, nullptr);
	EXPECT_STREQ(resources->signature, kAppSignature);
	EXPECT_EQ(resources->flags, B_SINGLE_LAUNCH);
	EXPECT_EQ(get_app_launch_mode(), B_SINGLE_LAUNCH);
	ASSERT_NE(resources->fileTypes, nullptr);
	EXPECT_STREQ(resources->fileTypes[0], "image");
	// The list of types ends with a null pointer, so this proves that "image" is the only entry.
	EXPECT_EQ(resources->fileTypes[1], nullptr);
	EXPECT_EQ(resources->version.major, 0u);
	EXPECT_EQ(resources->version.middle, 0u);
	EXPECT_EQ(resources->version.minor, 1u);
	EXPECT_EQ(resources->version.variety, B_ALPHA_VERSION);
	EXPECT_EQ(resources->version.internal, 0u);
	EXPECT_STREQ(resources->type, "application/x-vnd.Be-elfexecutable");
}

TEST(AppResourcesTest, ExportedIconsShowThePalettePixels)
{
	const app_resources* resources = get_app_resources();
	ASSERT_NE(resources, nullptr);
	struct Case
	{
		uint32 edge;
		const uint8* icon;
		uint32 size;
	} cases[] = {
	        {16, resources->miniIcon, B_MINI_ICON},
	        {32, resources->largeIcon, B_LARGE_ICON},
	};
	const Raster::Color* palette = Raster::SystemPalette();
	for (const Case& icon : cases) {
		ASSERT_NE(icon.icon, nullptr);
		std::string name = std::to_string(icon.edge) + "x" + std::to_string(icon.edge);
		uint32 edge = 0;
		std::vector<uint8> pixels = ReadPNG(Exported("icons/" + name + "/apps/vistel.png"), &edge);
		ASSERT_EQ(edge, icon.edge) << name;
		int opaque = 0;
		for (uint32 y = 0; y < edge; y++) {
			for (uint32 x = 0; x < edge; x++) {
				// Maps a pixel of the export back to the icon pixel it shows, each of which covers
				// a block of scale by scale. At equal sizes, such as 32 and 32, the scale is 1.
				uint32 scale = edge / icon.size;
				uint8 index = icon.icon[(y / scale) * icon.size + x / scale];
				const uint8* pixel = &pixels[(y * edge + x) * 4];
				// The transparent index stands for no colour, so just the alpha is compared and
				// the pixel is not counted as opaque.
				if (index == B_TRANSPARENT_MAGIC_CMAP8) {
					ASSERT_EQ(pixel[3], 0) << name << " " << x << "," << y;
					continue;
				}
				opaque++;
				Raster::Color expected = palette[index];
				ASSERT_EQ(pixel[0], expected.red) << name << " " << x << "," << y;
				ASSERT_EQ(pixel[1], expected.green) << name << " " << x << "," << y;
				ASSERT_EQ(pixel[2], expected.blue) << name << " " << x << "," << y;
				ASSERT_EQ(pixel[3], 255);
			}
		}
		// A recognisable picture, not a blank square or a solid block.
		EXPECT_GT(opaque, static_cast<int>(edge * edge / 2)) << name;
		// For the 16 x 16 icon the two bounds ask for more than 128 and fewer than 256 opaque
		// pixels.
		EXPECT_LT(opaque, static_cast<int>(edge * edge)) << name;
	}
}

TEST(AppResourcesTest, LargerIconsAreDrawnForTheirSize)
{
	const app_resources* resources = get_app_resources();
	ASSERT_NE(resources, nullptr);
	ASSERT_NE(resources->icons, nullptr);
	std::vector<int32> carried;
	// An entry with an edge of 0 ends the list.
	for (const app_icon* icon = resources->icons; icon->edge > 0; icon++) {
		carried.push_back(icon->edge);
		// The window icons are the exported ones, pixel for pixel.
		std::string name = std::to_string(icon->edge) + "x" + std::to_string(icon->edge);
		uint32 edge = 0;
		std::vector<uint8> pixels = ReadPNG(Exported("icons/" + name + "/apps/vistel.png"), &edge);
		ASSERT_EQ(edge, static_cast<uint32>(icon->edge)) << name;
		for (size_t i = 0; i < pixels.size(); i += 4) {
			// The window icons store blue first and the PNG pixels red first, so bytes 0 and 2
			// change places. The same offset serves both, as the rows follow each other without
			// padding.
			const uint8* bgra = icon->bits + i;
			ASSERT_EQ((std::vector<uint8>{bgra[2], bgra[1], bgra[0], bgra[3]}),
			          (std::vector<uint8>(&pixels[i], &pixels[i] + 4)))
			        << name << " pixel " << i / 4;
		}
	}
	// Exactly these two sizes are carried in the program, in this order.
	EXPECT_EQ(carried, (std::vector<int32>{48, 128}));

	const Raster::Color* palette = Raster::SystemPalette();
	for (uint32 size : {24u, 48u, 64u, 128u, 256u}) {
		std::string name = std::to_string(size) + "x" + std::to_string(size);
		uint32 edge = 0;
		std::vector<uint8> pixels = ReadPNG(Exported("icons/" + name + "/apps/vistel.png"), &edge);
		ASSERT_EQ(edge, size) << name;
		int opaque = 0;
		int blockCopy = 0; // pixels equal to the 32 x 32 icon stretched
		for (uint32 y = 0; y < edge; y++) {
			for (uint32 x = 0; x < edge; x++) {
				const uint8* pixel = &pixels[(y * edge + x) * 4];
				opaque += pixel[3] == 255;
				// Finds the pixel of the 32 x 32 icon that a plain stretch would put here.
				// Multiplying before dividing keeps the integer result exact enough: at size 48, x
				// = 47 gives 47 * 32 / 48 = 31, the last column.
				uint8 index = resources->largeIcon[(y * 32 / edge) * 32 + x * 32 / edge];
				Raster::Color stretched = palette[index];
				// The comparison adds 0 or 1. Places where the small icon is transparent are left
				// out, since their index is no colour of the picture.
				blockCopy += index != B_TRANSPARENT_MAGIC_CMAP8 && pixel[0] == stretched.red &&
				             pixel[1] == stretched.green && pixel[2] == stretched.blue;
			}
		}
		EXPECT_GT(opaque, static_cast<int>(edge * edge / 2)) << name;
		EXPECT_LT(opaque, static_cast<int>(edge * edge)) << name;
		// The same picture in the same colours, but not the small one blown up.
		EXPECT_GT(blockCopy, static_cast<int>(edge * edge / 3)) << name;
		// At size 48 there are 2304 pixels, so more than 768 and fewer than 2073 may match the
		// stretched icon.
		EXPECT_LT(blockCopy, static_cast<int>(edge * edge * 9 / 10)) << name;
	}

	std::ifstream in(Exported("icons/scalable/apps/vistel.svg"));
	std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	// A missing file reads as an empty string, which fails both searches.
	EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
	EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(AppResourcesTest, DesktopEntryOffersWhatTheTranslatorsRead)
{
	std::ifstream in(Exported("vistel.desktop"));
	std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_FALSE(entry.empty());
	// The line break in the pattern ties the key to the start of a line.
	size_t line = entry.find("\nMimeType=");
	ASSERT_NE(line, std::string::npos);
	// The pattern is 10 characters long with its line break, so the value starts at line + 10. The
	// search for its end starts at line + 1 to step over that same line break.
	std::string types = entry.substr(line + 10, entry.find('\n', line + 1) - line - 10);
	// The semicolon is part of each pattern, so a longer type name that merely begins the same way
	// does not match.
	for (const char* type : {"image/png;", "image/jpeg;", "image/gif;"})
		EXPECT_NE(types.find(type), std::string::npos) << type << " in " << types;
	// The translators' interchange format and other supertypes are not offered.
	EXPECT_EQ(types.find("image/x-be-bitmap"), std::string::npos);
	EXPECT_EQ(types.find("application/"), std::string::npos);
	// The line breaks at both ends make the whole line match, with nothing after %F, which stands
	// for a list of files.
	EXPECT_NE(entry.find("\nExec=vistel %F\n"), std::string::npos);
	EXPECT_NE(entry.find("\nIcon=vistel\n"), std::string::npos);
	EXPECT_NE(entry.find("\nStartupNotify=true\n"), std::string::npos);
}
