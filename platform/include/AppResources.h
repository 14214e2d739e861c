// The application resources a program declares about itself (signature,
// launch mode, file types, version, icons) and how the platform finds them.
#pragma once

#include "SupportDefs.h"

// Launch modes and other application flags ("BEOS:APP_FLAGS"). Single and
// exclusive launch both mean one instance per user and signature here.
enum : uint32
{
	B_SINGLE_LAUNCH = 0x0,
	B_MULTIPLE_LAUNCH = 0x1,
	B_EXCLUSIVE_LAUNCH = 0x2,
	B_LAUNCH_MASK = 0x3,
	B_BACKGROUND_APP = 0x4,
	B_ARGV_ONLY = 0x8,
};

// The variety of a version_info.
enum : uint32
{
	B_DEVELOPMENT_VERSION = 0,
	B_ALPHA_VERSION,
	B_BETA_VERSION,
	B_GAMMA_VERSION,
	B_GOLDEN_MASTER_VERSION,
	B_FINAL_VERSION,
};

// "BEOS:APP_VERSION": 0.0.1 alpha 0 is {0, 0, 1, B_ALPHA_VERSION, 0, ...}.
struct version_info
{
	uint32 major;
	uint32 middle;
	uint32 minor;
	uint32 variety;
	uint32 internal;
	char short_info[64];
	char long_info[256];
};

// Icon edge lengths; icons are B_CMAP8, one byte a pixel in the system
// palette, rows top to bottom without padding, B_TRANSPARENT_MAGIC_CMAP8
// where there is no pixel.
enum icon_size : int32
{
	B_MINI_ICON = 16,
	B_LARGE_ICON = 32,
};

// An icon drawn for a larger size than the two above, for the desktop
// (window icons, launchers): edge x edge pixels of B_RGBA32 (bytes blue,
// green, red, alpha; straight alpha), rows top to bottom without padding.
struct app_icon
{
	int32 edge;
	const uint8* bits;
};

// Everything the platform reads from a program, one field per resource.
// All pointers lead to data that lives as long as the program (statics).
struct app_resources
{
	const char* signature;        // "BEOS:APP_SIG"
	uint32 flags;                 // "BEOS:APP_FLAGS": launch mode and flags
	const char* const* fileTypes; // "BEOS:FILE_TYPES" "types", nullptr-terminated;
	                              // a supertype ("image") stands for all its types
	version_info version;         // "BEOS:APP_VERSION"
	const char* type;             // "BEOS:TYPE"
	const uint8* largeIcon;       // "BEOS:L:STD_ICON": B_LARGE_ICON squared bytes
	const uint8* miniIcon;        // "BEOS:M:STD_ICON": B_MINI_ICON squared bytes
	const app_icon* icons;        // larger icons, smallest first, ending with an
	                              // edge of 0; nullptr when there are none
};

// A program declares its resources once, in a file linked into the
// executable itself (an object, not an archive member nobody references):
//     static const app_resources kResources = {...};
//     VISTEL_APP_RESOURCES(kResources);
// The platform looks the symbol up weakly, so a program without resources
// (a test, a tool) links and runs as a multiple-launch application.
#define VISTEL_APP_RESOURCES(object)                                                               \
	extern "C" const app_resources* const vistel_app_resources;                                    \
	extern "C" const app_resources* const vistel_app_resources = &(object)

// The running program's resources, or nullptr when it declares none.
const app_resources* get_app_resources();

// The launch mode (flags & B_LAUNCH_MASK) of the running program:
// B_MULTIPLE_LAUNCH when it declares no resources.
uint32 get_app_launch_mode();
