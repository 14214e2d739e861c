// fontconfig's answers kept between starts: a later engine opens the
// remembered face without asking (or even opening) fontconfig, and asks again
// once anything the answer rests on has changed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "CommandRun.h"
#include "FontEngine.h"
#include "FontFace.h"
#include "TempFolder.h"

using Font::Engine;

namespace {

std::string Read(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
	size_t at = text.find(from);
	if (at != std::string::npos)
		text.replace(at, from.size(), to);
	return text;
}

// The store of an engine that asked fontconfig for DejaVu Sans Book and
// Bold, with the two answers swapped: an engine that uses the store answers
// a request for Book with the bold face.
std::string SwappedStore(const std::string& store)
{
	unlink(store.c_str());
	{
		Engine engine(store);
		EXPECT_NE(engine.FindFace("DejaVu Sans", "Book"), nullptr);
		EXPECT_NE(engine.FindFace("DejaVu Sans", "Bold"), nullptr);
	}
	std::string text = Read(store);
	std::string book = "match\tDejaVu Sans\tBook\t";
	std::string bold = "match\tDejaVu Sans\tBold\t";
	size_t bookLine = text.find(book);
	size_t boldLine = text.find(bold);
	EXPECT_NE(bookLine, std::string::npos);
	EXPECT_NE(boldLine, std::string::npos);
	if (bookLine == std::string::npos || boldLine == std::string::npos)
		return text;
	std::string bookAnswer =
	        text.substr(bookLine + book.size(), text.find('\n', bookLine) - bookLine - book.size());
	std::string boldAnswer =
	        text.substr(boldLine + bold.size(), text.find('\n', boldLine) - boldLine - bold.size());
	text = Replace(text, book + bookAnswer, book + "@");
	text = Replace(text, bold + boldAnswer, bold + bookAnswer);
	return Replace(text, book + "@", book + boldAnswer);
}

// A dependency's state made one that no file has.
std::string ChangeState(const std::string& text, size_t dependency)
{
	size_t state = dependency + 5;
	return text.substr(0, state) + "1.0 0 0" + text.substr(text.find('\t', state));
}

// What the load probe prints for a start with this store, with the
// libraries found first in `libraries` when it is not empty.
std::string RunLoadProbe(const std::string& store, const std::string& libraries = "")
{
	std::string command = "'" VISTEL_BINARY_DIR "/bin/font_load_probe' '" + store + "'";
	if (!libraries.empty())
		command = "LD_LIBRARY_PATH='" + libraries + "' " + command;
	TestSupport::CommandRun run = TestSupport::RunCommand(command);
	EXPECT_EQ(run.status, 0);
	return run.output;
}

} // namespace

TEST(FontMatchMemory, AnswersAreRememberedUntilWhatTheyRestOnChanges)
{
	TestSupport::TempFolder folder("font-matches");
	std::string store = folder / "cache/vistel/font-matches";
	// Where fontconfig would read the user's configuration.
	const char* configHome = getenv("XDG_CONFIG_HOME");
	std::string savedConfigHome = configHome != nullptr ? configHome : "";
	setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
	struct Case
	{
		const char* change;
		std::function<std::string(const std::string&)> edit;
		const char* bookStyle; // what a request for Book then gets
	} cases[] = {
	        {"nothing", [](const std::string& text) { return text; }, "Bold"},
	        {"a folder it rests on",
	         [](const std::string& text) { return ChangeState(text, text.find("\ndep\t")); },
	         "Book"},
	        {"the fontconfig library it came from",
	         [](const std::string& text) {
		         size_t library = text.find("/libfontconfig.so");
		         return library == std::string::npos
		                        ? text
		                        : ChangeState(text, text.rfind("\ndep\t", library));
	         },
	         "Book"},
	        {"the environment",
	         [](const std::string& text) { return Replace(text, " FC_LANG=", " FC_LANG=xx"); },
	         "Book"},
	        {"the store, unreadable", [](const std::string&) { return std::string("\x01\t\n"); },
	         "Book"},
	        {"an index that is no number",
	         [](const std::string& text) { return Replace(text, ".ttf\t0\t", ".ttf\tzero\t"); },
	         "Book"},
	        {"a user configuration, made",
	         [&](const std::string& text) {
		         folder.MakeFolder("config");
		         folder.MakeFolder("config/fontconfig");
		         return text;
	         },
	         "Book"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.change);
		std::string swapped = SwappedStore(store);
		folder.Write("cache/vistel/font-matches", test.edit(swapped));
		Engine engine(store);
		std::shared_ptr<Font::Face> face = engine.FindFace("DejaVu Sans", "Book");
		ASSERT_NE(face, nullptr);
		EXPECT_EQ(face->Family(), "DejaVu Sans");
		EXPECT_EQ(face->Style(), test.bookStyle);
		if (std::string(test.bookStyle) == "Book") {
			// Asked afresh, and the store holds the true answer again.
			Engine later(store);
			EXPECT_EQ(later.FindFace("DejaVu Sans", "Book")->Style(), "Book");
			EXPECT_EQ(Read(store).find("\x01"), std::string::npos);
		}
	}
	if (configHome != nullptr)
		setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
}

TEST(FontMatchMemory, FontconfigOpensOnlyForAnAnswerNotRemembered)
{
	TestSupport::TempFolder folder("font-loading");
	std::string store = folder / "font-matches";
	const std::string start = "start freetype 0 fontconfig 0\n"
	                          "face Book\n";
	EXPECT_EQ(RunLoadProbe(store), start + "after freetype 1 fontconfig 1\n"
	                                       "glyph drawn\n"
	                                       "end freetype 1 fontconfig 1\n");
	// Remembered: fontconfig opens only for the character the face lacks.
	EXPECT_EQ(RunLoadProbe(store), start + "after freetype 1 fontconfig 0\n"
	                                       "glyph drawn\n"
	                                       "end freetype 1 fontconfig 1\n");
	// A fontconfig that cannot be opened: the remembered face still opens,
	// and that character gets the missing-glyph box.
	folder.MakeFolder("broken");
	folder.Write("broken/libfontconfig.so.1", "");
	EXPECT_EQ(RunLoadProbe(store, folder / "broken"), start + "after freetype 1 fontconfig 0\n"
	                                                          "glyph drawn\n"
	                                                          "end freetype 1 fontconfig 0\n");
}
