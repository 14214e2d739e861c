// Face lookup through fontconfig, and the FreeType library that opens them.
#include "FontEngine.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "FindDirectory.h"
#include "FontFace.h"
#include "FontLibraries.h"
#include "Path.h"

namespace Font {

namespace {

// Turns a family and style, or a single code point, into an open FreeType face. A request is
// looked up among earlier requests, then in the answers stored on disk, and last through a
// fontconfig match, whose answer is then offered to the store. Remembered, matched and fallback
// faces all open through one function keyed by file and index, so requests that lead to the same
// file share one face. FindFace and Families take fLock, while the private lookups expect their
// caller to hold it.
std::string Lowercase(std::string text)
{
	// tolower is undefined for negative values, which a plain char holding a UTF-8 byte can be,
	// hence the unsigned char.
	std::transform(text.begin(), text.end(), text.begin(),
	               [](unsigned char c) { return char(std::tolower(c)); });
	return text;
}

// BeOS style names name weight and slant; fontconfig matches those more
// reliably than the style string, which differs between families ("Book",
// "Regular", "Roman").
void AddStyle(FcPattern* pattern, const std::string& style)
{
	std::string lower = Lowercase(style);
	int weight = FC_WEIGHT_REGULAR;
	// Substrings decide, so "Semibold" also asks for bold, and "Bold Oblique" sets both weight and
	// slant. "Book" matches none of the words and stays regular and roman.
	if (lower.find("bold") != std::string::npos)
		weight = FC_WEIGHT_BOLD;
	else if (lower.find("light") != std::string::npos)
		weight = FC_WEIGHT_LIGHT;
	int slant = FC_SLANT_ROMAN;
	if (lower.find("italic") != std::string::npos)
		slant = FC_SLANT_ITALIC;
	else if (lower.find("oblique") != std::string::npos)
		slant = FC_SLANT_OBLIQUE;
	Fontconfig().PatternAddInteger(pattern, FC_WEIGHT, weight);
	Fontconfig().PatternAddInteger(pattern, FC_SLANT, slant);
}

// Copies the first value of the property, because the string belongs to the pattern and goes when
// the pattern is destroyed. A missing property gives an empty string.
std::string StringOf(FcPattern* pattern, const char* object)
{
	FcChar8* value = nullptr;
	if (Fontconfig().PatternGetString(pattern, object, 0, &value) != FcResultMatch ||
	    value == nullptr)
		return std::string();
	return reinterpret_cast<const char*>(value);
}

} // namespace

namespace {

// fontconfig's configuration, one for the process, read by whoever needs it
// first (the fonts' warm-up, most often). A static of its own, so that a
// process ending while it is read waits for it like for any static.
struct Configuration
{
	// The load has to come first: it binds the function that the second half calls.
	FcConfig* config = LoadFontconfig() ? Fontconfig().InitLoadConfigAndFonts() : nullptr;

	~Configuration()
	{
		if (config != nullptr)
			Fontconfig().ConfigDestroy(config);
	}
};

FcConfig* SharedConfiguration()
{
	// Threads that arrive during the first read wait for it. A null result is kept as well, so a
	// failed read is not tried again.
	static Configuration sConfiguration;
	return sConfiguration.config;
}

} // namespace

Engine::Engine(std::string matchStore) : fMemory(std::move(matchStore))
{
	// A null fLibrary is the mark of failure that FindFace, Families and InitCheck test.
	if (!LoadFreeType() || FreeType().Init_FreeType(&fLibrary) != 0)
		fLibrary = nullptr;
	// Nothing writes this flag after construction, so WarmUp can read it without fLock.
	fRemembered = fMemory.Valid();
}

Engine::~Engine()
{
	// Both maps own the faces, and each face calls Done_Face when its last owner lets go. That has
	// to happen while the library is still alive, so callers must not keep a face longer than the
	// engine.
	fFacesByRequest.clear();
	fFacesByFile.clear();
	if (fLibrary != nullptr)
		FreeType().Done_FreeType(fLibrary);
}

status_t Engine::InitCheck()
{
	return fLibrary != nullptr && SharedConfiguration() != nullptr ? B_OK : B_ERROR;
}

Engine& Engine::Shared()
{
	// Destroyed at exit, after the application has quit its windows (their
	// threads are the ones that draw text).
	static Engine sEngine([] {
		BPath cache;
		return find_directory(B_USER_CACHE_DIRECTORY, &cache) == B_OK
		               ? std::string(cache.Path()) + "/vistel/font-matches"
		               : std::string();
	}());
	return sEngine;
}

void Engine::WarmUp()
{
	// Shared() alone already reads the store. When the store holds, fontconfig's configuration
	// stays unread until a request is not in it or a character needs a fallback.
	if (!Shared().fRemembered)
		SharedConfiguration();
}

std::shared_ptr<Face> Engine::FindFace(const std::string& family, const std::string& style)
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fLibrary == nullptr)
		return nullptr;
	// The newline keeps the two parts apart: "DejaVu" with "Sans Bold" and "DejaVu Sans" with
	// "Bold" would otherwise give similar keys.
	std::string request = family + '\n' + style;
	auto known = fFacesByRequest.find(request);
	if (known != fFacesByRequest.end())
		return known->second;
	// A remembered file that no longer opens gives null here, and the match below then replaces
	// the stored answer.
	std::shared_ptr<Face> face = RememberedFace(family, style);
	if (face == nullptr)
		face = MatchedFace(family, style);
	// Failures are not kept, so the same request is looked up again next time.
	if (face != nullptr)
		fFacesByRequest[request] = face;
	return face;
}

std::shared_ptr<Face> Engine::RememberedFace(const std::string& family, const std::string& style)
{
	Match match;
	if (!fMemory.Find(family, style, &match))
		return nullptr;
	return OpenFace(match.path, match.index, match.family, match.style);
}

std::shared_ptr<Face> Engine::MatchedFace(const std::string& family, const std::string& style)
{
	FcConfig* config = SharedConfiguration();
	if (config == nullptr)
		return nullptr;
	FcPattern* pattern = Fontconfig().PatternCreate();
	if (pattern == nullptr)
		return nullptr;
	Fontconfig().PatternAddString(pattern, FC_FAMILY,
	                              reinterpret_cast<const FcChar8*>(family.c_str()));
	AddStyle(pattern, style);
	Fontconfig().PatternAddBool(pattern, FC_SCALABLE, FcTrue);
	// The configuration's rules and the defaults must be applied before FontMatch; the rules are
	// what turn a generic name such as "sans-serif" into installed families.
	Fontconfig().ConfigSubstitute(config, pattern, FcMatchPattern);
	Fontconfig().DefaultSubstitute(pattern);
	FcResult result = FcResultNoMatch;
	FcPattern* found = Fontconfig().FontMatch(config, pattern, &result);
	Fontconfig().PatternDestroy(pattern);
	if (found == nullptr)
		return nullptr;
	Match match;
	match.path = StringOf(found, FC_FILE);
	Fontconfig().PatternGetInteger(found, FC_INDEX, 0, &match.index);
	match.family = StringOf(found, FC_FAMILY);
	match.style = StringOf(found, FC_STYLE);
	Fontconfig().PatternDestroy(found);
	std::shared_ptr<Face> face =
	        match.path.empty() ? nullptr
	                           : OpenFace(match.path, match.index, match.family, match.style);
	// Remembered only once the file has opened. The configuration goes along because the store
	// records the files and folders the answer depends on.
	if (face != nullptr)
		fMemory.Remember(family, style, match, config);
	return face;
}

std::shared_ptr<Face> Engine::OpenFace(const std::string& path, int32 index,
                                       const std::string& family, const std::string& style)
{
	// A collection file holds several faces, so the index is part of the key: index 1 of a file
	// ends in "#1".
	std::string key = path + '#' + std::to_string(index);
	auto known = fFacesByFile.find(key);
	if (known != fFacesByFile.end())
		return known->second;
	FT_Face face = nullptr;
	if (FreeType().New_Face(fLibrary, path.c_str(), index, &face) != 0 || face == nullptr)
		return nullptr;
	// The constructor is private to Face and its friend Engine, which rules out make_shared. From
	// here on the Face releases the FreeType handle.
	std::shared_ptr<Face> opened(new Face(*this, face, family, style));
	fFacesByFile[key] = opened;
	return opened;
}

Face* Engine::FallbackLocked(uint32 codePoint)
{
	// A stored null counts as known, so a character that no font has costs one search only.
	auto known = fFallbacks.find(codePoint);
	if (known != fFallbacks.end())
		return known->second;
	Face* fallback = nullptr;
	FcConfig* config = SharedConfiguration();
	if (config == nullptr) {
		// Without fontconfig (its functions unbound) no fallback is found.
		fFallbacks[codePoint] = nullptr;
		return nullptr;
	}
	FcPattern* pattern = Fontconfig().PatternCreate();
	FcCharSet* characters = Fontconfig().CharSetCreate();
	if (pattern != nullptr && characters != nullptr) {
		// The pattern carries no family or style, so the fallback does not depend on the face that
		// lacks the character.
		Fontconfig().CharSetAddChar(characters, codePoint);
		Fontconfig().PatternAddCharSet(pattern, FC_CHARSET, characters);
		Fontconfig().PatternAddBool(pattern, FC_SCALABLE, FcTrue);
		Fontconfig().ConfigSubstitute(config, pattern, FcMatchPattern);
		Fontconfig().DefaultSubstitute(pattern);
		FcResult result = FcResultNoMatch;
		FcPattern* match = Fontconfig().FontMatch(config, pattern, &result);
		FcCharSet* matchCharacters = nullptr;
		// fontconfig returns its best font even when none has the character.
		if (match != nullptr &&
		    Fontconfig().PatternGetCharSet(match, FC_CHARSET, 0, &matchCharacters) ==
		            FcResultMatch &&
		    Fontconfig().CharSetHasChar(matchCharacters, codePoint)) {
			int index = 0;
			Fontconfig().PatternGetInteger(match, FC_INDEX, 0, &index);
			std::string path = StringOf(match, FC_FILE);
			if (!path.empty()) {
				// The bare pointer stays valid because fFacesByFile holds the face until the
				// engine is destroyed.
				fallback =
				        OpenFace(path, index, StringOf(match, FC_FAMILY), StringOf(match, FC_STYLE))
				                .get();
			}
		}
		if (match != nullptr)
			Fontconfig().PatternDestroy(match);
	}
	if (characters != nullptr)
		Fontconfig().CharSetDestroy(characters);
	if (pattern != nullptr)
		Fontconfig().PatternDestroy(pattern);
	fFallbacks[codePoint] = fallback;
	return fallback;
}

std::vector<std::string> Engine::Families()
{
	std::lock_guard<std::mutex> locker(fLock);
	FcConfig* config = SharedConfiguration();
	if (fLibrary == nullptr || config == nullptr)
		return {};
	FcPattern* pattern = Fontconfig().PatternCreate();
	FcObjectSet* objects = Fontconfig().ObjectSetBuild(FC_FAMILY, nullptr);
	Fontconfig().PatternAddBool(pattern, FC_SCALABLE, FcTrue);
	FcFontSet* fonts = Fontconfig().FontList(config, pattern, objects);
	// The set sorts the names and drops repeats.
	std::set<std::string> names;
	for (int k = 0; fonts != nullptr && k < fonts->nfont; k++) {
		std::string name = StringOf(fonts->fonts[k], FC_FAMILY);
		if (!name.empty())
			names.insert(name);
	}
	if (fonts != nullptr)
		Fontconfig().FontSetDestroy(fonts);
	Fontconfig().ObjectSetDestroy(objects);
	Fontconfig().PatternDestroy(pattern);
	return std::vector<std::string>(names.begin(), names.end());
}

} // namespace Font
