// A translator add-on for the roster's tests: it accepts data that starts
// with "FAKE", rates itself as FAKE_QUALITY, reports seven pages and encodes
// in a 2 x 2 bitmap which page it was asked for and whether the destination
// gave it direct memory.
#include "TranslatorCommon.h"

#include <cstring>

namespace {

const vistel_format kFormats[] = {
        {'FAKE', B_TRANSLATOR_BITMAP, FAKE_QUALITY, 1.0f, "image/x-fake", "Fake image"},
};

bool IsFake(vistel_stream* source)
{
	char magic[4];
	return Translators::Peek(source, magic, 4) == 4 && memcmp(magic, "FAKE", 4) == 0;
}

int32_t Identify(vistel_stream* source, uint32_t, const char*, vistel_extension*,
                 vistel_identity* identity, uint32_t wantedType)
{
	if (!IsFake(source) || (wantedType != 0 && wantedType != B_TRANSLATOR_BITMAP))
		return B_NO_TRANSLATOR;
	Translators::FillIdentity(identity, kFormats[0]);
	return B_OK;
}

int32_t Translate(vistel_stream* source, const vistel_identity*, vistel_extension* extension,
                  uint32_t, vistel_stream* destination)
{
	if (!IsFake(source))
		return B_NO_TRANSLATOR;
	Translators::BitmapWriter writer(destination);
	status_t status = writer.Begin(2, 2, Translators::kColorRGB32);
	if (status != B_OK)
		return status;
	for (uint32 y = 0; y < 2; y++) {
		uint8* row = writer.Row(y);
		for (uint32 x = 0; x < 2; x++) {
			row[x * 4] = uint8(extension->documentIndex);
			row[x * 4 + 1] = writer.IsDirect() ? 1 : 0;
			row[x * 4 + 2] = uint8(FAKE_QUALITY * 100);
			row[x * 4 + 3] = 255;
		}
	}
	extension->documentCount = 7;
	return writer.Finish();
}

const vistel_translator kTranslator = {
        VISTEL_TRANSLATOR_ABI_VERSION,
        FAKE_NAME,
        "A translator for tests.",
        100,
        kFormats,
        1,
        nullptr,
        0,
        Identify,
        Translate,
};

} // namespace

VISTEL_TRANSLATOR_EXPORT const vistel_translator* vistel_translator_entry(void)
{
	return &kTranslator;
}
