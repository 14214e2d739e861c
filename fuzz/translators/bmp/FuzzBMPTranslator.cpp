// libFuzzer entry for the BMP translator.
#include "FuzzTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	return FuzzTranslatorOnce(data, size);
}
