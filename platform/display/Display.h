// Choosing and opening a display backend: one record per driver, a default
// choice for the program, and an override for tests.
#pragma once

#include "Backend.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Display {

struct Options
{
	std::string appName = "vistel"; // WM_CLASS instance; the class is its capitalised form
	std::string displayName;        // x11: the X display; empty means $DISPLAY
	bool sharedMemory = true;       // x11: present through MIT-SHM where the server can
	// x11: every window's icon (_NET_WM_ICON): for each size its width, its
	// height, then its pixels as 0xAARRGGBB, row by row.
	std::vector<uint32> icon;
	int32 screenWidth = 1024; // headless only
	int32 screenHeight = 768;
	// x11: run once the backend's own thread exists, before its first round
	// trip: work started here overlaps the connection's set-up, and a thread
	// made while another loads libraries would wait for the loading.
	std::function<void()> started;
};

// One driver: its name and how to open it.
struct BackendRecord
{
	const char* name;
	// Returns nullptr and sets *error to one line on failure.
	std::unique_ptr<Backend> (*create)(const Options& options, std::string* error);
};

// The drivers built in, ending with a record whose name is nullptr.
const BackendRecord* Backends();

// Makes Open use the named driver (and, if given, these options' screen
// size) instead of the default choice; nullptr restores the default. Tests call
// this before the application object opens the display.
status_t UseBackend(const char* name, const Options* options = nullptr);

// Opens the chosen driver, by default x11 when DISPLAY is set.
std::unique_ptr<Backend> Open(const Options& options, std::string* error);

// The name of the driver Open would use now ("x11", "headless"), or empty
// when it would find none, without opening anything.
std::string ChosenBackend();

// Open, or, without a display, print one line on standard error and exit
// with status 1.
std::unique_ptr<Backend> OpenOrExit(const Options& options);

} // namespace Display
