// The private folders of a test that runs the real program: its own home,
// runtime, configuration and data folders, so that single launch, settings,
// MIME defaults and recent documents are the test's own.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"

namespace TestSupport {

// Made on the test's thread before the program starts; the folders and the
// environment that names them stay for the object's life.
class PrivateFolders
{
public:
	explicit PrivateFolders(const std::string& name = "e2e") : fFolder(name)
	{
		fRoot = fFolder.Path();
		for (const char* folder : {"run", "config", "data", "home"})
			std::filesystem::create_directories(fRoot / folder);
		std::filesystem::permissions(fRoot / "run", std::filesystem::perms::owner_all);
		setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
		setenv("XDG_CONFIG_HOME", (fRoot / "config").c_str(), 1);
		setenv("XDG_DATA_HOME", (fRoot / "data").c_str(), 1);
		setenv("HOME", (fRoot / "home").c_str(), 1);
		setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
		unsetenv("DESKTOP_STARTUP_ID");
		unsetenv("XDG_CURRENT_DESKTOP");
	}

	const std::filesystem::path& Root() const { return fRoot; }
	std::filesystem::path Runtime() const { return fRoot / "run"; }
	// A path in the home folder.
	std::string Home(const std::string& name) const { return (fRoot / "home" / name).string(); }

private:
	TempFolder fFolder;
	std::filesystem::path fRoot;
};

} // namespace TestSupport
