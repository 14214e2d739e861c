// BString: the platform's byte string (UTF-8 by convention), with searching,
// editing, case changes and streaming of numbers.
#pragma once

#include <string>

#include "SupportDefs.h"

// A growable string of bytes that always ends in a zero byte. Offsets and
// lengths are in bytes; out-of-range offsets are clamped, never fatal. A
// BString is not shared between threads without a lock; it owns its buffer.
class BString
{
public:
	BString();
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& string);
	BString(BString&& string) noexcept;
	~BString();

	const char* String() const { return fString.c_str(); }
	int32 Length() const { return static_cast<int32>(fString.size()); }
	// Counts UTF-8 characters (bytes that do not continue a sequence).
	int32 CountChars() const;
	bool IsEmpty() const { return fString.empty(); }

	BString& operator=(const BString& string);
	BString& operator=(BString&& string) noexcept;
	BString& operator=(const char* string);
	BString& operator=(char c);

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& string);
	BString& SetTo(const BString& string, int32 maxLength);
	BString& SetTo(char c, int32 count);
	// Takes the other string's contents and leaves it empty.
	BString& Adopt(BString& from);
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	// Copies length bytes (clamped) without a terminating zero.
	void CopyInto(char* into, int32 fromOffset, int32 length) const;
	BString& MoveInto(BString& into, int32 from, int32 length);

	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);
	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const BString& string, int32 length);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);

	BString& Prepend(const char* string);
	BString& Prepend(const BString& string);
	BString& Prepend(const char* string, int32 length);
	BString& Prepend(const BString& string, int32 length);
	BString& Prepend(char c, int32 count);

	BString& Insert(const char* string, int32 position);
	BString& Insert(const char* string, int32 length, int32 position);
	BString& Insert(const char* string, int32 fromOffset, int32 length, int32 position);
	BString& Insert(const BString& string, int32 position);
	BString& Insert(const BString& string, int32 length, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	// Shortens the string to newLength bytes; lazy is accepted for compatibility.
	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Trim();
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const BString& string);
	BString& RemoveLast(const BString& string);
	BString& RemoveAll(const BString& string);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	BString& RemoveSet(const char* setOfBytesToRemove);

	// Comparisons are by unsigned bytes; the I variants ignore ASCII case.
	int Compare(const BString& string) const;
	int Compare(const char* string) const;
	int Compare(const BString& string, int32 length) const;
	int Compare(const char* string, int32 length) const;
	int ICompare(const BString& string) const;
	int ICompare(const char* string) const;
	int ICompare(const BString& string, int32 length) const;
	int ICompare(const char* string, int32 length) const;

	bool operator<(const BString& string) const { return Compare(string) < 0; }
	bool operator<=(const BString& string) const { return Compare(string) <= 0; }
	bool operator==(const BString& string) const { return fString == string.fString; }
	bool operator>=(const BString& string) const { return Compare(string) >= 0; }
	bool operator>(const BString& string) const { return Compare(string) > 0; }
	bool operator!=(const BString& string) const { return !(*this == string); }
	bool operator<(const char* string) const { return Compare(string) < 0; }
	bool operator<=(const char* string) const { return Compare(string) <= 0; }
	bool operator==(const char* string) const { return Compare(string) == 0; }
	bool operator>=(const char* string) const { return Compare(string) >= 0; }
	bool operator>(const char* string) const { return Compare(string) > 0; }
	bool operator!=(const char* string) const { return Compare(string) != 0; }

	bool StartsWith(const char* prefix) const;
	bool EndsWith(const char* suffix) const;

	// Searches return the byte offset of the match, or B_ERROR when there is none.
	int32 FindFirst(const BString& string) const;
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;
	// FindLast finds the last match that lies wholly before beforeOffset.
	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const BString& string) const;
	int32 IFindFirst(const char* string) const;
	int32 IFindFirst(const BString& string, int32 fromOffset) const;
	int32 IFindFirst(const char* string, int32 fromOffset) const;
	int32 IFindLast(const BString& string) const;
	int32 IFindLast(const char* string) const;
	int32 IFindLast(const BString& string, int32 beforeOffset) const;
	int32 IFindLast(const char* string, int32 beforeOffset) const;

	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	BString& Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
	                 int32 fromOffset = 0);
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& ReplaceSet(const char* setOfBytes, char with);

	// Byte access; out of range gives 0.
	char operator[](int32 index) const { return ByteAt(index); }
	char ByteAt(int32 index) const;

	// Gives direct access to a buffer of at least maxLength bytes plus the zero
	// byte. UnlockBuffer(length) ends the access and sets the length: -1
	// measures it up to the first zero byte.
	char* LockBuffer(int32 maxLength);
	BString& UnlockBuffer(int32 length = -1);

	// ASCII case changes.
	BString& ToLower();
	BString& ToUpper();
	BString& Capitalize();
	BString& CapitalizeEachWord();

	// Puts escapeWith before every byte of setOfBytesToEscape, or removes it.
	BString& CharacterEscape(const char* setOfBytesToEscape, char escapeWith);
	BString& CharacterDeescape(char escapeChar);

	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	BString& operator<<(bool value); // "true" or "false"
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);  // two decimals, as printf's %.2f
	BString& operator<<(double value); // two decimals, as printf's %.2f

private:
	std::string fString;
	bool fLocked = false;
};

bool operator<(const char* a, const BString& b);
bool operator<=(const char* a, const BString& b);
bool operator==(const char* a, const BString& b);
bool operator>(const char* a, const BString& b);
bool operator>=(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);
int Compare(const BString* a, const BString* b);
int ICompare(const BString* a, const BString* b);
