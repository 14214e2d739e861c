// BMessage's field store: typed values, field information, replacing and
// removing, errors, and deep copies.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Entry.h"
#include "Message.h"
#include "Messenger.h"
#include "String.h"

namespace {

TEST(MessageTest, KeepsEveryTypedValueAndItsType)
{
	BMessage message('test');
	entry_ref ref(3, 44, "photo.png");
	int local = 0;
	ASSERT_EQ(message.AddBool("bool", true), B_OK);
	ASSERT_EQ(message.AddInt8("int8", -8), B_OK);
	// The unsigned values lie above the signed maximum of their width, so a detour through the
	// signed type would show: 208 would come back as -48 from an int8, and 61000 as -4536 from an
	// int16.
	ASSERT_EQ(message.AddUInt8("uint8", 208), B_OK);
	ASSERT_EQ(message.AddInt16("int16", -1600), B_OK);
	ASSERT_EQ(message.AddUInt16("uint16", 61000), B_OK);
	ASSERT_EQ(message.AddInt32("int32", -320000), B_OK);
	ASSERT_EQ(message.AddUInt32("uint32", 4000000000u), B_OK);
	// Needs more than 32 bits, so a value cut to an int32 would not compare equal.
	ASSERT_EQ(message.AddInt64("int64", -(int64(1) << 40)), B_OK);
	ASSERT_EQ(message.AddUInt64("uint64", uint64(1) << 63), B_OK);
	// 0.25 is exact in binary, which allows a plain comparison after the round trip. The double
	// below lies outside the range of float, so storing it as one would lose it.
	ASSERT_EQ(message.AddFloat("float", 0.25f), B_OK);
	ASSERT_EQ(message.AddDouble("double", -1e300), B_OK);
	ASSERT_EQ(message.AddString("string", "text"), B_OK);
	ASSERT_EQ(message.AddPoint("point", BPoint(1.5f, -2)), B_OK);
	ASSERT_EQ(message.AddRect("rect", BRect(1, 2, 30, 40)), B_OK);
	ASSERT_EQ(message.AddRef("ref", &ref), B_OK);
	ASSERT_EQ(message.AddPointer("pointer", &local), B_OK);

	// The results start with values other than the expected ones, so a Find that reports B_OK
	// without writing anything is caught as well.
	bool flag = false;
	int8 i8 = 0;
	uint8 u8 = 0;
	int16 i16 = 0;
	uint16 u16 = 0;
	int32 i32 = 0;
	uint32 u32 = 0;
	int64 i64 = 0;
	uint64 u64 = 0;
	float f = 0;
	double d = 0;
	const char* string = nullptr;
	BPoint point;
	BRect rect;
	entry_ref foundRef;
	void* pointer = nullptr;
	EXPECT_EQ(message.FindBool("bool", &flag), B_OK);
	EXPECT_TRUE(flag);
	EXPECT_EQ(message.FindInt8("int8", &i8), B_OK);
	EXPECT_EQ(i8, -8);
	EXPECT_EQ(message.FindUInt8("uint8", &u8), B_OK);
	EXPECT_EQ(u8, 208);
	EXPECT_EQ(message.FindInt16("int16", &i16), B_OK);
	EXPECT_EQ(i16, -1600);
	EXPECT_EQ(message.FindUInt16("uint16", &u16), B_OK);
	EXPECT_EQ(u16, 61000);
	EXPECT_EQ(message.FindInt32("int32", &i32), B_OK);
	EXPECT_EQ(i32, -320000);
	EXPECT_EQ(message.FindUInt32("uint32", &u32), B_OK);
	EXPECT_EQ(u32, 4000000000u);
	EXPECT_EQ(message.FindInt64("int64", &i64), B_OK);
	EXPECT_EQ(i64, -(int64(1) << 40));
	EXPECT_EQ(message.FindUInt64("uint64", &u64), B_OK);
	EXPECT_EQ(u64, uint64(1) << 63);
	EXPECT_EQ(message.FindFloat("float", &f), B_OK);
	EXPECT_EQ(f, 0.25f);
	EXPECT_EQ(message.FindDouble("double", &d), B_OK);
	EXPECT_EQ(d, -1e300);
	EXPECT_EQ(message.FindString("string", &string), B_OK);
	EXPECT_STREQ(string, "text");
	EXPECT_EQ(message.FindPoint("point", &point), B_OK);
	EXPECT_EQ(point, BPoint(1.5f, -2));
	EXPECT_EQ(message.FindRect("rect", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 30, 40));
	EXPECT_EQ(message.FindRef("ref", &foundRef), B_OK);
	EXPECT_EQ(foundRef, ref);
	EXPECT_EQ(message.FindPointer("pointer", &pointer), B_OK);
	EXPECT_EQ(pointer, &local);

	// Each accessor asks for its own type only.
	EXPECT_EQ(message.FindInt32("int16", &i32), B_BAD_TYPE);
	EXPECT_EQ(message.FindString("int32", &string), B_BAD_TYPE);
	EXPECT_FALSE(message.HasInt32("int16"));
	EXPECT_TRUE(message.HasInt16("int16"));
	// Sixteen names were added, one per type. The failed finds must not have created another.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 16);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 1);
}

TEST(MessageTest, KeepsFieldsInOrderWithSeveralValuesEach)
{
	// The adds alternate between two names to show that a field keeps the place of its first value
	// and that later values join it. The result is "name" with 2 values, then "count" with 3.
	BMessage message;
	message.AddString("name", "first");
	message.AddInt32("count", 1);
	message.AddString("name", "second");
	message.AddInt32("count", 2);
	message.AddInt32("count", 3);

	const char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "name");
	EXPECT_EQ(type, B_STRING_TYPE);
	EXPECT_EQ(count, 2);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "count");
	EXPECT_EQ(count, 3);
	// With B_ANY_TYPE an index past the last field is B_BAD_INDEX, whereas asking below for a type
	// that no field has gives B_BAD_TYPE.
	EXPECT_EQ(message.GetInfo(B_ANY_TYPE, 2, &name, &type, &count), B_BAD_INDEX);
	// The index counts just the fields of the requested type: "count" is field 1 overall but
	// number 0 among the int32 fields.
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "count");
	EXPECT_EQ(message.GetInfo(B_FLOAT_TYPE, 0, &name, &type), B_BAD_TYPE);

	// Starts as false and must become true for the numbers, then false again for the strings, so
	// both calls have to write it.
	bool fixedSize = false;
	EXPECT_EQ(message.GetInfo("count", &type, &count, &fixedSize), B_OK);
	EXPECT_TRUE(fixedSize);
	EXPECT_EQ(message.GetInfo("name", &type, &fixedSize), B_OK);
	EXPECT_FALSE(fixedSize);
	EXPECT_EQ(message.GetInfo("missing", &type, &count), B_NAME_NOT_FOUND);

	BString second;
	EXPECT_EQ(message.FindString("name", 1, &second), B_OK);
	EXPECT_EQ(second, "second");
	int32 value = 0;
	EXPECT_EQ(message.FindInt32("count", 2, &value), B_OK);
	EXPECT_EQ(value, 3);
	// Three values have the indexes 0 to 2, so 3 is the first one outside. A negative index gets
	// the same error.
	EXPECT_EQ(message.FindInt32("count", 3, &value), B_BAD_INDEX);
	EXPECT_EQ(message.FindInt32("count", -1, &value), B_BAD_INDEX);
}

TEST(MessageTest, RefusesAnotherTypeUnderAnExistingName)
{
	BMessage message;
	// The first value fixes the field's type. Later adds and replaces of another type are refused,
	// even where the number itself could be converted.
	ASSERT_EQ(message.AddInt32("value", 1), B_OK);
	EXPECT_EQ(message.AddFloat("value", 1.0f), B_BAD_TYPE);
	EXPECT_EQ(message.AddString("value", "1"), B_BAD_TYPE);
	EXPECT_EQ(message.ReplaceInt64("value", 1), B_BAD_TYPE);
	int32 count = 0;
	// The type is not wanted here, and null is passed for it. A count of 1 shows that the refused
	// calls added nothing.
	message.GetInfo("value", nullptr, &count);
	EXPECT_EQ(count, 1);
}

TEST(MessageTest, ChecksRawDataOnTheWayIn)
{
	BMessage message;
	char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	// The fixed-size argument is left at its default, and the next call shows what that means: the
	// first value sets the size to 4, so one of 8 bytes is refused.
	ASSERT_EQ(message.AddData("fixed", 'blob', bytes, 4), B_OK);
	EXPECT_EQ(message.AddData("fixed", 'blob', bytes, 8), B_BAD_VALUE) << "fixed size is fixed";
	// With false as the last argument, values of 2 and 8 bytes can share a field, and each find
	// reports the size of its own value.
	ASSERT_EQ(message.AddData("loose", 'blob', bytes, 2, false), B_OK);
	ASSERT_EQ(message.AddData("loose", 'blob', bytes, 8, false), B_OK);
	const void* data = nullptr;
	ssize_t size = 0;
	EXPECT_EQ(message.FindData("loose", 'blob', 1, &data, &size), B_OK);
	EXPECT_EQ(size, 8);
	EXPECT_EQ(std::memcmp(data, bytes, 8), 0);
	// B_ANY_TYPE accepts the field whatever its type is. As a type to store under, it is refused
	// further down.
	EXPECT_EQ(message.FindData("loose", B_ANY_TYPE, 0, &data, &size), B_OK);
	EXPECT_EQ(size, 2);

	// Typed content must be what the type says, or the message could not
	// be read back after flattening.
	EXPECT_EQ(message.AddData("string", B_STRING_TYPE, "abc", 3, false), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("message", B_MESSAGE_TYPE, bytes, 8, false), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("ref", B_REF_TYPE, bytes, 8, false), B_BAD_VALUE);
	EXPECT_EQ(message.AddData("any", B_ANY_TYPE, bytes, 8), B_BAD_VALUE);
	EXPECT_EQ(message.AddData(nullptr, 'blob', bytes, 8), B_BAD_VALUE);
	EXPECT_EQ(message.AddString("string", nullptr), B_BAD_VALUE);
	// One character over the limit is refused. Dropping the first character below gives a name of
	// exactly B_FIELD_NAME_LENGTH, which is allowed.
	std::string longName(B_FIELD_NAME_LENGTH + 1, 'n');
	EXPECT_EQ(message.AddInt32(longName.c_str(), 1), B_BAD_VALUE);
	EXPECT_EQ(message.AddInt32(longName.substr(1).c_str(), 1), B_OK);

	// Empty variable-size values have no storage of their own.
	ASSERT_EQ(message.AddData("empty", 'blob', nullptr, 0, false), B_OK);
	// Two empty values let the next calls replace one and remove the other, so each operation runs
	// with no bytes to move. One empty value remains for the round trip.
	ASSERT_EQ(message.AddData("empty", 'blob', nullptr, 0, false), B_OK);
	EXPECT_EQ(message.ReplaceData("empty", 'blob', 1, nullptr, 0), B_OK);
	EXPECT_EQ(message.RemoveData("empty", 0), B_OK);
	// The field must survive flattening with its value of size 0, not vanish because it has no
	// data.
	std::vector<char> flattened(message.FlattenedSize());
	ASSERT_EQ(message.Flatten(flattened.data(), flattened.size()), B_OK);
	BMessage read;
	ASSERT_EQ(read.Unflatten(flattened.data(), flattened.size()), B_OK);
	EXPECT_EQ(read.FindData("empty", 'blob', 0, &data, &size), B_OK);
	EXPECT_EQ(size, 0);

	// A value of the wrong size under a known type code is not misread.
	ASSERT_EQ(message.AddData("short", B_INT32_TYPE, bytes, 2), B_OK);
	int32 value = 0;
	EXPECT_EQ(message.FindInt32("short", &value), B_BAD_DATA);
}

TEST(MessageTest, ReplacesAndRemovesValues)
{
	BMessage message;
	message.AddString("s", "one");
	message.AddString("s", "two");
	message.AddString("s", "three");
	message.AddInt32("i", 1);

	// The new text is much longer than "two", so the value after it has to keep its content when
	// the storage grows. Index 3 below is one past the end: replacing does not append.
	EXPECT_EQ(message.ReplaceString("s", 1, "a much longer second value"), B_OK);
	EXPECT_EQ(message.ReplaceString("s", 3, "x"), B_BAD_INDEX);
	EXPECT_EQ(message.ReplaceString("missing", "x"), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.ReplaceInt32("i", 5), B_OK);
	const char* string = nullptr;
	message.FindString("s", 2, &string);
	EXPECT_STREQ(string, "three");
	message.FindString("s", 1, &string);
	EXPECT_STREQ(string, "a much longer second value");

	// Removing index 0 moves the others down: the long text goes from 1 to 0 and "three" from 2 to
	// 1.
	EXPECT_EQ(message.RemoveData("s", 0), B_OK);
	message.FindString("s", 0, &string);
	EXPECT_STREQ(string, "a much longer second value");
	message.FindString("s", 1, &string);
	EXPECT_STREQ(string, "three");
	EXPECT_EQ(message.RemoveData("s", 5), B_BAD_INDEX);
	// RemoveName drops the field with both values that are left, unlike RemoveData, which takes
	// one value at a time.
	EXPECT_EQ(message.RemoveName("s"), B_OK);
	EXPECT_FALSE(message.HasString("s"));
	EXPECT_EQ(message.RemoveName("s"), B_NAME_NOT_FOUND);
	// Removing the last value removes the field.
	EXPECT_EQ(message.RemoveData("i"), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	message.AddInt32("i", 1);
	EXPECT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	// An emptied message must flatten to the same size as a new one, with no trace of its former
	// fields.
	EXPECT_EQ(message.FlattenedSize(), BMessage().FlattenedSize());
}

TEST(MessageTest, CopiesDeeply)
{
	BMessage inner('innr');
	inner.AddString("leaf", "value");
	BMessage original('orig');
	original.AddMessage("inner", &inner);
	original.AddString("text", "before");

	BMessage copy(original);
	// Finding a nested message into the message that holds it.
	BMessage self(original);
	// The result overwrites the message that is being searched, so the nested content must be
	// taken out before the old fields are dropped.
	ASSERT_EQ(self.FindMessage("inner", &self), B_OK);
	EXPECT_EQ(self.what, uint32('innr'));
	EXPECT_TRUE(self.HasString("leaf"));
	BMessage assigned;
	assigned = original;
	// Both copies exist before the original changes. Had they shared storage with it, the loop
	// below would see "after" or miss the nested message.
	original.ReplaceString("text", "after");
	original.RemoveName("inner");

	// Runs the same checks on the copy constructor's result and on the assigned message.
	for (const BMessage* message : {&copy, &assigned}) {
		EXPECT_EQ(message->what, uint32('orig'));
		const char* text = nullptr;
		message->FindString("text", &text);
		EXPECT_STREQ(text, "before");
		BMessage found;
		ASSERT_EQ(message->FindMessage("inner", &found), B_OK);
		EXPECT_EQ(found.what, uint32('innr'));
		EXPECT_TRUE(found.HasString("leaf"));
	}
}

TEST(MessageTest, MessengersAndPointersComeBackInTheSameProcess)
{
	BMessage message;
	// Has no target, and must still come back equal to itself.
	BMessenger messenger;
	ASSERT_EQ(message.AddMessenger("target", messenger), B_OK);
	BMessenger found;
	EXPECT_EQ(message.FindMessenger("target", &found), B_OK);
	EXPECT_EQ(found, messenger);

	// A pointer value written by another process (another key) does not
	// resolve to an address here.
	uint8 foreign[16] = {};
	foreign[0] = 1;
	ASSERT_EQ(message.AddData("pointer", B_POINTER_TYPE, foreign, sizeof(foreign)), B_OK);
	// Starts as a valid address, so the null found after the failed call proves that FindPointer
	// cleared it.
	void* pointer = &found;
	EXPECT_EQ(message.FindPointer("pointer", &pointer), B_BAD_DATA);
	EXPECT_EQ(pointer, nullptr);
}

TEST(MessageTest, RenamesFields)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddInt32("b", 2);
	// The name "b" is taken, so nothing may change. The next rename succeeds just because "a" is
	// still there, and its value of 1 moves along to "c".
	EXPECT_EQ(message.Rename("a", "b"), B_NAME_IN_USE);
	EXPECT_EQ(message.Rename("a", "c"), B_OK);
	int32 value = 0;
	EXPECT_EQ(message.FindInt32("c", &value), B_OK);
	EXPECT_EQ(value, 1);
	EXPECT_FALSE(message.HasInt32("a"));
	EXPECT_EQ(message.Rename("zz", "y"), B_NAME_NOT_FOUND);
}

TEST(MessageTest, PrintsEveryKindOfField)
{
	BMessage inner('innr');
	inner.AddFloat("f", 1.5f);
	BMessage message('prnt');
	message.AddMessage("inner", &inner);
	message.AddString("s", "text");
	// The type 'blob' has no text form of its own, so its bytes are expected in hexadecimal.
	message.AddData("raw", 'blob', "\x01\x02", 2);
	// Standard output is caught from here until GetCapturedStdout, so the two calls must stay
	// paired around the printing.
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string printed = testing::internal::GetCapturedStdout();
	// The checks look for fragments, which leaves spacing and layout free to change. Finding
	// 'innr' shows that nested messages are printed with their fields.
	EXPECT_NE(printed.find("BMessage('prnt')"), std::string::npos);
	EXPECT_NE(printed.find("BMessage('innr')"), std::string::npos);
	EXPECT_NE(printed.find("float(1.5)"), std::string::npos);
	EXPECT_NE(printed.find("\"text\""), std::string::npos);
	EXPECT_NE(printed.find("01 02"), std::string::npos);
}

} // namespace
