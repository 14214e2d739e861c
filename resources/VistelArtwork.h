// The program's icon as shapes, for the sizes the two pixel-art icons do
// not cover: drawn for each pixel size (frame and mat on whole pixels,
// edges smoothed) and written as a scalable SVG. The same picture as the
// pixel art: a framed landscape with a sun and two hills.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Artwork {

// edge x edge pixels, 4 bytes each: red, green, blue, alpha (straight alpha).
std::vector<uint8_t> DrawIcon(int edge);

// The icon as an SVG document in a 32 x 32 view box.
std::string IconSvg();

} // namespace Artwork
