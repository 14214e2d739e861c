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

std::string Exported(const std::string& name)
{
	return std::string(VISTEL_BINARY_DIR) + "/resources/" + name;
}

// The PNG's pixels as RGBA, empty when it cannot be read.
std::vector<uint8> ReadPNG(const std::string& path, uint32* edge)
{
	png_image image;
	std::memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path.c_str()))
		return {};
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8> pixels(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
		return {};
	*edge = image.width;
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
	        {64, resources->largeIcon, B_LARGE_ICON},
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
				uint32 scale = edge / icon.size;
				uint8 index = icon.icon[(y / scale) * icon.size + x / scale];
				const uint8* pixel = &pixels[(y * edge + x) * 4];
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
		EXPECT_LT(opaque, static_cast<int>(edge * edge)) << name;
	}
}

TEST(AppResourcesTest, DesktopEntryOffersWhatTheTranslatorsRead)
{
	std::ifstream in(Exported("vistel.desktop"));
	std::string entry((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	ASSERT_FALSE(entry.empty());
	size_t line = entry.find("\nMimeType=");
	ASSERT_NE(line, std::string::npos);
	std::string types = entry.substr(line + 10, entry.find('\n', line + 1) - line - 10);
	for (const char* type : {"image/png;", "image/jpeg;", "image/gif;"})
		EXPECT_NE(types.find(type), std::string::npos) << type << " in " << types;
	// The translators' interchange format and other supertypes are not offered.
	EXPECT_EQ(types.find("image/x-be-bitmap"), std::string::npos);
	EXPECT_EQ(types.find("application/"), std::string::npos);
	EXPECT_NE(entry.find("\nExec=vistel %F\n"), std::string::npos);
	EXPECT_NE(entry.find("\nIcon=vistel\n"), std::string::npos);
}
