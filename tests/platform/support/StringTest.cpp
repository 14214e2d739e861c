// BString: editing with clamped offsets, searching, comparing, replacing,
// case changes, buffer locking and number streaming.
#include <gtest/gtest.h>

#include <cstring>

#include "String.h"

// The sources here are chosen for awkward input: null, a length longer than the text, a string
// that was moved from, and text that lies in the string's own buffer.
TEST(String, ConstructionAndAssignment)
{
	EXPECT_STREQ(BString().String(), "");
	EXPECT_STREQ(BString(nullptr).String(), "");
	// The length is an upper bound. 3 cuts "abcdef" to "abc", while 10 still stops at the zero
	// byte that ends "ab".
	EXPECT_STREQ(BString("abcdef", 3).String(), "abc");
	EXPECT_STREQ(BString("ab", 10).String(), "ab");
	BString s("hello");
	// The string is used again after the move on purpose: it has to be left empty, with Length()
	// 0, and ready for SetTo to fill.
	BString moved(std::move(s));
	EXPECT_STREQ(moved.String(), "hello");
	EXPECT_EQ(s.Length(), 0);
	s.SetTo('x', 3);
	EXPECT_STREQ(s.String(), "xxx");
	// "xxx" read from its second byte is "xx". The source would be lost if SetTo freed or
	// overwrote the buffer before it had copied the text.
	s.SetTo(s.String() + 1); // from inside its own buffer
	EXPECT_STREQ(s.String(), "xx");
	BString adopted;
	adopted.Adopt(moved);
	EXPECT_STREQ(adopted.String(), "hello");
	EXPECT_TRUE(moved.IsEmpty());
	// The é takes two bytes, so the text has six bytes but five characters.
	EXPECT_EQ(BString("h\xc3\xa9llo").CountChars(), 5);
	EXPECT_STREQ(BString().SetToFormat("%d-%s", 4, "x").String(), "4-x");
}

TEST(String, AppendPrependInsertWithClamping)
{
	// The result is held by value because the editing methods are called on temporaries, which are
	// gone by the time the loop reads the table.
	struct Case
	{
		const char* expected;
		BString result;
	};
	// Insert("XYZW", 1, 2, 1) skips one byte of the source, takes the two bytes "YZ" and puts them
	// at position 1. Remove(1, 100) takes what is there, but a start at the length or below zero
	// removes nothing. RemoveSet drops single characters of the set, RemoveAll whole matches.
	const Case cases[] = {
	        {"abcdef", BString("abc").Append("def")},
	        {"abcde", BString("abc").Append("defgh", 2)},
	        {"abc!!!", BString("abc").Append('!', 3)},
	        {"abc", BString("abc").Append(nullptr)},
	        {"xyabc", BString("abc").Prepend("xy")},
	        {"abXc", BString("abc").Insert("X", 2)},
	        {"abcX", BString("abc").Insert("X", 99)}, // position clamped to the end
	        {"Xabc", BString("abc").Insert("X", -4)}, // and to the start
	        {"aYZbc", BString("abc").Insert("XYZW", 1, 2, 1)},
	        {"a--bc", BString("abc").Insert('-', 2, 1)},
	        {"ab", BString("abc").Truncate(2)},
	        {"abc", BString("abc").Truncate(10)},
	        {"", BString("abc").Truncate(-1)},
	        {"ad", BString("abcd").Remove(1, 2)},
	        {"a", BString("abcd").Remove(1, 100)},
	        {"abcd", BString("abcd").Remove(4, 1)},
	        {"abcd", BString("abcd").Remove(-1, 1)},
	        {"a b", BString(" \ta b\n ").Trim()},
	        {"bcbc", BString("abcabc").RemoveSet("a")},
	        {"xabc", BString("abcxabc").RemoveFirst("abc")},
	        {"abcx", BString("abcxabc").RemoveLast("abc")},
	        {"x", BString("abcxabc").RemoveAll("abc")},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(c.result.String(), c.expected);

	// The argument is the string being changed. Append makes "abab"; Insert at 1 then puts "abab"
	// between "a" and "bab", which gives "aababbab".
	BString self("ab");
	self.Append(self).Insert(self, 1);
	EXPECT_STREQ(self.String(), "aababbab");
	BString streamed;
	// 3000000000 does not fit a signed 32-bit number, so it shows that the unsigned value is kept
	// whole. A float is written with two decimals and a bool as a word.
	streamed << "n=" << 42 << ' ' << -7L << ' ' << 3000000000UL << ' ' << 1.5f << ' ' << true;
	EXPECT_STREQ(streamed.String(), "n=42 -7 3000000000 1.50 true");
}

TEST(String, CopyAndMoveInto)
{
	// Each digit equals its own offset, so the expected strings show directly which bytes were
	// taken.
	BString source("0123456789");
	BString into("old");
	source.CopyInto(into, 2, 3);
	EXPECT_STREQ(into.String(), "234");
	source.CopyInto(into, 8, 10);
	EXPECT_STREQ(into.String(), "89");
	// A start past the end empties the destination; the "89" of the call before must not remain.
	source.CopyInto(into, 20, 1);
	EXPECT_STREQ(into.String(), "");
	char buffer[8];
	// The dots show where writing stopped. The fourth byte must still be a dot, so no zero byte is
	// added after the copy, and the check uses memcmp because the buffer is not a terminated
	// string.
	std::memset(buffer, '.', sizeof(buffer));
	source.CopyInto(buffer, 7, 5); // clamped to the three bytes there are
	EXPECT_EQ(std::memcmp(buffer, "789.", 4), 0);
	// Unlike CopyInto, this cuts the four bytes out of the source.
	source.MoveInto(into, 0, 4);
	EXPECT_STREQ(into.String(), "0123");
	EXPECT_STREQ(source.String(), "456789");
}

TEST(String, Searching)
{
	const BString s("abcABCabc");
	// The text names the search in a failure message, since the numbers alone would not tell which
	// row went wrong.
	struct Case
	{
		const char* what;
		int32 result;
		int32 expected;
	};
	// FindFirst("bc", 2) skips the match at 1 and the capitals at 4, and finds 7. "CA" without
	// case matches "cA" at 2. For FindLast the offset is where a match must end at the latest:
	// "abc" at 6 ends at 9, so 8 rules it out and 9 does not. With a single character, 6 rules out
	// the one at 6.
	const Case cases[] = {
	        {"FindFirst", s.FindFirst("bc"), 1},
	        {"FindFirst from", s.FindFirst("bc", 2), 7},
	        {"FindFirst none", s.FindFirst("zz"), B_ERROR},
	        {"FindFirst past end", s.FindFirst("a", 20), B_ERROR},
	        {"FindFirst negative", s.FindFirst("a", -1), B_ERROR},
	        {"FindFirst null", s.FindFirst(static_cast<const char*>(nullptr)), B_BAD_VALUE},
	        {"FindFirst char", s.FindFirst('C'), 5},
	        {"FindLast", s.FindLast("abc"), 6},
	        {"FindLast before", s.FindLast("abc", 8), 0}, // the match at 6 does not end before 8
	        {"FindLast before exact", s.FindLast("abc", 9), 6},
	        {"FindLast char", s.FindLast('a'), 6},
	        {"FindLast char before", s.FindLast('a', 6), 0},
	        {"IFindFirst", s.IFindFirst("CA"), 2},
	        {"IFindFirst from", s.IFindFirst("abc", 1), 3},
	        {"IFindLast", s.IFindLast("ABC"), 6},
	        {"IFindLast before", s.IFindLast("ABC", 8), 3},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.result, c.expected) << c.what;
	EXPECT_TRUE(s.StartsWith("abcA"));
	EXPECT_TRUE(s.EndsWith("Cabc"));
	EXPECT_FALSE(s.EndsWith("x"));
	EXPECT_EQ(s.ByteAt(3), 'A');
	// An index outside the string reads as a zero byte on either side.
	EXPECT_EQ(s[100], '\0');
	EXPECT_EQ(s[-1], '\0');
}

TEST(String, Comparing)
{
	// The checks are for exactly -1, 0 and 1, not just for the sign.
	EXPECT_EQ(BString("abc").Compare("abd"), -1);
	EXPECT_EQ(BString("abd").Compare("abc"), 1);
	// The length limits both sides, so the "d" past the third byte does not count.
	EXPECT_EQ(BString("abc").Compare("abcd", 3), 0);
	EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
	EXPECT_EQ(BString("ABCx").ICompare("abcy", 3), 0);
	// Null is accepted and sorts before "abc".
	EXPECT_EQ(BString("abc").Compare(nullptr), 1);
	// Bytes compare unsigned: a UTF-8 lead byte sorts after ASCII.
	EXPECT_LT(BString("z"), BString("\xc3\xa9"));
	// The operators take a plain C string on either side, so both orders are tried.
	EXPECT_TRUE(BString("a") < "b");
	EXPECT_TRUE("a" < BString("b"));
	EXPECT_TRUE(BString("x") == "x");
	EXPECT_TRUE("x" == BString("x"));
	EXPECT_TRUE(BString("x") != BString("y"));
	EXPECT_EQ(Compare(BString("a"), BString("b")), -1);
}

TEST(String, Replacing)
{
	struct Case
	{
		const char* expected;
		BString result;
	};
	// The number after the texts differs in meaning: for ReplaceAll, 1 is the offset to start from
	// and spares the "a" at 0; for Replace, 2 is how many matches to change, so the third "a"
	// stays. An empty pattern matches nothing. The last two rows undo each other.
	const Case cases[] = {
	        {"xbcabc", BString("abcabc").ReplaceFirst("a", "x")},
	        {"abcxbc", BString("abcabc").ReplaceLast("a", "x")},
	        {"XYbcXYbc", BString("abcabc").ReplaceAll("a", "XY")},
	        // Matches are never looked for inside the inserted text.
	        {"aaaa", BString("aa").ReplaceAll("a", "aa")},
	        {"abcxbc", BString("abcabc").ReplaceAll("a", "x", 1)},
	        {"xbcxbca", BString("abcabca").Replace("a", "x", 2)},
	        {"abc", BString("abc").ReplaceAll("", "x")},
	        {"-B--b-", BString("aBAAbA").IReplaceAll("a", "-")},
	        {"x.y.z", BString("x/y\\z").ReplaceSet("/\\", '.')},
	        {"b_b_", BString("bab_").ReplaceFirst('a', '_')},
	        {"XbXbX", BString("abaca").ReplaceAll('a', 'X').ReplaceAll('c', 'b')},
	        {"a\\\"b\\\\", BString("a\"b\\").CharacterEscape("\"\\", '\\')},
	        {"a\"b\\", BString("a\\\"b\\\\").CharacterDeescape('\\')},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(c.result.String(), c.expected);
}

TEST(String, CaseChanges)
{
	EXPECT_STREQ(BString("MiXeD 1").ToLower().String(), "mixed 1");
	EXPECT_STREQ(BString("MiXeD 1").ToUpper().String(), "MIXED 1");
	// Capitalize also lowers everything after the first letter. CapitalizeEachWord starts a new
	// word after a dash as well as after a space.
	EXPECT_STREQ(BString("hELLO wORLD").Capitalize().String(), "Hello world");
	EXPECT_STREQ(BString("hELLO wORLD-x").CapitalizeEachWord().String(), "Hello World-X");
}

// While the buffer is locked the caller writes to it directly, so the length has to be set again
// by UnlockBuffer, either measured or given.
TEST(String, LockBufferSetsLength)
{
	BString s("ab");
	char* buffer = s.LockBuffer(20);
	ASSERT_NE(buffer, nullptr);
	std::strcpy(buffer, "longer text");
	s.UnlockBuffer(); // measured up to the zero byte
	EXPECT_STREQ(s.String(), "longer text");
	EXPECT_EQ(s.Length(), 11);

	buffer = s.LockBuffer(0); // the current length is kept
	// Cutting the text by hand takes effect at the unlock, which finds the zero byte at offset 2
	// and sets the length to 2.
	buffer[2] = '\0';
	s.UnlockBuffer();
	EXPECT_STREQ(s.String(), "lo");
	s.LockBuffer(5);
	s.UnlockBuffer(100); // clamped to the buffer
	EXPECT_EQ(s.Length(), 5);
}
