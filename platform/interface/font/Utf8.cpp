// UTF-8 decoding with replacement of ill-formed sequences.
#include "Utf8.h"

namespace Font {

uint32 DecodeNext(std::string_view text, size_t& position)
{
	// The caller must keep position below text.size(), as this index is unchecked. The lead is
	// consumed even when ill-formed, so each call advances.
	uint8 lead = uint8(text[position++]);
	if (lead < 0x80)
		return lead;
	int32 needed;
	uint32 codePoint;
	// The valid range of the first continuation byte excludes overlong
	// forms, surrogates and values above U+10FFFF.
	uint8 low = 0x80, high = 0xbf;
	// 0xc0 and 0xc1 could only start overlong forms: C1 BF would give 0x7f.
	if (lead >= 0xc2 && lead <= 0xdf) {
		needed = 1;
		codePoint = lead & 0x1f;
	} else if (lead >= 0xe0 && lead <= 0xef) {
		needed = 2;
		codePoint = lead & 0x0f;
		low = lead == 0xe0 ? 0xa0 : 0x80;
		high = lead == 0xed ? 0x9f : 0xbf;
	} else if (lead >= 0xf0 && lead <= 0xf4) {
		needed = 3;
		codePoint = lead & 0x07;
		low = lead == 0xf0 ? 0x90 : 0x80;
		high = lead == 0xf4 ? 0x8f : 0xbf;
	} else {
		return kReplacementCharacter;
	}
	for (int32 k = 0; k < needed; k++) {
		if (position >= text.size())
			return kReplacementCharacter;
		uint8 byte = uint8(text[position]);
		// The offending byte stays unread and becomes the next call's lead: E2 41 gives U+FFFD,
		// then 'A'.
		if (byte < low || byte > high)
			return kReplacementCharacter;
		// E2 82 AC: 0x2, then 0x82, then 0x20ac.
		codePoint = (codePoint << 6) | (byte & 0x3f);
		position++;
		// Only the first continuation byte has a narrowed range.
		low = 0x80;
		high = 0xbf;
	}
	return codePoint;
}

std::vector<uint32> DecodeUtf8(std::string_view text)
{
	std::vector<uint32> codePoints;
	// Each code point uses at least one byte, so this never reallocates.
	codePoints.reserve(text.size());
	size_t position = 0;
	while (position < text.size())
		codePoints.push_back(DecodeNext(text, position));
	return codePoints;
}

} // namespace Font
