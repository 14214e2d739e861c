// Turning arbitrary bytes (a file name, say) into text a window manager or
// a panel can show.
#include "DisplayText.h"

namespace Interface {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the valid UTF-8 sequence at at, 0 when none starts there:
// no overlong forms, no surrogates, nothing above U+10FFFF.
size_t SequenceLength(std::string_view text, size_t at)
{
	auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
	unsigned char lead = byte(at);
	if (lead < 0x80)
		return 1;
	size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
	if (length == 0 || lead > 0xF4 || lead == 0xC0 || lead == 0xC1 || at + length > text.size())
		return 0;
	for (size_t i = 1; i < length; i++) {
		if ((byte(at + i) & 0xC0) != 0x80)
			return 0;
	}
	unsigned char second = byte(at + 1);
	if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
	    (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F))
		return 0;
	return length;
}

} // namespace

std::string DisplayText(std::string_view text)
{
	std::string shown;
	shown.reserve(text.size());
	for (size_t at = 0; at < text.size();) {
		size_t length = SequenceLength(text, at);
		if (length == 0) {
			shown.append(kReplacement);
			at++;
		} else {
			shown.append(text.substr(at, length));
			at += length;
		}
	}
	return shown;
}

} // namespace Interface
