// BTranslationUtils: one-call bitmap loading through the roster.
#include "TranslationUtils.h"

#include "Bitmap.h"
#include "BitmapStream.h"
#include "Entry.h"
#include "File.h"
#include "TranslatorRoster.h"

// Loads an image in one call: the path and entry_ref forms open a file and pass it here, where the
// roster translates it into a BBitmapStream whose bitmap is then detached. Each failure comes back
// as null, and the caller owns a returned bitmap.
BBitmap* BTranslationUtils::GetBitmap(BPositionIO* stream, BTranslatorRoster* roster)
{
	if (stream == nullptr)
		return nullptr;
	if (roster == nullptr)
		roster = BTranslatorRoster::Default();
	BBitmapStream bitmapStream;
	if (roster->Translate(stream, nullptr, nullptr, &bitmapStream, B_TRANSLATOR_BITMAP) != B_OK)
		return nullptr;
	BBitmap* bitmap = nullptr;
	// Detaching must come before bitmapStream goes out of scope, or its destructor would delete
	// the bitmap.
	if (bitmapStream.DetachBitmap(&bitmap) != B_OK)
		return nullptr;
	return bitmap;
}

BBitmap* BTranslationUtils::GetBitmapFile(const char* path, BTranslatorRoster* roster)
{
	if (path == nullptr)
		return nullptr;
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return nullptr;
	return GetBitmap(&file, roster);
}

BBitmap* BTranslationUtils::GetBitmap(const char* path, BTranslatorRoster* roster)
{
	return GetBitmapFile(path, roster);
}

BBitmap* BTranslationUtils::GetBitmap(const entry_ref* ref, BTranslatorRoster* roster)
{
	if (ref == nullptr)
		return nullptr;
	BFile file(ref, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return nullptr;
	return GetBitmap(&file, roster);
}
