// A small folder tree for the file panel's tests, made fresh in a private
// temporary folder and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TempFolder.h"

// root/ Alpha/inner.jpg, beta/, link-to-beta -> beta, .hidden, apple.png
// (10 bytes), Banana.jpg (2000 bytes), cherry.gif (0 bytes).
class PanelFolder
{
public:
	PanelFolder()
	{
		fRoot = fFolder.Path();
		std::filesystem::create_directory(fRoot + "/Alpha");
		std::filesystem::create_directory(fRoot + "/beta");
		std::filesystem::create_directory_symlink(fRoot + "/beta", fRoot + "/link-to-beta");
		Write("Alpha/inner.jpg", 1);
		Write(".hidden", 1);
		Write("apple.png", 10);
		Write("Banana.jpg", 2000);
		Write("cherry.gif", 0);
	}
	void Write(const std::string& name, size_t size) const
	{
		std::ofstream(fRoot + "/" + name) << std::string(size, 'x');
	}

	const std::string& Root() const { return fRoot; }
	std::string Path(const std::string& name) const { return fRoot + "/" + name; }

private:
	TestSupport::TempFolder fFolder{"panel"};
	std::string fRoot;
};
