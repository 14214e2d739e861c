// The settings store: defaults, typed keys, the file it reads and writes,
// and that the file survives process ends and kills mid-save whole.
#include "VistelSettings.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Path.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SettingsRecords.h"
#include "TempFolder.h"

using SettingsTest::kRecords;
using TestSupport::TempFolder;

// POSIX leaves this declaration to the program. KeysSurviveARealProcessExit hands it to
// posix_spawn, so the child inherits the HOME and XDG_CONFIG_HOME that SetUp has set.
extern char** environ;

namespace {

// Each test gets a private HOME and XDG_CONFIG_HOME in a scratch folder,
// never the user's own settings.
class VistelSettingsTest : public testing::Test
{
protected:
	void SetUp() override
	{
		for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
			const char* value = getenv(name);
			// An unset variable is kept as nullopt, apart from one set to an empty string, so that
			// TearDown can unset it again instead of leaving it empty.
			fSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
		}
		setenv("HOME", fTemp.Path().c_str(), 1);
		fConfig = fTemp / "config";
		// Only the folder is made here, not the file, so each test begins without a settings file.
		mkdir(fConfig.c_str(), 0700);
		setenv("XDG_CONFIG_HOME", fConfig.c_str(), 1);
		fFile = fConfig + "/Vistel_settings";
	}

	void TearDown() override
	{
		// The environment belongs to the whole process, so tests that run later would otherwise
		// inherit paths into this test's scratch folder.
		for (auto& [name, value] : fSaved) {
			if (value)
				setenv(name.c_str(), value->c_str(), 1);
			else
				unsetenv(name.c_str());
		}
	}

	// A missing file reads as an empty string, the same as an empty one; FileRecord then fails in
	// Unflatten.
	std::string ReadFile() const
	{
		std::ifstream in(fFile, std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		return bytes.str();
	}

	void WriteFile(const std::string& bytes) const
	{
		// The temporary stream is closed at the end of this statement, so the bytes are in the
		// file before a store made next reads it.
		std::ofstream(fFile, std::ios::binary | std::ios::trunc) << bytes;
	}

	// The file's record; fails the test when it is not exactly one
	// flattened message.
	BMessage FileRecord() const
	{
		std::string bytes = ReadFile();
		BMessage record;
		// EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
		// in a function that returns one.
		EXPECT_EQ(B_OK, record.Unflatten(bytes.data(), bytes.size()));
		// Unflatten is given the whole file but need not use all of it; comparing the sizes
		// catches bytes left over after the message.
		EXPECT_EQ((ssize_t)bytes.size(), record.FlattenedSize());
		return record;
	}

	std::set<std::string> FolderNames() const
	{
		std::set<std::string> names;
		BDirectory folder(fConfig.c_str());
		entry_ref ref;
		while (folder.GetNextRef(&ref) == B_OK)
			names.insert(ref.name);
		return names;
	}

	TempFolder fTemp;
	std::string fConfig;
	std::string fFile;
	std::vector<std::pair<std::string, std::optional<std::string>>> fSaved;
};

TEST_F(VistelSettingsTest, DefaultsWithoutAFileAndAnEmptyRecordWrittenBack)
{
	{
		// The inner block ends the store's life before the file is looked at, since the file is
		// expected to be written by then.
		VistelSettings settings;
		ASSERT_TRUE(settings.Lock());
		EXPECT_FALSE(settings.GetBool("ShrinkToBounds", false));
		EXPECT_FALSE(settings.GetBool("ZoomToBounds", false));
		EXPECT_FALSE(settings.GetBool("ScaleBilinear", false));
		EXPECT_EQ(30, settings.GetInt32("SlideShowDelay", 30));
		EXPECT_TRUE(settings.GetBool("ShowCaption", true));
		EXPECT_EQ(0, settings.GetInt32("PO:Option", 0));
		EXPECT_EQ(1.0f, settings.GetFloat("PO:ZoomFactor", 1.0f));
		EXPECT_EQ(72.0f, settings.GetFloat("PO:DPI", 72.0f));
		EXPECT_EQ(1024.0f / 72.0f, settings.GetFloat("PO:Width", 1024.0f / 72.0f));
		EXPECT_EQ(768.0f / 72.0f, settings.GetFloat("PO:Height", 768.0f / 72.0f));
		EXPECT_STREQ("dflt", settings.GetString("Name", "dflt"));
		BRect rect = settings.GetRect("Frame", BRect(1, 2, 3, 4));
		EXPECT_EQ(BRect(1, 2, 3, 4), rect);
		settings.Unlock();
	}
	// Keys that were only read are not added.
	BMessage record = FileRecord();
	EXPECT_EQ(0u, record.what);
	EXPECT_EQ(0, record.CountNames(B_ANY_TYPE));
	EXPECT_EQ(std::set<std::string>{"Vistel_settings"}, FolderNames());
}

TEST_F(VistelSettingsTest, EveryKeyRoundTripsThroughANewStore)
{
	{
		VistelSettings settings;
		SettingsTest::Apply(settings, kRecords[1]);
		settings.SetString("Name", "Grüße");
		settings.SetRect("Frame", BRect(10.5f, 20, 300, 400.25f));
	}
	{
		VistelSettings settings;
		EXPECT_TRUE(settings.GetBool("ZoomToBounds", false));
		// The fallback is the opposite of the stored value, here and for the other keys, so a key
		// that was lost cannot pass by its default.
		EXPECT_FALSE(settings.GetBool("ShrinkToBounds", true));
		EXPECT_EQ(200, settings.GetInt32("SlideShowDelay", 30));
		EXPECT_EQ(4, settings.GetInt32("PO:Option", 0));
		EXPECT_EQ(9.75f, settings.GetFloat("PO:Height", 0));
		EXPECT_STREQ("Grüße", settings.GetString("Name", nullptr));
		EXPECT_EQ(BRect(10.5f, 20, 300, 400.25f), settings.GetRect("Frame", BRect()));
	}
	// The file is one flattened message and nothing else, "what" 0.
	BMessage record = FileRecord();
	// Holds accepts exactly 12 names, so the two keys added on top of Apply have to go first: 14 -
	// 2 = 12.
	record.RemoveName("Name");
	record.RemoveName("Frame");
	EXPECT_TRUE(SettingsTest::Holds(record, kRecords[1]));
}

TEST_F(VistelSettingsTest, OneValuePerKeyAndTypesAreNotMixed)
{
	{
		VistelSettings settings;
		settings.SetInt32("SlideShowDelay", 50);
		settings.SetInt32("SlideShowDelay", 70);
		// The first setter fixes the key's type. The SetInt32 that follows is expected to change
		// nothing: GetInt32 gives its fallback 0, GetFloat still gives 3.0, and the file holds a
		// float.
		settings.SetFloat("PO:Option", 3.0f); // a key held with the wrong type
		settings.SetInt32("PO:Option", 2);
		EXPECT_EQ(70, settings.GetInt32("SlideShowDelay", 30));
		EXPECT_EQ(0, settings.GetInt32("PO:Option", 0));
		EXPECT_EQ(3.0f, settings.GetFloat("PO:Option", 0));
		EXPECT_FALSE(settings.GetBool("SlideShowDelay", false));
		settings.SetString("Text", nullptr); // dropped, no crash
		settings.SetBool(nullptr, true);
	}
	BMessage record = FileRecord();
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(B_OK, record.GetInfo("SlideShowDelay", &type, &count));
	EXPECT_EQ(B_INT32_TYPE, type);
	// Setting 50 and then 70 must replace the value, not append a second one under the same name.
	EXPECT_EQ(1, count);
	ASSERT_EQ(B_OK, record.GetInfo("PO:Option", &type, &count));
	EXPECT_EQ(B_FLOAT_TYPE, type);
	// SlideShowDelay and PO:Option only: the null string and the null key have added no name.
	EXPECT_EQ(2, record.CountNames(B_ANY_TYPE));
}

TEST_F(VistelSettingsTest, ABrokenFileLeavesTheRecordEmpty)
{
	BMessage valid;
	valid.AddInt32("SlideShowDelay", 90);
	valid.AddBool("ShowCaption", false);
	std::string flat(valid.FlattenedSize(), '\0');
	ASSERT_EQ(B_OK, valid.Flatten(flat.data(), flat.size()));

	std::vector<std::string> broken = {"", "garbage, not a message", std::string(4096, '\xff')};
	// The step keeps the number of cut-off copies small whatever the flattened size. For 80 bytes
	// it is 1 + 80 / 16 = 6, giving 14 prefixes of 1, 7, 13 and so on up to 79 bytes.
	for (size_t length = 1; length < flat.size(); length += 1 + flat.size() / 16)
		broken.push_back(flat.substr(0, length));
	for (const std::string& bytes : broken) {
		SCOPED_TRACE("file of " + std::to_string(bytes.size()) + " bytes");
		// Written anew in each round, because the store of the round before has saved over the
		// file when it was destroyed.
		WriteFile(bytes);
		VistelSettings settings;
		// The fallbacks 30 and true differ from the 90 and false in the valid message, so a value
		// salvaged from a truncated copy would show.
		EXPECT_EQ(30, settings.GetInt32("SlideShowDelay", 30));
		EXPECT_TRUE(settings.GetBool("ShowCaption", true));
	}
	WriteFile(flat);
	EXPECT_EQ(90, VistelSettings().GetInt32("SlideShowDelay", 30));
	// And the last store wrote a valid record back over the damage.
	FileRecord();
}

TEST_F(VistelSettingsTest, AMissingFolderIsMadeOnlyWhenSaving)
{
	std::string deep = fTemp / "missing/xdg";
	setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
	{
		VistelSettings settings;
		EXPECT_EQ(30, settings.GetInt32("SlideShowDelay", 30));
		// Checked after the store has loaded and answered a read, but before anything is saved.
		EXPECT_FALSE(BEntry((fTemp / "missing").c_str()).Exists());
		settings.SetInt32("SlideShowDelay", 60);
	}
	struct stat st;
	ASSERT_EQ(0, stat(deep.c_str(), &st));
	EXPECT_EQ(0700u, st.st_mode & 0777);
	VistelSettings settings;
	EXPECT_EQ(60, settings.GetInt32("SlideShowDelay", 30));
}

TEST_F(VistelSettingsTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporary)
{
	{
		VistelSettings settings;
		SettingsTest::Apply(settings, kRecords[0]);
	}
	std::string before = ReadFile();
	// A disk that fills up part way: the file size limit stops the write.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// By default SIGXFSZ would kill the child at the limit. Ignored, it lets the write fail
		// with an error that the store has to handle.
		signal(SIGXFSZ, SIG_IGN);
		// 4096 bytes is far below the 96 * 1024 = 98304 bytes of the payload in record 1, so the
		// save cannot complete.
		struct rlimit limit = {4096, 4096};
		setrlimit(RLIMIT_FSIZE, &limit);
		{
			VistelSettings settings;
			SettingsTest::Apply(settings, kRecords[1]);
		}
		// _exit runs no destructors, so the store has its own block above, and the child's copy of
		// the fixture does not remove the scratch folder that the parent still uses.
		_exit(0);
	}
	int status = 0;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	EXPECT_EQ(before, ReadFile());
	EXPECT_EQ(std::set<std::string>{"Vistel_settings"}, FolderNames());
}

TEST_F(VistelSettingsTest, StaleTemporariesOfKilledSavesAreRemoved)
{
	std::string stale = fConfig + "/Vistel_settings.dead.tmp";
	std::string recent = fConfig + "/Vistel_settings.busy.tmp";
	std::string unrelated = fConfig + "/other.tmp";
	for (const std::string& path : {stale, recent, unrelated})
		std::ofstream(path) << "x";
	// Two hours back, for access and modification time. The busy file keeps its fresh time and
	// must stay, as a save may still be writing it; other.tmp is as old but does not carry the
	// settings file's name.
	struct utimbuf old = {time(nullptr) - 7200, time(nullptr) - 7200};
	ASSERT_EQ(0, utime(stale.c_str(), &old));
	ASSERT_EQ(0, utime(unrelated.c_str(), &old));
	{
		VistelSettings settings;
	}
	EXPECT_EQ((std::set<std::string>{"Vistel_settings", "Vistel_settings.busy.tmp", "other.tmp"}),
	          FolderNames());
}

TEST_F(VistelSettingsTest, LockIsRecursive)
{
	VistelSettings settings;
	ASSERT_TRUE(settings.Lock());
	ASSERT_TRUE(settings.Lock());
	settings.SetBool("ScaleBilinear", true);
	settings.Unlock();
	settings.Unlock();
	ASSERT_TRUE(settings.Lock());
	EXPECT_TRUE(settings.GetBool("ScaleBilinear", false));
	settings.Unlock();
}

TEST_F(VistelSettingsTest, KeysSurviveARealProcessExit)
{
	for (int which : {0, 1}) {
		SCOPED_TRACE(which);
		std::string argument = std::to_string(which);
		char* argv[] = {const_cast<char*>(VISTEL_SETTINGS_CHILD), argument.data(), nullptr};
		pid_t child = 0;
		// argv points into argument, which therefore has to live until the spawn has returned.
		ASSERT_EQ(0, posix_spawn(&child, VISTEL_SETTINGS_CHILD, nullptr, nullptr, argv, environ));
		int status = 0;
		ASSERT_EQ(child, waitpid(child, &status, 0));
		ASSERT_TRUE(WIFEXITED(status));
		ASSERT_EQ(0, WEXITSTATUS(status));
		EXPECT_TRUE(SettingsTest::Holds(FileRecord(), kRecords[which]));
		VistelSettings settings;
		EXPECT_EQ(kRecords[which].delay, settings.GetInt32("SlideShowDelay", 30));
	}
}

// Saves alternate records in a tight loop and reports each finished save
// with one byte on the pipe. Never returns.
[[noreturn]] void SaveForever(int reportFd)
{
	for (int i = 0;; i++) {
		{
			// The store must be gone before the byte is written, or the parent would count a save
			// that has not finished.
			VistelSettings settings;
			SettingsTest::Apply(settings, kRecords[i % 2]);
		}
		if (write(reportFd, "s", 1) != 1)
			_exit(3);
	}
}

TEST_F(VistelSettingsTest, AKillDuringASaveLeavesTheOldOrTheNewRecordWhole)
{
	constexpr int kIterations = 300;
	// The fixed seed repeats the same choices on each run; the exact moment of a kill still varies
	// with the machine's timing.
	std::mt19937 random(20261222);
	int saves[2] = {0, 0};
	for (int iteration = 0; iteration < kIterations; iteration++) {
		int pipeFds[2];
		ASSERT_EQ(0, pipe(pipeFds));
		pid_t child = fork();
		ASSERT_GE(child, 0);
		if (child == 0) {
			// If the child kept its own read end open, its writes would not fail once the parent
			// is gone, and the loop would block on a full pipe.
			close(pipeFds[0]);
			SaveForever(pipeFds[1]);
		}
		// With the parent's write end closed, read returns 0 when the child dies, instead of
		// waiting forever.
		close(pipeFds[1]);
		// Wait until the child is in its loop (one or two saves done), then
		// kill it at a random moment within about one save's time.
		auto start = std::chrono::steady_clock::now();
		// After one report the child is replacing record 0 by record 1, after two the other way
		// round, so either can be the old one.
		int wanted = 1 + random() % 2;
		for (int got = 0; got < wanted;) {
			char byte;
			ssize_t count = read(pipeFds[0], &byte, 1);
			ASSERT_EQ(1, count) << "the saving child died";
			got += count;
		}
		auto perSave = (std::chrono::steady_clock::now() - start) / wanted;
		// The factor runs from 0 to 999 thousandths. If two saves took 8 ms, perSave is 4 ms, and
		// a draw of 250 waits 1 ms.
		auto delay = perSave * (random() % 1000) / 1000;
		// Spins instead of sleeping, since a sleep may overrun by more than a save takes.
		for (auto until = std::chrono::steady_clock::now() + delay;
		     std::chrono::steady_clock::now() < until;) {
		}
		kill(child, SIGKILL);
		int status = 0;
		ASSERT_EQ(child, waitpid(child, &status, 0));
		close(pipeFds[0]);
		// Proves that the child was still running when the signal came and had not left through
		// _exit(3).
		ASSERT_TRUE(WIFSIGNALED(status)) << "iteration " << iteration;

		std::string bytes = ReadFile();
		BMessage record;
		ASSERT_EQ(B_OK, record.Unflatten(bytes.data(), bytes.size()))
		        << "iteration " << iteration << ": " << bytes.size() << " bytes";
		int32 marker = -1;
		ASSERT_EQ(B_OK, record.FindInt32("Record", &marker));
		// Checked before marker is used as an index into kRecords.
		ASSERT_TRUE(marker == 0 || marker == 1);
		ASSERT_TRUE(SettingsTest::Holds(record, kRecords[marker])) << "iteration " << iteration;
		saves[marker]++;
	}
	// Both records were seen: the kills did land at different points.
	EXPECT_GT(saves[0], 0);
	EXPECT_GT(saves[1], 0);
	// A killed save cannot tidy up, so its temporary files are allowed here, but only under names
	// such as Vistel_settings.busy.tmp.
	for (const std::string& name : FolderNames()) {
		EXPECT_TRUE(name == "Vistel_settings" ||
		            (name.rfind("Vistel_settings.", 0) == 0 && name.size() > 4 &&
		             name.compare(name.size() - 4, 4, ".tmp") == 0))
		        << name;
	}
}

} // namespace
