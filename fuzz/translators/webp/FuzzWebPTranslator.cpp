// libFuzzer entry for the WebP translator: the first page as every translator
// target does, then one later page picked by the input's size, so that the
// page walk and composition run too.
#include "FuzzTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	FuzzTranslatorOnce(data, size);
	const vistel_translator* translator = vistel_translator_entry();
	std::vector<uint8> input(data, data + size);
	vistel_extension extension{int32(2 + size % 3), 0};
	Translators::MemoryStream source(input), bitmap;
	translator->translate(source.Raw(), nullptr, &extension, B_TRANSLATOR_BITMAP, bitmap.Raw());
	return 0;
}
