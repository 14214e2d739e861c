// Conveniences over the translator roster: load a bitmap from a file, a
// reference or a stream in one call.
#pragma once

#include "TranslationDefs.h"

class BBitmap;
class BMenu;
class BMessage;
class BPositionIO;
class BTranslatorRoster;
struct entry_ref;

// The command of the items AddTranslationItems makes.
enum : uint32
{
	B_TRANSLATION_MENU = 'BTMN',
};

// Static helpers; they run on the calling thread. A null roster means
// BTranslatorRoster::Default().
class BTranslationUtils
{
public:
	// The image in a file, decoded into a bitmap; nullptr when it cannot be
	// read or no translator accepts it. Caller owns the result.
	static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmap(const entry_ref* ref, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster = nullptr);

	// Adds to menu one item for each output format into which an installed
	// translator can write data of fromType (B_TRANSLATOR_BITMAP for "Save
	// As"), named by the format. Each item's message is a copy of model (a
	// B_TRANSLATION_MENU message when model is null) with the int32 idName
	// (default "be:translator") = the translator's id and the int32 typeName
	// (default "be:type") = the format's type code. Items get no target.
	static status_t AddTranslationItems(BMenu* menu, uint32 fromType,
	                                    const BMessage* model = nullptr,
	                                    const char* idName = nullptr,
	                                    const char* typeName = nullptr,
	                                    BTranslatorRoster* roster = nullptr);

private:
	BTranslationUtils() = delete;
};
