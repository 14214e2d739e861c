// find_directory: the XDG folders, with the environment each test sets up.
#include "FindDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Path.h"
#include "TempFolder.h"

using TestSupport::TempFolder;

namespace {

// Points HOME at a scratch folder and clears the XDG variables for one
// test, restoring them afterwards.
class FindDirectoryTest : public testing::Test
{
protected:
	// Each value is copied before its variable is unset, because the pointer from getenv need not
	// survive changes to the environment. An optional keeps an unset variable apart from an empty
	// one. HOME is set after the loop, which clears it along with the others.
	void SetUp() override
	{
		for (const char* name : kVariables) {
			const char* value = getenv(name);
			fSaved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
			unsetenv(name);
		}
		setenv("HOME", fHome.Path().c_str(), 1);
	}

	void TearDown() override
	{
		// fSaved was filled in the order of kVariables, so the same index pairs a name with its
		// old value.
		for (size_t i = 0; i < std::size(kVariables); i++) {
			if (fSaved[i])
				setenv(kVariables[i], fSaved[i]->c_str(), 1);
			else
				unsetenv(kVariables[i]);
		}
	}

	// Folds status and path into one string. A failure becomes the status number in angle
	// brackets, which cannot equal an absolute path and shows the code when a comparison fails.
	std::string Find(directory_which which, bool create = false)
	{
		BPath path;
		status_t status = find_directory(which, &path, create);
		return status == B_OK ? path.Path() : "<" + std::to_string(status) + ">";
	}

	// A variable that a test sets must be listed here, or its value would leak into later tests.
	static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
	                                             "XDG_CACHE_HOME", "TMPDIR"};
	std::vector<std::optional<std::string>> fSaved;
	TempFolder fHome;
};

TEST_F(FindDirectoryTest, DefaultsBelowHome)
{
	EXPECT_EQ(fHome / ".config", Find(B_COMMON_SETTINGS_DIRECTORY));
	EXPECT_EQ(fHome / ".config", Find(B_USER_SETTINGS_DIRECTORY));
	EXPECT_EQ(fHome / ".local/share", Find(B_USER_DATA_DIRECTORY));
	EXPECT_EQ(fHome / ".cache", Find(B_USER_CACHE_DIRECTORY));
	EXPECT_EQ(fHome.Path(), Find(B_USER_DIRECTORY));
	EXPECT_EQ("/tmp", Find(B_SYSTEM_TEMP_DIRECTORY));
	// Pins the number itself, so renumbering the constant fails here.
	EXPECT_EQ(2010, B_COMMON_SETTINGS_DIRECTORY);
	// Without the creation flag nothing is made.
	EXPECT_FALSE(BEntry((fHome / ".config").c_str()).Exists());
}

TEST_F(FindDirectoryTest, XdgVariablesWinWhenAbsolute)
{
	// The doubled and trailing slashes must be gone from the result: "conf//x/" comes back as
	// "conf/x".
	setenv("XDG_CONFIG_HOME", (fHome / "conf//x/").c_str(), 1);
	setenv("XDG_DATA_HOME", (fHome / "data").c_str(), 1);
	setenv("TMPDIR", (fHome / "tmp").c_str(), 1);
	EXPECT_EQ(fHome / "conf/x", Find(B_COMMON_SETTINGS_DIRECTORY));
	EXPECT_EQ(fHome / "conf/x", Find(B_USER_SETTINGS_DIRECTORY));
	EXPECT_EQ(fHome / "data", Find(B_USER_DATA_DIRECTORY));
	EXPECT_EQ(fHome / "tmp", Find(B_SYSTEM_TEMP_DIRECTORY));

	// Relative values are not valid XDG paths and are ignored.
	setenv("XDG_CONFIG_HOME", "relative/conf", 1);
	// A variable that is set but empty must fall back to the default just like an unset one.
	setenv("XDG_DATA_HOME", "", 1);
	EXPECT_EQ(fHome / ".config", Find(B_COMMON_SETTINGS_DIRECTORY));
	EXPECT_EQ(fHome / ".local/share", Find(B_USER_DATA_DIRECTORY));
}

TEST_F(FindDirectoryTest, CreatesMissingFoldersPrivately)
{
	// None of the three levels exists yet, so the parents have to be created as well.
	setenv("XDG_CONFIG_HOME", (fHome / "a/b/c").c_str(), 1);
	ASSERT_EQ(fHome / "a/b/c", Find(B_COMMON_SETTINGS_DIRECTORY, true));
	for (const char* made : {"a", "a/b", "a/b/c"}) {
		struct stat st;
		ASSERT_EQ(0, stat((fHome / made).c_str(), &st)) << made;
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		// The mask drops the file type bits, which st_mode holds beside the permissions.
		EXPECT_EQ(0700u, st.st_mode & 0777) << made;
	}
	// An existing folder keeps its mode; a file in the way is an error.
	chmod((fHome / "a").c_str(), 0755);
	ASSERT_EQ(fHome / "a/b/c", Find(B_COMMON_SETTINGS_DIRECTORY, true));
	struct stat st;
	stat((fHome / "a").c_str(), &st);
	EXPECT_EQ(0755u, st.st_mode & 0777);
	fHome.Write("file", "");
	setenv("XDG_CONFIG_HOME", (fHome / "file/sub").c_str(), 1);
	// A path from Find starts with '/' and a failure with '<', so this demands an error without
	// fixing its code.
	EXPECT_NE('/', Find(B_COMMON_SETTINGS_DIRECTORY, true)[0]);
}

TEST_F(FindDirectoryTest, HomeFromThePasswordDatabaseWithoutHome)
{
	unsetenv("HOME");
	std::string home = Find(B_USER_DIRECTORY);
	ASSERT_EQ('/', home[0]) << home;
	// A home of "/" must give "/.config", not "//.config"; other homes get the slash added.
	EXPECT_EQ(home == "/" ? "/.config" : home + "/.config", Find(B_COMMON_SETTINGS_DIRECTORY));
}

TEST_F(FindDirectoryTest, RefusesBadArguments)
{
	EXPECT_EQ(B_BAD_VALUE, find_directory(B_USER_DIRECTORY, nullptr));
	// A valid path object leaves the unknown constant as the only reason to refuse.
	BPath path;
	EXPECT_EQ(B_BAD_VALUE, find_directory(static_cast<directory_which>(4242), &path));
}

} // namespace
