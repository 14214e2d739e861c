// The system palette's table, built once on first use.
#include "Palette.h"

#include <array>

namespace Raster {

namespace {

std::array<Color, 256> BuildPalette()
{
	std::array<Color, 256> palette{};
	for (int32 r = 0; r < 6; r++) {
		for (int32 g = 0; g < 6; g++) {
			for (int32 b = 0; b < 6; b++)
				palette[36 * r + 6 * g + b] =
				        Color{uint8(r * 51), uint8(g * 51), uint8(b * 51), 255};
		}
	}
	// The ramp leaves out both ends, which the cube already has: k = 0 gives 275 / 40 = 6 and k =
	// 38 gives 9965 / 40 = 249.
	for (int32 k = 0; k < 39; k++) {
		uint8 value = uint8((255 * (k + 1) + 20) / 40);
		palette[216 + k] = Color{value, value, value, 255};
	}
	palette[kTransparentIndex] = kTransparentColor;
	return palette;
}

} // namespace

const Color* SystemPalette()
{
	// A local static is initialised once even when several threads make the first call, and the
	// returned pointer stays valid because the array is never rebuilt.
	static const std::array<Color, 256> sPalette = BuildPalette();
	return sPalette.data();
}

uint8 NearestPaletteIndex(Color color)
{
	const Color* palette = SystemPalette();
	int32 best = 0;
	// Larger than the greatest possible distance, 3 * 255 * 255 = 195075, so the first entry is
	// always taken. Alpha plays no part in the distance.
	int32 bestDistance = 1 << 30;
	for (int32 index = 0; index < kTransparentIndex; index++) {
		int32 dr = int32(palette[index].red) - color.red;
		int32 dg = int32(palette[index].green) - color.green;
		int32 db = int32(palette[index].blue) - color.blue;
		int32 distance = dr * dr + dg * dg + db * db;
		if (distance < bestDistance) {
			best = index;
			bestDistance = distance;
		}
	}
	return uint8(best);
}

} // namespace Raster
