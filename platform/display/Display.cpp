// The table of display drivers and the choice between them.
#include "Display.h"

#include "HeadlessBackend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifdef VISTEL_DISPLAY_X11
#include "x11/X11Backend.h"
#endif

namespace Display {

namespace {

// Picks one driver record from a table and opens it. UseBackend stores an override in a single
// mutex-guarded Choice; Open and ChosenBackend consult it first and otherwise take x11 when
// DISPLAY is non-empty. Open then looks the name up and calls the record's create function after
// the lock is released. An override must be set before Open runs, because a backend that is
// already open is not affected.
std::unique_ptr<Backend> CreateHeadless(const Options& options, std::string*)
{
	return std::make_unique<HeadlessBackend>(options.screenWidth, options.screenHeight);
}

const BackendRecord kBackends[] = {
#ifdef VISTEL_DISPLAY_X11
        {"x11", &X11Backend::Create},
#endif
        {"headless", &CreateHeadless},
        {nullptr, nullptr},
};

// The process's override of the default choice: set by tests before the
// application object opens the display.
struct Choice
{
	std::mutex lock;
	std::string name;
	bool hasOptions = false;
	Options options;
};

Choice& TheChoice()
{
	// A function-local static is built on first use, and only once even when threads race to it.
	static Choice choice;
	return choice;
}

const BackendRecord* FindBackend(const std::string& name)
{
	for (const BackendRecord* record = kBackends; record->name != nullptr; record++) {
		// This compares the characters, since name is a std::string; the nullptr name of the last
		// record ends the loop.
		if (name == record->name)
			return record;
	}
	return nullptr;
}

} // namespace

const BackendRecord* Backends()
{
	return kBackends;
}

status_t UseBackend(const char* name, const Options* options)
{
	Choice& choice = TheChoice();
	std::lock_guard<std::mutex> locker(choice.lock);
	// Checked before anything is stored, so an unknown name leaves the previous choice in force.
	if (name != nullptr && FindBackend(name) == nullptr)
		return B_NAME_NOT_FOUND;
	choice.name = name != nullptr ? name : "";
	choice.hasOptions = options != nullptr;
	if (options != nullptr)
		choice.options = *options;
	return B_OK;
}

std::string ChosenBackend()
{
	{
		Choice& choice = TheChoice();
		std::lock_guard<std::mutex> locker(choice.lock);
		if (!choice.name.empty())
			return choice.name;
	}
	const char* display = getenv("DISPLAY");
	return display != nullptr && display[0] != '\0' ? "x11" : "";
}

std::unique_ptr<Backend> Open(const Options& options, std::string* error)
{
	std::string scratch;
	// With a stand-by string the failure paths below can write the message without testing the
	// pointer.
	if (error == nullptr)
		error = &scratch;
	Options chosenOptions = options;
	std::string name;
	{
		Choice& choice = TheChoice();
		std::lock_guard<std::mutex> locker(choice.lock);
		name = choice.name;
		if (choice.hasOptions) {
			// Only the screen size is overridden; the application name, icon and other options
			// stay the caller's.
			chosenOptions.screenWidth = choice.options.screenWidth;
			chosenOptions.screenHeight = choice.options.screenHeight;
		}
	}
	if (name.empty()) {
		const char* display = getenv("DISPLAY");
		if (display == nullptr || display[0] == '\0') {
			*error = "no display to show windows on (DISPLAY is not set)";
			return nullptr;
		}
		name = "x11";
	}
	const BackendRecord* record = FindBackend(name);
	// This happens, for example, when DISPLAY is set but the x11 driver was not compiled in.
	if (record == nullptr) {
		*error = "no display driver \"" + name + "\" in this build";
		return nullptr;
	}
	return record->create(chosenOptions, error);
}

std::unique_ptr<Backend> OpenOrExit(const Options& options)
{
	std::string error;
	std::unique_ptr<Backend> backend = Open(options, &error);
	if (backend == nullptr) {
		fprintf(stderr, "%s: cannot open the display: %s\n", options.appName.c_str(),
		        error.c_str());
		exit(1);
	}
	return backend;
}

} // namespace Display
