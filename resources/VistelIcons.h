// The program's icons: the two pixel-art ones, B_CMAP8 in the system
// palette, and the larger ones drawn for their size at build time.
#pragma once

#include <array>
#include <cstddef>

#include "AppResources.h"

inline constexpr size_t kLargeIconBytes = size_t{B_LARGE_ICON} * B_LARGE_ICON;
inline constexpr size_t kMiniIconBytes = size_t{B_MINI_ICON} * B_MINI_ICON;

extern const std::array<uint8, kLargeIconBytes> kLargeIcon;
extern const std::array<uint8, kMiniIconBytes> kMiniIcon;

// Ends with an edge of 0.
extern const app_icon kDrawnIcons[];
