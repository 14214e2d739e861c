// The system's 256-colour palette, used to read B_CMAP8 bitmaps.
#pragma once

#include "RasterTypes.h"

namespace Raster {

// Index that B_CMAP8 bitmaps use for "no pixel here" (B_TRANSPARENT_MAGIC_CMAP8).
inline constexpr uint8 kTransparentIndex = 255;

// The palette, 256 entries, fixed for the life of the program:
//   0..215    a 6 x 6 x 6 colour cube: index 36 * r + 6 * g + b has red
//             r * 51, green g * 51, blue b * 51 (r, g, b in 0..5), alpha 255;
//   216..254  a grey ramp between the cube's black and white: index 216 + k
//             (k in 0..38) has red = green = blue = (255 * (k + 1) + 20) / 40,
//             alpha 255;
//   255       kTransparentColor {0x77, 0x74, 0x77, 0}, drawn by nobody in
//             kOver and copied as it is by kCopy.
const Color* SystemPalette();

// The index of the palette entry nearest to `color` (squared distance in
// red, green, blue; the lower index wins ties). Never returns 255.
uint8 NearestPaletteIndex(Color color);

} // namespace Raster
