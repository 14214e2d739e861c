// fontconfig's answers kept between starts. Reading fontconfig's
// configuration takes 5-8 ms, and a new window cannot lay out its menus
// before it knows its faces; a remembered answer opens the face at once.
// An answer is used only while everything fontconfig based it on is as it
// was: its configuration files and their folders, the font folders, the face
// file, fontconfig's version and the environment it reads.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

struct _FcConfig;

namespace Font {

// What fontconfig answered for a family and style.
struct Match
{
	std::string path;
	int32 index = 0;
	std::string family;
	std::string style;
};

// The answers of one store file. Not thread-safe: the engine holds its lock.
class MatchMemory
{
public:
	// An empty path remembers nothing.
	explicit MatchMemory(std::string storePath);

	// Reads and checks the store, once; true when its answers hold.
	bool Valid();

	// The remembered answer for family and style, when the store holds.
	bool Find(const std::string& family, const std::string& style, Match* match);

	// Adds a fresh answer of config and rewrites the store with what the
	// answers now depend on. Answers of a store that no longer held are
	// dropped.
	void Remember(const std::string& family, const std::string& style, const Match& match,
	              _FcConfig* config);

private:
	struct Answer
	{
		std::string family;
		std::string style;
		Match match;
	};

	void Load();
	void Write(const std::string& key, const std::vector<std::string>& dependencies) const;

	std::string fStorePath;
	bool fLoaded = false;
	bool fValid = false;
	std::vector<Answer> fAnswers;
};

} // namespace Font
