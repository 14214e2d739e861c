// The program's two icons, B_CMAP8 in the system palette.
#pragma once

#include <array>

#include "AppResources.h"

extern const std::array<uint8, B_LARGE_ICON * B_LARGE_ICON> kLargeIcon;
extern const std::array<uint8, B_MINI_ICON * B_MINI_ICON> kMiniIcon;
