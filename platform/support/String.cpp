// BString on top of std::string: clamped offsets, byte-wise comparisons and
// searches, and ASCII-only case handling.
#include "String.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Length of a C string, reading at most maxLength bytes (all when negative).
size_t BoundedLength(const char* string, int32 maxLength)
{
	// Zero is settled here, so a null string is never measured.
	if (string == nullptr || maxLength == 0)
		return 0;
	if (maxLength < 0)
		return std::strlen(string);
	// No byte past maxLength is read, so a string that long needs no terminator.
	return strnlen(string, static_cast<size_t>(maxLength));
}

// Reduces a comparison to -1, 0 or 1, since the library functions promise only the sign.
int Sign(int value)
{
	return (value > 0) - (value < 0);
}

// Both sides are cut to length bytes, or less if shorter, so "abcd" and "abx" are equal for length
// 2. The whole of b is measured first, so it must be terminated even when length is small.
int CompareBytes(const std::string& a, const char* b, size_t length)
{
	const std::string_view left(a);
	const std::string_view right(b != nullptr ? b : "");
	return Sign(left.substr(0, length).compare(right.substr(0, length)));
}

int CompareBytesIgnoringCase(const char* a, const char* b, size_t length)
{
	return Sign(strncasecmp(a, b != nullptr ? b : "", length));
}

} // namespace

BString::BString() = default;

BString::BString(const char* string) : fString(string != nullptr ? string : "") {}

// A null string needs both halves: "" as the source and the 0 that BoundedLength returns for it.
BString::BString(const char* string, int32 maxLength)
    : fString(string != nullptr ? string : "", BoundedLength(string, maxLength))
{
}

BString::BString(const BString& string) = default;

BString::BString(BString&& string) noexcept : fString(std::move(string.fString))
{
	// A moved-from std::string holds an unspecified value; clearing it makes the source reliably
	// empty.
	string.fString.clear();
}

BString::~BString() = default;

int32 BString::CountChars() const
{
	int32 count = 0;
	for (char c : fString) {
		// UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so each character
		// counts once, at its first byte. The bytes c3 a9 count as one: c3 masks to c0, a9 to 80.
		if ((static_cast<unsigned char>(c) & 0xc0) != 0x80)
			count++;
	}
	return count;
}

BString& BString::operator=(const BString& string)
{
	if (this != &string)
		fString = string.fString;
	return *this;
}

BString& BString::operator=(BString&& string) noexcept
{
	if (this != &string) {
		fString = std::move(string.fString);
		string.fString.clear();
	}
	return *this;
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(char c)
{
	fString.assign(1, c);
	return *this;
}

BString& BString::SetTo(const char* string)
{
	return SetTo(string, -1);
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	// string may point into our own buffer; assign copes with that.
	fString.assign(string != nullptr ? string : "", BoundedLength(string, maxLength));
	return *this;
}

BString& BString::SetTo(const BString& string)
{
	return *this = string;
}

// A negative maxLength, or one not below the source's length, takes the whole string.
BString& BString::SetTo(const BString& string, int32 maxLength)
{
	if (maxLength < 0 || maxLength >= string.Length())
		return *this = string;
	fString = string.fString.substr(0, static_cast<size_t>(maxLength));
	return *this;
}

BString& BString::SetTo(char c, int32 count)
{
	fString.assign(static_cast<size_t>(std::max<int32>(count, 0)), c);
	return *this;
}

// Takes over the contents of from and leaves it empty; adopting itself changes nothing.
BString& BString::Adopt(BString& from)
{
	if (this != &from) {
		fString = std::move(from.fString);
		from.fString.clear();
	}
	return *this;
}

BString& BString::SetToFormat(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	// The measuring pass uses up its va_list, so the second pass needs one that has not been read.
	va_list copy;
	va_copy(copy, arguments);
	int length = std::vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	// A formatting error leaves the string empty, not with its previous text.
	if (length < 0) {
		fString.clear();
	} else {
		std::string result(static_cast<size_t>(length), '\0');
		// The extra byte is for the terminator, which lands on the one result already has.
		// Building in a separate string also lets the arguments point into this string's own text.
		std::vsnprintf(result.data(), result.size() + 1, format, arguments);
		fString = std::move(result);
	}
	va_end(arguments);
	return *this;
}

BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	// Clearing into would destroy the source when both are the same object, so a copy serves as
	// the source.
	if (&into == this) {
		BString copy(*this);
		return copy.CopyInto(into, fromOffset, length);
	}
	into.fString.clear();
	// An offset outside the string or a length below 1 leaves into empty; a length past the end is
	// cut by substr.
	if (fromOffset >= 0 && fromOffset < Length() && length > 0)
		into.fString = fString.substr(static_cast<size_t>(fromOffset), static_cast<size_t>(length));
	return into;
}

// Writes no terminator, and nothing at all for a bad range. The caller must provide room for the
// bytes copied: from "hello", offset 3 and length 10 copy the 2 bytes "lo".
void BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == nullptr || fromOffset < 0 || fromOffset >= Length() || length <= 0)
		return;
	size_t count = std::min<size_t>(static_cast<size_t>(length),
	                                fString.size() - static_cast<size_t>(fromOffset));
	std::memcpy(into, fString.data() + fromOffset, count);
}

BString& BString::MoveInto(BString& into, int32 from, int32 length)
{
	CopyInto(into, from, length);
	// When into is this string, CopyInto has already reduced it to the wanted piece, and removing
	// the range again would cut into that.
	if (&into != this)
		Remove(from, length);
	return into;
}

BString& BString::operator+=(const BString& string)
{
	return Append(string);
}

BString& BString::operator+=(const char* string)
{
	return Append(string);
}

BString& BString::operator+=(char c)
{
	fString.push_back(c);
	return *this;
}

BString& BString::Append(const BString& string)
{
	fString.append(string.fString);
	return *this;
}

BString& BString::Append(const char* string)
{
	return Append(string, -1);
}

// Zero or a negative length appends nothing here, whereas the overload for C strings takes a
// negative length as the whole string.
BString& BString::Append(const BString& string, int32 length)
{
	if (length > 0)
		fString.append(string.fString, 0, static_cast<size_t>(length));
	return *this;
}

BString& BString::Append(const char* string, int32 length)
{
	if (string != nullptr)
		fString.append(string, BoundedLength(string, length));
	return *this;
}

BString& BString::Append(char c, int32 count)
{
	if (count > 0)
		fString.append(static_cast<size_t>(count), c);
	return *this;
}

BString& BString::Prepend(const char* string)
{
	return Insert(string, 0);
}

BString& BString::Prepend(const BString& string)
{
	return Insert(string, 0);
}

BString& BString::Prepend(const char* string, int32 length)
{
	return Insert(string, length, 0);
}

BString& BString::Prepend(const BString& string, int32 length)
{
	return Insert(string, length, 0);
}

BString& BString::Prepend(char c, int32 count)
{
	return Insert(c, count, 0);
}

BString& BString::Insert(const char* string, int32 position)
{
	return Insert(string, -1, position);
}

BString& BString::Insert(const char* string, int32 length, int32 position)
{
	return Insert(string, 0, length, position);
}

// Inserting from "uvwxyz" with offset 2, length 3 and position 99 into "ab" takes "wxy" and clamps
// the position to 2, giving "abwxy". A negative length takes everything from the offset on.
BString& BString::Insert(const char* string, int32 fromOffset, int32 length, int32 position)
{
	if (string == nullptr || fromOffset < 0)
		return *this;
	// Measured in full to check the offset, so string must be terminated even when length is
	// given.
	size_t available = std::strlen(string);
	if (static_cast<size_t>(fromOffset) > available)
		return *this;
	size_t count = BoundedLength(string + fromOffset, length);
	size_t at = static_cast<size_t>(std::clamp<int32>(position, 0, Length()));
	// Copy first: string may point into our own buffer.
	std::string piece(string + fromOffset, count);
	fString.insert(at, piece);
	return *this;
}

BString& BString::Insert(const BString& string, int32 position)
{
	return Insert(string, string.Length(), position);
}

BString& BString::Insert(const BString& string, int32 length, int32 position)
{
	if (length <= 0)
		return *this;
	// The separate piece keeps the source intact when a string is inserted into itself.
	std::string piece = string.fString.substr(0, static_cast<size_t>(length));
	size_t at = static_cast<size_t>(std::clamp<int32>(position, 0, Length()));
	fString.insert(at, piece);
	return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
	if (count > 0) {
		size_t at = static_cast<size_t>(std::clamp<int32>(position, 0, Length()));
		fString.insert(at, static_cast<size_t>(count), c);
	}
	return *this;
}

// Can only shorten: a newLength at or above the current length does nothing, and a negative one
// empties the string.
BString& BString::Truncate(int32 newLength, bool /*lazy*/)
{
	if (newLength < Length())
		fString.resize(static_cast<size_t>(std::max<int32>(newLength, 0)));
	return *this;
}

BString& BString::Trim()
{
	auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
	size_t end = fString.size();
	// The end is trimmed first and then bounds the scan from the front. For a string of nothing
	// but white space, end reaches 0 and the result is empty.
	while (end > 0 && isSpace(fString[end - 1]))
		end--;
	size_t start = 0;
	while (start < end && isSpace(fString[start]))
		start++;
	fString = fString.substr(start, end - start);
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	if (from < 0 || from >= Length() || length <= 0)
		return *this;
	// A length reaching past the end is fine, as erase stops there.
	fString.erase(static_cast<size_t>(from), static_cast<size_t>(length));
	return *this;
}

// Goes through the C string, so the text searched for ends at its first zero byte.
BString& BString::RemoveFirst(const BString& string)
{
	return RemoveFirst(string.String());
}

BString& BString::RemoveLast(const BString& string)
{
	return RemoveLast(string.String());
}

BString& BString::RemoveAll(const BString& string)
{
	return RemoveAll(string.String());
}

BString& BString::RemoveFirst(const char* string)
{
	// Null and empty strings are turned into a negative result, the same as no match, so Remove is
	// not called for them.
	int32 found = string != nullptr && *string != '\0' ? FindFirst(string) : B_ERROR;
	if (found >= 0)
		Remove(found, static_cast<int32>(std::strlen(string)));
	return *this;
}

BString& BString::RemoveLast(const char* string)
{
	int32 found = string != nullptr && *string != '\0' ? FindLast(string) : B_ERROR;
	if (found >= 0)
		Remove(found, static_cast<int32>(std::strlen(string)));
	return *this;
}

BString& BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

BString& BString::RemoveSet(const char* setOfBytesToRemove)
{
	if (setOfBytesToRemove != nullptr) {
		std::erase_if(fString, [&](char c) {
			// strchr also finds the terminator of the set, so without the first test every zero
			// byte in the string would be removed.
			return c != '\0' && std::strchr(setOfBytesToRemove, c) != nullptr;
		});
	}
	return *this;
}

int BString::Compare(const BString& string) const
{
	return Sign(fString.compare(string.fString));
}

int BString::Compare(const char* string) const
{
	return Sign(std::string_view(fString).compare(string != nullptr ? string : ""));
}

// Compares at most length bytes of each side, so strings that differ only later are equal; a
// length of 0 or less gives 0.
int BString::Compare(const BString& string, int32 length) const
{
	if (length <= 0)
		return 0;
	return Sign(fString.compare(0, static_cast<size_t>(length), string.fString, 0,
	                            static_cast<size_t>(length)));
}

int BString::Compare(const char* string, int32 length) const
{
	return length <= 0 ? 0 : CompareBytes(fString, string, static_cast<size_t>(length));
}

// Stops at the first zero byte, unlike Compare on two BStrings, which takes in their full stored
// lengths.
int BString::ICompare(const BString& string) const
{
	return Sign(strcasecmp(String(), string.String()));
}

int BString::ICompare(const char* string) const
{
	return Sign(strcasecmp(String(), string != nullptr ? string : ""));
}

int BString::ICompare(const BString& string, int32 length) const
{
	return ICompare(string.String(), length);
}

int BString::ICompare(const char* string, int32 length) const
{
	return length <= 0 ? 0
	                   : CompareBytesIgnoringCase(String(), string, static_cast<size_t>(length));
}

// An empty prefix matches every string, but a null one matches none.
bool BString::StartsWith(const char* prefix) const
{
	return prefix != nullptr && std::string_view(fString).starts_with(prefix);
}

bool BString::EndsWith(const char* suffix) const
{
	return suffix != nullptr && std::string_view(fString).ends_with(suffix);
}

// Returns a zero byte for an index out of range, which looks the same as a zero byte stored in the
// string.
char BString::ByteAt(int32 index) const
{
	return index >= 0 && index < Length() ? fString[static_cast<size_t>(index)] : '\0';
}

// Only grows the text, never cuts it, and fills the added bytes with zeros so that UnlockBuffer
// can find where the caller's text ends. The pointer holds only until the string is next changed.
char* BString::LockBuffer(int32 maxLength)
{
	if (maxLength > Length())
		fString.resize(static_cast<size_t>(maxLength), '\0');
	fLocked = true;
	return fString.data();
}

BString& BString::UnlockBuffer(int32 length)
{
	// A negative length means up to the first zero byte: after LockBuffer(10) on an empty string
	// and writing "abc", it gives 3. A given length is limited to the buffer, so 50 would give 10.
	size_t newLength = length < 0 ? strnlen(fString.data(), fString.size())
	                              : std::min<size_t>(static_cast<size_t>(length), fString.size());
	fString.resize(newLength);
	fLocked = false;
	return *this;
}

BString& BString::ToLower()
{
	for (char& c : fString)
		c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return *this;
}

BString& BString::ToUpper()
{
	for (char& c : fString)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	return *this;
}

BString& BString::Capitalize()
{
	// Must come before the first byte is raised, or it would lower it again: "hELLO wORLD" becomes
	// "Hello world".
	ToLower();
	if (!fString.empty())
		fString[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fString[0])));
	return *this;
}

// Any byte that isalpha rejects ends a word, digits and hyphens included, so "foo-bar 3RD" becomes
// "Foo-Bar 3Rd".
BString& BString::CapitalizeEachWord()
{
	bool wordStart = true;
	for (char& c : fString) {
		unsigned char byte = static_cast<unsigned char>(c);
		if (std::isalpha(byte)) {
			c = static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
			wordStart = false;
		} else {
			wordStart = true;
		}
	}
	return *this;
}

// The escape character is itself escaped only if the set contains it, which CharacterDeescape
// needs to restore text holding that character. With set "," and escape '/', "a,b" becomes "a/,b".
BString& BString::CharacterEscape(const char* setOfBytesToEscape, char escapeWith)
{
	if (setOfBytesToEscape == nullptr)
		return *this;
	std::string result;
	result.reserve(fString.size());
	for (char c : fString) {
		if (c != '\0' && std::strchr(setOfBytesToEscape, c) != nullptr)
			result.push_back(escapeWith);
		result.push_back(c);
	}
	fString = std::move(result);
	return *this;
}

BString& BString::CharacterDeescape(char escapeChar)
{
	std::string result;
	result.reserve(fString.size());
	for (size_t i = 0; i < fString.size(); i++) {
		// Skips the escape and keeps the next byte as it is, even if that is another escape. One
		// at the very end has nothing to protect and stays: with '/', "a//b/" becomes "a/b/".
		if (fString[i] == escapeChar && i + 1 < fString.size())
			i++;
		result.push_back(fString[i]);
	}
	fString = std::move(result);
	return *this;
}

BString& BString::operator<<(const char* string)
{
	return Append(string);
}

BString& BString::operator<<(const BString& string)
{
	return Append(string);
}

BString& BString::operator<<(char c)
{
	fString.push_back(c);
	return *this;
}

BString& BString::operator<<(bool value)
{
	return Append(value ? "true" : "false");
}

BString& BString::operator<<(int value)
{
	return Append(std::to_string(value).c_str());
}

BString& BString::operator<<(unsigned int value)
{
	return Append(std::to_string(value).c_str());
}

BString& BString::operator<<(long value)
{
	return Append(std::to_string(value).c_str());
}

BString& BString::operator<<(unsigned long value)
{
	return Append(std::to_string(value).c_str());
}

BString& BString::operator<<(long long value)
{
	return Append(std::to_string(value).c_str());
}

BString& BString::operator<<(unsigned long long value)
{
	return Append(std::to_string(value).c_str());
}

// Widened so that both floating-point types print alike.
BString& BString::operator<<(float value)
{
	return *this << static_cast<double>(value);
}

BString& BString::operator<<(double value)
{
	char buffer[64];
	// Always two decimals, rounded: 3.14159 is appended as "3.14".
	std::snprintf(buffer, sizeof(buffer), "%.2f", value);
	return Append(buffer);
}

// The operands are swapped to use the member Compare, so in these operators the test is mirrored:
// a < b holds when b compares greater than a. A null a counts as an empty string.
bool operator<(const char* a, const BString& b)
{
	return b.Compare(a) > 0;
}

bool operator<=(const char* a, const BString& b)
{
	return b.Compare(a) >= 0;
}

bool operator==(const char* a, const BString& b)
{
	return b.Compare(a) == 0;
}

bool operator>(const char* a, const BString& b)
{
	return b.Compare(a) < 0;
}

bool operator>=(const char* a, const BString& b)
{
	return b.Compare(a) <= 0;
}

bool operator!=(const char* a, const BString& b)
{
	return b.Compare(a) != 0;
}

int Compare(const BString& a, const BString& b)
{
	return a.Compare(b);
}

int ICompare(const BString& a, const BString& b)
{
	return a.ICompare(b);
}

// Both pointers are dereferenced unchecked, so neither may be null.
int Compare(const BString* a, const BString* b)
{
	return a->Compare(*b);
}

int ICompare(const BString* a, const BString* b)
{
	return a->ICompare(*b);
}
