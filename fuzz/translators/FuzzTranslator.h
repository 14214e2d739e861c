// The body of every translator fuzz target: identify the input, decode it
// into a bitmap stream, and write a decoded image back in the native format,
// all over memory streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TranslatorCommon.h"

extern "C" const vistel_translator* vistel_translator_entry(void);

inline int FuzzTranslatorOnce(const uint8_t* data, size_t size)
{
	const vistel_translator* translator = vistel_translator_entry();
	std::vector<uint8> input(data, data + size);
	vistel_extension extension{1, 0};
	vistel_identity identity{};
	Translators::MemoryStream probe(input);
	if (translator->identify(probe.Raw(), 0, nullptr, &extension, &identity, B_TRANSLATOR_BITMAP) !=
	    0)
		return 0;
	Translators::MemoryStream source(input), bitmap;
	if (translator->translate(source.Raw(), &identity, &extension, B_TRANSLATOR_BITMAP,
	                          bitmap.Raw()) != 0)
		return 0;
	// Encoding small results back exercises the writer on odd shapes.
	if (bitmap.Data().size() > (1 << 20))
		return 0;
	for (int32 i = 0; i < translator->outputCount; i++) {
		uint32 type = translator->outputFormats[i].type;
		if (type == B_TRANSLATOR_BITMAP)
			continue;
		Translators::MemoryStream back(bitmap.Data()), encoded;
		translator->translate(back.Raw(), nullptr, &extension, type, encoded.Raw());
		break;
	}
	return 0;
}
