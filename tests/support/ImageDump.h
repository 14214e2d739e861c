// Image comparison for tests: compares two 32-bit pixel buffers and, when
// they differ, writes both as PNG files next to the test's log so that the
// difference can be looked at.
#pragma once

#include <string>

#include "SupportDefs.h"

namespace TestSupport {

// A borrowed view of 32-bit pixels, bytes B, G, R, A in memory.
struct ImageView
{
	const uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;
};

// Writes `image` as an 8-bit RGBA PNG. Returns false when the file cannot be
// written.
bool WritePng(const std::string& path, const ImageView& image);

// The folder images are dumped into: $VISTEL_IMAGE_DUMP_DIR when set, else
// the working directory (where CTest keeps the test's output).
std::string DumpDirectory();

// Compares every byte of the two images (which must have the same size).
// Equal: returns the empty string. Different: writes <name>-actual.png and
// <name>-expected.png into DumpDirectory() and returns a description of the
// first differing pixel and where the files went.
std::string CompareImages(const std::string& name, const ImageView& actual,
                          const ImageView& expected);

} // namespace TestSupport
