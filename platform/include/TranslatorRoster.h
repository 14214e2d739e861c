// The translator roster: the add-ons that convert data between file formats
// and the platform's interchange formats, found, rated and driven here.
#pragma once

#include <memory>

#include "DataIO.h"
#include "TranslationDefs.h"

class BMessage;

namespace Translation {
class RosterState;
}

// Loads translator add-ons (shared libraries with the C entry interface of
// TranslatorAddOn.h) and picks among them by the quality and capability they
// report. Default() loads the add-ons installed beside the program
// (<exe dir>/../lib/vistel/translators), then the user's own
// ($XDG_DATA_HOME/vistel/translators, by default
// ~/.local/share/vistel/translators). Ids are stable for the life of the
// roster; add-ons are never unloaded. Any thread may use a roster; the list
// is locked while it is read or changed, translations run unlocked.
class BTranslatorRoster
{
public:
	BTranslatorRoster();
	virtual ~BTranslatorRoster();
	BTranslatorRoster(const BTranslatorRoster&) = delete;
	BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

	// The roster of the installed add-ons, loaded on first use. Never deleted.
	static BTranslatorRoster* Default();

	// Loads the add-ons of a colon-separated list of folders and files;
	// nullptr loads the default folders. A file already loaded is skipped.
	// B_ENTRY_NOT_FOUND when no element of the list exists.
	status_t AddTranslators(const char* loadPath = nullptr);

	// Asks every translator about the data at source's position and fills
	// info with the best answer (quality x capability, the hints breaking
	// ties). "/documentIndex" (int32) in ioExtension says which page is meant.
	// B_NO_TRANSLATOR when none accepts it.
	virtual status_t Identify(BPositionIO* source, BMessage* ioExtension, translator_info* info,
	                          uint32 hintType = 0, const char* hintMIME = nullptr,
	                          uint32 wantType = 0);
	// Every translator that accepts the source, best first. Caller owns the
	// result (delete[]).
	virtual status_t GetTranslators(BPositionIO* source, BMessage* ioExtension,
	                                translator_info** info, int32* infoCount, uint32 hintType = 0,
	                                const char* hintMIME = nullptr, uint32 wantType = 0);
	// The ids of all translators, in load order. Caller owns the result (delete[]).
	virtual status_t GetAllTranslators(translator_id** list, int32* count);
	virtual status_t GetTranslatorInfo(translator_id translator, const char** name,
	                                   const char** info, int32* version);
	// The formats a translator reads or writes; the roster keeps the memory.
	virtual status_t GetInputFormats(translator_id translator, const translation_format** formats,
	                                 int32* formatCount);
	virtual status_t GetOutputFormats(translator_id translator, const translation_format** formats,
	                                  int32* formatCount);

	// Converts source into wantOutType on destination, with the translator
	// that info names (Identify is asked first when info is nullptr). The
	// page count the translator reports is written to ioExtension as
	// "/documentCount" (int32).
	virtual status_t Translate(BPositionIO* source, const translator_info* info,
	                           BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType,
	                           uint32 hintType = 0, const char* hintMIME = nullptr);
	virtual status_t Translate(translator_id translator, BPositionIO* source, BMessage* ioExtension,
	                           BPositionIO* destination, uint32 wantOutType);

	// How many add-ons are loaded.
	int32 CountTranslators() const;

private:
	std::unique_ptr<Translation::RosterState> fState;
};
