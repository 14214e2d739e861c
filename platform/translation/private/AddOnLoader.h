// Finding and loading translator add-ons: the default folders, and dlopen
// of one shared library with its entry point checked.
#pragma once

#include <string>
#include <vector>

#include "TranslatorAddOn.h"

namespace Translation {

// The folders Default() loads, in order: beside the program's installed
// prefix, then the user's XDG data folder.
std::vector<std::string> DefaultTranslatorFolders();

// The add-on files of a folder (names ending in ".so"), sorted; a path that
// names a file gives itself. Empty when the path does not exist.
std::vector<std::string> AddOnFiles(const std::string& path, bool* exists);

// Loads one add-on and returns its description, or nullptr (the library is
// unloaded again) when it is not a translator of this ABI. A loaded add-on
// is never unloaded: its description and formats live as long as the process.
const vistel_translator* LoadAddOn(const std::string& path, std::string* error);

} // namespace Translation
