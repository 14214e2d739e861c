// The program's two icons, B_CMAP8 in the system palette.
#pragma once

#include <array>
#include <cstddef>

#include "AppResources.h"

inline constexpr size_t kLargeIconBytes = size_t{B_LARGE_ICON} * B_LARGE_ICON;
inline constexpr size_t kMiniIconBytes = size_t{B_MINI_ICON} * B_MINI_ICON;

extern const std::array<uint8, kLargeIconBytes> kLargeIcon;
extern const std::array<uint8, kMiniIconBytes> kMiniIcon;
