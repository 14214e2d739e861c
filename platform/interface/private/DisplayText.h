// Text as the desktop shows it: valid UTF-8, whatever bytes it was given.
#pragma once

#include <string>
#include <string_view>

namespace Interface {

// The text with every byte that is not part of a valid UTF-8 sequence
// replaced by U+FFFD, as GLib's g_filename_display_name shows a file name
// with bytes that are no UTF-8. Valid text comes back unchanged.
std::string DisplayText(std::string_view text);

} // namespace Interface
