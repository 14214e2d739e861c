// What a produced PDF holds, read back with poppler's tools: its pages and
// their size (pdfinfo), its images with their pixel size and resolution
// (pdfimages -list), and where the first page has ink (pdftoppm at one
// pixel per point).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandRun.h"

namespace TestSupport {

struct PdfImage
{
	int width = 0;
	int height = 0;
	double xppi = 0;
	double yppi = 0;
};

struct PdfFacts
{
	int pages = 0;
	double pageWidth = 0;
	double pageHeight = 0;
	std::vector<PdfImage> images;
};

// The pixels, from the page's left-top, that are not white (at 72 pixels
// per inch, in points):
// left and top inclusive, right and bottom exclusive; all 0 for none.
struct InkBox
{
	int left = 0, top = 0, right = 0, bottom = 0;
	int Width() const { return right - left; }
	int Height() const { return bottom - top; }
};

inline std::string Quoted(const std::string& path)
{
	std::string quoted = "'";
	for (char c : path)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

inline std::string CommandOutput(const std::string& command)
{
	return RunCommand(command).output;
}

inline PdfFacts ReadPdf(const std::string& path)
{
	PdfFacts facts;
	std::istringstream info(CommandOutput("pdfinfo " + Quoted(path) + " 2>/dev/null"));
	for (std::string line; std::getline(info, line);) {
		if (line.rfind("Pages:", 0) == 0)
			facts.pages = std::stoi(line.substr(6));
		if (line.rfind("Page size:", 0) == 0)
			sscanf(line.c_str(), "Page size: %lf x %lf", &facts.pageWidth, &facts.pageHeight);
	}
	std::istringstream list(CommandOutput("pdfimages -list " + Quoted(path) + " 2>/dev/null"));
	std::string line;
	std::getline(list, line);
	std::getline(list, line);
	while (std::getline(list, line)) {
		std::istringstream row(line);
		std::vector<std::string> cells;
		for (std::string cell; row >> cell;)
			cells.push_back(cell);
		if (cells.size() < 14 || cells[2] != "image")
			continue;
		facts.images.push_back({std::stoi(cells[3]), std::stoi(cells[4]), std::stod(cells[12]),
		                        std::stod(cells[13])});
	}
	return facts;
}

// The first page as pixels (0xRRGGBB, row by row), rendered without
// smoothing; empty when it cannot be rendered.
struct PageRaster
{
	int width = 0;
	int height = 0;
	std::vector<uint32_t> pixels;

	uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

inline PageRaster RenderFirstPage(const std::string& path, const std::string& scratchPrefix,
                                  int pixelsPerInch = 72)
{
	PageRaster raster;
	CommandOutput("pdftoppm -r " + std::to_string(pixelsPerInch) +
	              " -aa no -aaVector no -f 1 -l 1 -singlefile " + Quoted(path) + " " +
	              Quoted(scratchPrefix) + " 2>/dev/null");
	std::ifstream file(scratchPrefix + ".ppm", std::ios::binary);
	std::string magic;
	int width = 0, height = 0, maximum = 0;
	file >> magic >> width >> height >> maximum;
	file.get();
	if (magic == "P6" && width > 0 && height > 0) {
		std::vector<unsigned char> bytes(size_t(width) * height * 3);
		file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
		raster.width = width;
		raster.height = height;
		for (size_t i = 0; i < bytes.size(); i += 3)
			raster.pixels.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 |
			                        bytes[i + 2]);
	}
	std::remove((scratchPrefix + ".ppm").c_str());
	return raster;
}

inline InkBox InkOnFirstPage(const std::string& path, const std::string& scratchPrefix,
                             int pixelsPerInch = 72)
{
	InkBox box;
	PageRaster raster = RenderFirstPage(path, scratchPrefix, pixelsPerInch);
	bool any = false;
	for (int y = 0; y < raster.height; y++) {
		for (int x = 0; x < raster.width; x++) {
			uint32_t p = raster.At(x, y);
			if ((p >> 16 & 0xff) > 250 && (p >> 8 & 0xff) > 250 && (p & 0xff) > 250)
				continue;
			if (!any)
				box = {x, y, x + 1, y + 1};
			any = true;
			box.left = std::min(box.left, x);
			box.top = std::min(box.top, y);
			box.right = std::max(box.right, x + 1);
			box.bottom = std::max(box.bottom, y + 1);
		}
	}
	return box;
}

} // namespace TestSupport
