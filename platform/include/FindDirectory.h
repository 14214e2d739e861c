// find_directory: where the desktop's standard folders are on this system.
#pragma once

#include "SupportDefs.h"

class BPath;
class BVolume;

// Settings and data folders follow the XDG base directories: the common
// and the user settings folders are both $XDG_CONFIG_HOME (~/.config).
enum directory_which
{
	B_DESKTOP_DIRECTORY = 0,
	B_TRASH_DIRECTORY = 1,

	B_SYSTEM_TEMP_DIRECTORY = 1100, // $TMPDIR, else /tmp

	B_COMMON_SETTINGS_DIRECTORY = 2010, // $XDG_CONFIG_HOME

	B_USER_DIRECTORY = 3000,          // $HOME
	B_USER_CONFIG_DIRECTORY = 3001,   // $XDG_CONFIG_HOME
	B_USER_ADDONS_DIRECTORY = 3002,   // $XDG_DATA_HOME/vistel/add-ons
	B_USER_SETTINGS_DIRECTORY = 3006, // $XDG_CONFIG_HOME
	B_USER_DATA_DIRECTORY = 3012,     // $XDG_DATA_HOME
	B_USER_CACHE_DIRECTORY = 3013,    // $XDG_CACHE_HOME
};

// Sets path to the folder. With createIt the folder and any missing
// parents are made (new ones with mode 0700). volume must be nullptr: there
// is one tree on Linux. B_ENTRY_NOT_FOUND when no home folder is known.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
                        BVolume* volume = nullptr);
