// A build-time tool that draws the program's icon at the larger sizes:
//
//   vistel_artwork_tool png <edge> <out.png>     the icon drawn for edge x edge
//   vistel_artwork_tool svg <out.svg>            the scalable icon
//   vistel_artwork_tool source <out.cpp> <edge>...
//       a source file defining kDrawnIcons, the icons of those edges as the
//       program's resources carry them (B_RGBA32), for its window icons
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "VistelArtwork.h"

namespace {

int Fail(const char* what, const char* detail = "")
{
	std::fprintf(stderr, "vistel_artwork_tool: %s%s\n", what, detail);
	return 1;
}

bool ValidEdge(int edge)
{
	return edge >= 1 && edge <= 1024;
}

int WritePng(int edge, const char* path)
{
	if (!ValidEdge(edge))
		return Fail("bad edge");
	std::vector<uint8_t> pixels = Artwork::DrawIcon(edge);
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

int WriteText(const std::string& text, const char* path)
{
	std::ofstream out(path, std::ios::trunc);
	out << text;
	return out.flush() ? 0 : Fail("cannot write ", path);
}

int WriteSource(const std::vector<int>& edges, const char* path)
{
	std::string text = "// Drawn by vistel_artwork_tool at build time: the window icons.\n"
	                   "#include \"VistelIcons.h\"\n\nnamespace {\n";
	std::string table = "const app_icon kDrawnIcons[] = {\n";
	for (int edge : edges) {
		if (!ValidEdge(edge))
			return Fail("bad edge");
		std::vector<uint8_t> rgba = Artwork::DrawIcon(edge);
		std::string name = "kIcon" + std::to_string(edge);
		text += "const uint8 " + name + "[] = {";
		for (size_t i = 0; i < rgba.size(); i += 4) {
			// B_RGBA32 keeps blue, green, red, alpha in memory.
			for (size_t c : {2, 1, 0, 3})
				text += (i % 64 == 0 && c == 2 ? "\n" : "") + std::to_string(rgba[i + c]) + ",";
		}
		text += "\n};\n";
		table += "        {" + std::to_string(edge) + ", " + name + "},\n";
	}
	text += "} // namespace\n\n" + table + "        {0, nullptr},\n};\n";
	return WriteText(text, path);
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 4 && std::strcmp(argv[1], "png") == 0)
		return WritePng(std::atoi(argv[2]), argv[3]);
	if (argc == 3 && std::strcmp(argv[1], "svg") == 0)
		return WriteText(Artwork::IconSvg(), argv[2]);
	if (argc >= 4 && std::strcmp(argv[1], "source") == 0) {
		std::vector<int> edges;
		for (int i = 3; i < argc; i++)
			edges.push_back(std::atoi(argv[i]));
		return WriteSource(edges, argv[2]);
	}
	return Fail("usage: png <edge> <out.png> | svg <out.svg> | source <out.cpp> <edge>...");
}
