// libFuzzer entry for the GdkPixbuf bridge (ICO, TGA, PNM, XPM, ...).
#include "FuzzTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return FuzzTranslatorOnce(data, size);
}
