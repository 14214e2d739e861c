// The icons drawn as text, one letter a pixel, turned into palette
// indices at compile time: a framed landscape, the sign of a picture.
#include "VistelIcons.h"

#include <cstddef>

#include "GraphicsDefs.h"

namespace {

// The system palette's 6 x 6 x 6 cube holds colour (r, g, b) * 51 at
// 36 r + 6 g + b; its grey ramp starts at 216.
constexpr uint8 Cube(int red, int green, int blue)
{
	return static_cast<uint8>(36 * red + 6 * green + blue);
}

constexpr uint8 PaletteIndex(char letter)
{
	switch (letter) {
	case 'k':
		return Cube(0, 0, 0); // frame
	case 'w':
		return Cube(5, 5, 5); // mat
	case 's':
		return Cube(2, 4, 5); // sky
	case 'y':
		return Cube(5, 5, 0); // sun
	case 'G':
		return Cube(1, 3, 1); // far hill
	case 'h':
		return Cube(3, 4, 2); // near hill
	case 'd':
		return Cube(1, 2, 0); // ground
	case 'D':
		return 216 + 9; // shadow, a dark grey
	case '.':
		return B_TRANSPARENT_MAGIC_CMAP8;
	default:
		throw "unknown icon letter"; // fails the build
	}
}

template <size_t kSize>
constexpr std::array<uint8, kSize * kSize> Icon(const char* const (&rows)[kSize])
{
	std::array<uint8, kSize * kSize> pixels{};
	for (size_t y = 0; y < kSize; y++) {
		for (size_t x = 0; x < kSize; x++) {
			if (rows[y][x] == '\0')
				throw "icon row too short";
			pixels[y * kSize + x] = PaletteIndex(rows[y][x]);
		}
		if (rows[y][kSize] != '\0')
			throw "icon row too long";
	}
	return pixels;
}

// clang-format off
constexpr const char* kLargeArt[B_LARGE_ICON] = {
	"................................",
	"................................",
	"................................",
	"................................",
	".kkkkkkkkkkkkkkkkkkkkkkkkkkkkk..",
	".kwwwwwwwwwwwwwwwwwwwwwwwwwwwkD.",
	".kwssssssssssssssssssssssssswkD.",
	".kwssssssssssssssssssssssssswkD.",
	".kwssssssssssssssssyyyyssssswkD.",
	".kwsssssssssssssssyyyyyysssswkD.",
	".kwsssssssssssssssyyyyyysssswkD.",
	".kwsssssssssssssssyyyyyysssswkD.",
	".kwsssssssGssssssssyyyyysssswkD.",
	".kwssssssGGGssssssssyyyssssswkD.",
	".kwsssssGGGGGssssssssssssssswkD.",
	".kwssssGGGGGGGGssssssssssssswkD.",
	".kwsssGGGGGGGGGGsssssssssssswkD.",
	".kwssGGGGGGGGGGGGsssshhssssswkD.",
	".kwsGGGGGGGGGGGGGGsshhhhsssswkD.",
	".kwGGGGGGGGGGGGGGGGhhhhhhssswkD.",
	".kwGGGGGGGGGGGGGGhhhhhhhhhhswkD.",
	".kwGGGGGGGGGGGGGhhhhhhhhhhhhwkD.",
	".kwdddddddddddddddddddddddddwkD.",
	".kwdddddddddddddddddddddddddwkD.",
	".kwdddddddddddddddddddddddddwkD.",
	".kwdddddddddddddddddddddddddwkD.",
	".kwwwwwwwwwwwwwwwwwwwwwwwwwwwkD.",
	".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkD.",
	"..DDDDDDDDDDDDDDDDDDDDDDDDDDDDD.",
	"................................",
	"................................",
	"................................",
};

constexpr const char* kMiniArt[B_MINI_ICON] = {
	"................",
	"................",
	"kkkkkkkkkkkkkkk.",
	"kssssssssssssskD",
	"ksssssssssyysskD",
	"ksssssssssyysskD",
	"ksssGssssssssskD",
	"kssGGGsssssssskD",
	"ksGGGGGsssshsskD",
	"kGGGGGGGsshhhskD",
	"kGGGGGGGhhhhhhkD",
	"kdddddddddddddkD",
	"kdddddddddddddkD",
	"kkkkkkkkkkkkkkkD",
	".DDDDDDDDDDDDDDD",
	"................",
};
// clang-format on

} // namespace

constexpr std::array<uint8, kLargeIconBytes> kLargeIcon = Icon(kLargeArt);
constexpr std::array<uint8, kMiniIconBytes> kMiniIcon = Icon(kMiniArt);
