// A private scratch folder for one test, removed with everything in it: the
// one the tests share, instead of a mkdtemp of their own.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace TestSupport {

class TempFolder
{
public:
	// The folder's name starts with vistel-<name>-, which says whose it is
	// when one is left behind.
	explicit TempFolder(const std::string& name = "test")
	{
		const char* base = getenv("TMPDIR");
		std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") +
		                      "/vistel-" + name + "-XXXXXX";
		char* made = mkdtemp(pattern.data());
		fPath = made != nullptr ? made : "";
		// Tests compare against the kernel's view of paths.
		if (char* real = realpath(fPath.c_str(), nullptr)) {
			fPath = real;
			free(real);
		}
	}

	TempFolder(const TempFolder&) = delete;
	TempFolder& operator=(const TempFolder&) = delete;

	~TempFolder()
	{
		if (!fPath.empty())
			nftw(fPath.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
	}

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

	// Writes text into the file at leaf (made or replaced); its path.
	std::string Write(const std::string& leaf, const std::string& text) const
	{
		std::ofstream(*this / leaf, std::ios::binary | std::ios::trunc) << text;
		return *this / leaf;
	}

	void MakeFolder(const std::string& leaf) const { mkdir((*this / leaf).c_str(), 0755); }
	void Link(const std::string& leaf, const std::string& target) const
	{
		if (symlink(target.c_str(), (*this / leaf).c_str()) != 0)
			perror("symlink");
	}

private:
	static int Remove(const char* path, const struct stat*, int, struct FTW*)
	{
		::remove(path);
		return 0;
	}

	std::string fPath;
};

} // namespace TestSupport
