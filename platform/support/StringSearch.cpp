// BString searching and replacing, byte-wise and ignoring ASCII case.
#include "String.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// Searches and edits the bytes of a BString. String searches, exact or ignoring case, funnel into
// Find, which checks its arguments, picks a direction and turns the result into an int32; searches
// for one character ask the standard library directly. Offsets and lengths count bytes, not
// characters. Replacing single bytes edits fString in place, while replacing many strings builds a
// new one and moves it in at the end. The replacing methods return the string itself, so calls can
// be chained.
bool EqualIgnoringCase(char a, char b)
{
	// tolower is undefined for negative values other than EOF, so a char above 0x7f has to become
	// unsigned first.
	return std::tolower(static_cast<unsigned char>(a)) ==
	       std::tolower(static_cast<unsigned char>(b));
}

// Offset of the first match at or after from, or npos.
size_t SearchForward(std::string_view haystack, std::string_view needle, size_t from,
                     bool ignoreCase)
{
	// Starting exactly at the end is allowed, since an empty needle matches there; anything
	// further would make an iterator outside the view.
	if (from > haystack.size())
		return std::string_view::npos;
	if (!ignoreCase)
		return haystack.find(needle, from);
	auto found = std::search(haystack.begin() + static_cast<ptrdiff_t>(from), haystack.end(),
	                         needle.begin(), needle.end(), EqualIgnoringCase);
	// The end iterator normally means no match, but an empty needle found with from at the end
	// gives it too: "abc" from 3 yields 3, not npos.
	if (found == haystack.end() && !needle.empty())
		return std::string_view::npos;
	return static_cast<size_t>(found - haystack.begin());
}

// Offset of the last match lying wholly before `before`, or npos.
size_t SearchBackward(std::string_view haystack, std::string_view needle, size_t before,
                      bool ignoreCase)
{
	// Callers may pass an offset past the end, which then means the whole haystack.
	before = std::min(before, haystack.size());
	if (needle.size() > before)
		return std::string_view::npos;
	// Cutting the haystack makes the whole match lie before the limit, not just its start: "abc"
	// in "abcabc" before 5 searches "abcab" and gives 0, as the match at 3 would end at 6.
	std::string_view window = haystack.substr(0, before);
	if (!ignoreCase)
		return window.rfind(needle);
	auto found = std::find_end(window.begin(), window.end(), needle.begin(), needle.end(),
	                           EqualIgnoringCase);
	// find_end gives the end of the window for an empty needle, which is the same offset rfind
	// returns, so it counts as a match.
	if (found == window.end() && !needle.empty())
		return std::string_view::npos;
	return static_cast<size_t>(found - window.begin());
}

int32 ToResult(size_t offset)
{
	return offset == std::string_view::npos ? B_ERROR : static_cast<int32>(offset);
}

int32 Find(const char* haystack, int32 length, const char* needle, int32 offset, bool forward,
           bool ignoreCase)
{
	// Must come before the needle turns into a string_view, which cannot be made from a null
	// pointer.
	if (needle == nullptr)
		return B_BAD_VALUE;
	// Cast to size_t, a negative offset would become huge, and a backward search would clamp it to
	// the whole string and could report a match.
	if (offset < 0)
		return B_ERROR;
	// The haystack is taken by length, so zero bytes inside it are searched through; the needle
	// ends at its first zero byte.
	std::string_view text(haystack, static_cast<size_t>(length));
	size_t at = static_cast<size_t>(offset);
	return ToResult(forward ? SearchForward(text, needle, at, ignoreCase)
	                        : SearchBackward(text, needle, at, ignoreCase));
}

} // namespace

int32 BString::FindFirst(const BString& string) const
{
	return FindFirst(string.String(), 0);
}

int32 BString::FindFirst(const char* string) const
{
	return FindFirst(string, 0);
}

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return FindFirst(string.String(), fromOffset);
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	return Find(String(), Length(), string, fromOffset, true, false);
}

int32 BString::FindFirst(char c) const
{
	return FindFirst(c, 0);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return B_ERROR;
	return ToResult(fString.find(c, static_cast<size_t>(fromOffset)));
}

int32 BString::FindLast(const BString& string) const
{
	return FindLast(string.String(), Length());
}

int32 BString::FindLast(const char* string) const
{
	return FindLast(string, Length());
}

int32 BString::FindLast(const BString& string, int32 beforeOffset) const
{
	return FindLast(string.String(), beforeOffset);
}

int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
	return Find(String(), Length(), string, beforeOffset, false, false);
}

int32 BString::FindLast(char c) const
{
	return FindLast(c, Length());
}

int32 BString::FindLast(char c, int32 beforeOffset) const
{
	// Nothing lies before offset 0, and a negative one would turn into a huge count for substr.
	if (beforeOffset <= 0)
		return B_ERROR;
	// The byte at beforeOffset itself is left out: '/' in "a/b/c" before 3 searches "a/b" and
	// gives 1. A count past the end is cut by substr.
	return ToResult(
	        std::string_view(fString).substr(0, static_cast<size_t>(beforeOffset)).rfind(c));
}

int32 BString::IFindFirst(const BString& string) const
{
	return IFindFirst(string.String(), 0);
}

int32 BString::IFindFirst(const char* string) const
{
	return IFindFirst(string, 0);
}

int32 BString::IFindFirst(const BString& string, int32 fromOffset) const
{
	return IFindFirst(string.String(), fromOffset);
}

int32 BString::IFindFirst(const char* string, int32 fromOffset) const
{
	return Find(String(), Length(), string, fromOffset, true, true);
}

int32 BString::IFindLast(const BString& string) const
{
	return IFindLast(string.String(), Length());
}

int32 BString::IFindLast(const char* string) const
{
	return IFindLast(string, Length());
}

int32 BString::IFindLast(const BString& string, int32 beforeOffset) const
{
	return IFindLast(string.String(), beforeOffset);
}

int32 BString::IFindLast(const char* string, int32 beforeOffset) const
{
	return Find(String(), Length(), string, beforeOffset, false, true);
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
	size_t found = fString.find(replaceThis);
	if (found != std::string::npos)
		fString[found] = withThis;
	return *this;
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
	size_t found = fString.rfind(replaceThis);
	if (found != std::string::npos)
		fString[found] = withThis;
	return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	return Replace(replaceThis, withThis, INT32_MAX, fromOffset);
}

BString& BString::Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset)
{
	// A negative offset starts at the first byte here, whereas the string version of Replace then
	// changes nothing.
	for (size_t i = static_cast<size_t>(std::max<int32>(fromOffset, 0));
	     i < fString.size() && maxReplaceCount > 0; i++) {
		if (fString[i] == replaceThis) {
			fString[i] = withThis;
			maxReplaceCount--;
		}
	}
	return *this;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	return Replace(replaceThis, withThis, 1, 0);
}

BString& BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	// An empty string would be found at the very end, and withThis would be appended.
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr)
		return *this;
	int32 found = FindLast(replaceThis);
	if (found >= 0)
		fString.replace(static_cast<size_t>(found), std::strlen(replaceThis), withThis);
	return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	return Replace(replaceThis, withThis, INT32_MAX, fromOffset);
}

BString& BString::Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
                          int32 fromOffset)
{
	// An empty needle would match without moving at forward, adding withThis over and over until
	// the count ran out.
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr || fromOffset < 0)
		return *this;
	// Build anew so that matches are never looked for inside inserted text.
	std::string_view needle(replaceThis);
	// The bytes before fromOffset are kept as they are. An offset past the end copies the whole
	// string, and the steps below then add nothing.
	std::string result(fString, 0, std::min<size_t>(fString.size(), size_t(fromOffset)));
	size_t at = result.size();
	while (maxReplaceCount > 0) {
		size_t found = fString.find(needle, at);
		if (found == std::string::npos)
			break;
		// Each round copies the gap before the match, then the replacement, and goes on after the
		// match in the old string. Replacing "aa" by "a" in "aaaa" matches at 0 and 2 and gives
		// "aa"; the new text is not searched again.
		result.append(fString, at, found - at).append(withThis);
		at = found + needle.size();
		maxReplaceCount--;
	}
	result.append(fString, at, std::string::npos);
	fString = std::move(result);
	return *this;
}

BString& BString::IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	if (replaceThis == nullptr || *replaceThis == '\0' || withThis == nullptr || fromOffset < 0)
		return *this;
	std::string_view needle(replaceThis);
	std::string result(fString, 0, std::min<size_t>(fString.size(), size_t(fromOffset)));
	size_t at = result.size();
	for (;;) {
		// Searches fString, which stays unchanged until the loop ends, so found and at remain
		// offsets into the same text.
		size_t found = SearchForward(fString, needle, at, true);
		if (found == std::string_view::npos)
			break;
		result.append(fString, at, found - at).append(withThis);
		at = found + needle.size();
	}
	result.append(fString, at, std::string::npos);
	fString = std::move(result);
	return *this;
}

BString& BString::ReplaceSet(const char* setOfBytes, char with)
{
	if (setOfBytes == nullptr)
		return *this;
	for (char& c : fString) {
		// strchr also finds the terminating zero of the set, so without the first test zero bytes
		// inside the string would be replaced.
		if (c != '\0' && std::strchr(setOfBytes, c) != nullptr)
			c = with;
	}
	return *this;
}
