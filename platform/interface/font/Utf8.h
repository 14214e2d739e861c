// UTF-8 decoding for text drawing and measuring.
#pragma once

#include <string_view>
#include <vector>

#include "SupportDefs.h"

namespace Font {

// U+FFFD, what every ill-formed byte sequence decodes to.
inline constexpr uint32 kReplacementCharacter = 0xfffd;

// Decodes the code point at `position` of `text` and moves `position` past
// it. Ill-formed input (stray continuation bytes, overlong forms,
// surrogates, values above U+10FFFF, truncated sequences) gives
// kReplacementCharacter once per maximal ill-formed subpart, as Unicode
// recommends: "\xE2\x80" is one U+FFFD, "\xC0\xAF" two.
uint32 DecodeNext(std::string_view text, size_t& position);

// All code points of `text`.
std::vector<uint32> DecodeUtf8(std::string_view text);

} // namespace Font
