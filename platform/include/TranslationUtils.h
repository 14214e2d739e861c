// Conveniences over the translator roster: load a bitmap from a file, a
// reference or a stream in one call.
#pragma once

#include "TranslationDefs.h"

class BBitmap;
class BPositionIO;
class BTranslatorRoster;
struct entry_ref;

// Static helpers; they run on the calling thread. A null roster means
// BTranslatorRoster::Default().
class BTranslationUtils {
public:
	// The image in a file, decoded into a bitmap; nullptr when it cannot be
	// read or no translator accepts it. Caller owns the result.
	static BBitmap* GetBitmap(const char* path, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmap(const entry_ref* ref, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmap(BPositionIO* stream, BTranslatorRoster* roster = nullptr);
	static BBitmap* GetBitmapFile(const char* path, BTranslatorRoster* roster = nullptr);

	// FIXME: AddTranslationItems (the "Save As" menu items) waits for the
	// menu classes.

private:
	BTranslationUtils() = delete;
};
