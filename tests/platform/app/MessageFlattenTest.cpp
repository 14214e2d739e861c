// BMessage's flattened form: round trips of every type through buffers and
// streams, and a table of corrupt inputs that must fail with an empty message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DataIO.h"
#include "Entry.h"
#include "Message.h"
#include "Messenger.h"

namespace {

using Bytes = std::vector<uint8>;

Bytes Flatten(const BMessage& message)
{
	// The buffer is exactly FlattenedSize() bytes, so a wrong size estimate shows up in Flatten's
	// status. EXPECT_EQ is used because gtest's ASSERT macros cannot return from a function that
	// yields a value.
	Bytes bytes(message.FlattenedSize());
	EXPECT_EQ(message.Flatten(reinterpret_cast<char*>(bytes.data()), bytes.size()), B_OK);
	return bytes;
}

status_t Unflatten(BMessage* message, const Bytes& bytes)
{
	return message->Unflatten(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Builds the message shared by the round trip, stream and truncation tests. It mixes extreme
// integers, fields with several values, fixed and variable sizes, and messages two levels deep.
BMessage EveryType()
{
	BMessage message('ever');
	entry_ref ref(7, 1234567890123LL, "picture.jpeg");
	entry_ref unnamed(1, 2, nullptr);
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddInt8("int8", -1);
	message.AddUInt8("uint8", 255);
	message.AddInt16("int16", -32768);
	message.AddUInt16("uint16", 65535);
	message.AddInt32("int32", INT32_MIN);
	message.AddInt32("int32", INT32_MAX);
	message.AddUInt32("uint32", UINT32_MAX);
	message.AddInt64("int64", INT64_MIN);
	message.AddUInt64("uint64", UINT64_MAX);
	message.AddFloat("float", -0.5f);
	message.AddDouble("double", 1.0 / 3);
	message.AddString("string", "hello");
	// An empty string still flattens to one byte, its zero. A string value of size zero is among
	// the corrupt inputs below.
	message.AddString("string", "");
	message.AddString("string", "\xc3\xa9t\xc3\xa9");
	message.AddPoint("point", BPoint(-1, 1e6));
	message.AddRect("rect", BRect(0.5f, 1, 1023, 767));
	message.AddRef("refs", &ref);
	message.AddRef("refs", &unnamed);
	message.AddPointer("pointer", &message);
	message.AddMessenger("messenger", BMessenger());
	// The length is explicit because the data holds a zero after "PNG". The 9 bytes are 0x89,
	// three letters, the zero and "data".
	message.AddData("mime", B_MIME_TYPE, "\x89PNG\0data", 9, false);
	message.AddData("blob", 'blob', "12345678", 8, true);
	BMessage inner('innr');
	inner.AddString("leaf", "deep");
	BMessage middle('midl');
	// Adding the same message twice gives the field two values, so a reader must step over the
	// first nested message to reach the second.
	middle.AddMessage("inner", &inner);
	middle.AddMessage("inner", &inner);
	message.AddMessage("nested", &middle);
	return message;
}

// Compares the flattened bytes first, which also covers field order and nested content, then walks
// the fields so that a failure names the one that differs. The ASSERT inside leaves this helper,
// not the calling test.
void ExpectSame(const BMessage& expected, const BMessage& actual)
{
	EXPECT_EQ(actual.what, expected.what);
	EXPECT_EQ(Flatten(actual), Flatten(expected));
	const char* name;
	type_code type;
	int32 count;
	// The index counts up until GetInfo fails past the last field of the expected message.
	for (int32 i = 0; expected.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		type_code actualType = 0;
		int32 actualCount = 0;
		ASSERT_EQ(actual.GetInfo(name, &actualType, &actualCount), B_OK) << name;
		EXPECT_EQ(actualType, type) << name;
		EXPECT_EQ(actualCount, count) << name;
	}
}

TEST(MessageFlattenTest, EveryTypeSurvivesABufferRoundTrip)
{
	BMessage original = EveryType();
	BMessage copy;
	ASSERT_EQ(Unflatten(&copy, Flatten(original)), B_OK);
	ExpectSame(original, copy);

	// Spot checks of values, not only of bytes.
	int32 value = 0;
	EXPECT_EQ(copy.FindInt32("int32", 1, &value), B_OK);
	EXPECT_EQ(value, INT32_MAX);
	entry_ref ref;
	ASSERT_EQ(copy.FindRef("refs", &ref), B_OK);
	EXPECT_EQ(ref, entry_ref(7, 1234567890123LL, "picture.jpeg"));
	// The same ref is filled again on purpose: the null name must replace "picture.jpeg" from the
	// find before it.
	ASSERT_EQ(copy.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref.name, nullptr);
	void* pointer = nullptr;
	EXPECT_EQ(copy.FindPointer("pointer", &pointer), B_OK);
	EXPECT_EQ(pointer, &original);
	BMessage middle;
	ASSERT_EQ(copy.FindMessage("nested", &middle), B_OK);
	BMessage inner;
	// Index 1 picks the second of the two equal nested messages.
	ASSERT_EQ(middle.FindMessage("inner", 1, &inner), B_OK);
	const char* leaf = nullptr;
	EXPECT_EQ(inner.FindString("leaf", &leaf), B_OK);
	EXPECT_STREQ(leaf, "deep");
}

TEST(MessageFlattenTest, StreamsCarryMessagesOneAfterAnother)
{
	BMessage first = EveryType();
	BMessage second('2nd ');
	second.AddFloat("value", 3);
	BMallocIO stream;
	ssize_t size = 0;
	ASSERT_EQ(first.Flatten(&stream, &size), B_OK);
	EXPECT_EQ(size, first.FlattenedSize());
	ASSERT_EQ(second.Flatten(&stream), B_OK);

	// Writing left the position at the end of the stream, so reading needs it back at the start.
	stream.Seek(0, SEEK_SET);
	BMessage readFirst;
	BMessage readSecond;
	ASSERT_EQ(readFirst.Unflatten(&stream), B_OK);
	// This works only if the first Unflatten consumed its own bytes and no more, for nothing moves
	// the position between the two reads.
	ASSERT_EQ(readSecond.Unflatten(&stream), B_OK);
	ExpectSame(first, readFirst);
	ExpectSame(second, readSecond);
	BMessage none;
	// Both messages are used up, so a third read meets the end of the stream and must report an
	// error.
	EXPECT_NE(none.Unflatten(&stream), B_OK);
}

TEST(MessageFlattenTest, FlattenNeedsRoomAndARealBuffer)
{
	BMessage message = EveryType();
	// One byte short is the closest size that must still be refused.
	std::vector<char> small(message.FlattenedSize() - 1);
	EXPECT_EQ(message.Flatten(small.data(), small.size()), B_NO_MEMORY);
	// The cast picks the buffer overload over the stream one. A hundred bytes would not hold this
	// message either, so B_BAD_VALUE shows that the null pointer is reported ahead of the lack of
	// room.
	EXPECT_EQ(message.Flatten(static_cast<char*>(nullptr), 100), B_BAD_VALUE);
}

// Hand-made flattened bytes, for inputs Flatten would never write.
void Put32(Bytes& bytes, uint32 value)
{
	// Lowest byte first, whatever the host's byte order: 26 becomes 1a 00 00 00.
	for (int i = 0; i < 4; i++)
		bytes.push_back(static_cast<uint8>(value >> (8 * i)));
}

// Writes the 20 bytes in front of the fields: magic at 0, version at 4, flags at 5, two reserved
// bytes at 6, then what at 8, field count at 12 and body size at 16. The counts are taken as
// given, so a caller can make them lie.
Bytes Header(uint32 what, uint32 fieldCount, uint32 bodySize)
{
	Bytes bytes = {'V', 'M', 'S', 'G', 1, 0, 0, 0};
	Put32(bytes, what);
	Put32(bytes, fieldCount);
	Put32(bytes, bodySize);
	return bytes;
}

// Writes one field: type at 0, flags at 4, a zero byte at 5, name size at 6, value count at 8,
// data size at 12, the name with its zero from 16, and then the data. Flag 1 marks fixed-size
// values and 0 variable ones. The count and data size are not checked against the data, which lets
// the table below contradict them.
Bytes FieldBytes(type_code type, uint8 flags, const std::string& name, uint32 count,
                 const Bytes& data, uint32 dataSize)
{
	Bytes bytes;
	Put32(bytes, type);
	bytes.push_back(flags);
	bytes.push_back(0);
	// The name size includes the closing zero, so "n" is stored as 2.
	uint16 nameSize = static_cast<uint16>(name.size() + 1);
	bytes.push_back(static_cast<uint8>(nameSize));
	bytes.push_back(static_cast<uint8>(nameSize >> 8));
	Put32(bytes, count);
	Put32(bytes, dataSize);
	bytes.insert(bytes.end(), name.begin(), name.end());
	bytes.push_back(0);
	bytes.insert(bytes.end(), data.begin(), data.end());
	return bytes;
}

// Joins finished fields behind a header whose field count and body size are true. A test that
// needs a false header patches the result or calls Header itself.
Bytes Message(const std::vector<Bytes>& fields, uint32 what = 'hand')
{
	Bytes body;
	for (const Bytes& field : fields)
		body.insert(body.end(), field.begin(), field.end());
	Bytes bytes =
	        Header(what, static_cast<uint32>(fields.size()), static_cast<uint32>(body.size()));
	bytes.insert(bytes.end(), body.begin(), body.end());
	return bytes;
}

// Encodes variable-size data, each value behind its own 32-bit size. {"a", "b"} gives 10 bytes: 1
// 0 0 0 'a' 1 0 0 0 'b'. A string's closing zero is not added here and must be part of the value.
Bytes Variable(const std::vector<std::string>& values)
{
	Bytes data;
	for (const std::string& value : values) {
		Put32(data, static_cast<uint32>(value.size()));
		data.insert(data.end(), value.begin(), value.end());
	}
	return data;
}

Bytes Int32s(uint32 count)
{
	// Filling with the byte 7 makes each value 0x07070707, which reads the same in either byte
	// order.
	Bytes data(4 * count, 7);
	return FieldBytes(B_INT32_TYPE, 1, "n", count, data, static_cast<uint32>(data.size()));
}

// A message nested depth times inside messages.
Bytes Nested(int depth)
{
	// The innermost message has no fields and is 20 bytes long. Each level adds 42: a header of
	// 20, a field header of 16, the name's 2 and a size of 4. Nested(1) is thus 62 bytes.
	Bytes bytes = Message({});
	for (int i = 0; i < depth; i++) {
		Bytes value;
		Put32(value, static_cast<uint32>(bytes.size()));
		value.insert(value.end(), bytes.begin(), bytes.end());
		bytes = Message({FieldBytes(B_MESSAGE_TYPE, 0, "m", 1, value, value.size())});
	}
	return bytes;
}

// Feeds the bytes to both readers, buffer and stream. Each target starts with a code and a field,
// so the checks prove that a failed read clears old content and does not merely leave a new
// message empty.
void ExpectRefused(const Bytes& bytes, const std::string& what)
{
	SCOPED_TRACE(what);
	BMessage message('full');
	message.AddString("stale", "must go");
	EXPECT_NE(Unflatten(&message, bytes), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.what, 0u);

	BMemoryIO stream(bytes.data(), bytes.size());
	BMessage fromStream('full');
	fromStream.AddInt32("stale", 1);
	EXPECT_NE(fromStream.Unflatten(&stream), B_OK);
	EXPECT_TRUE(fromStream.IsEmpty());
	EXPECT_EQ(fromStream.what, 0u);
}

TEST(MessageFlattenTest, HandMadeBytesAreReadLikeFlattenedOnes)
{
	// The hand-made encoder above must agree with Flatten, or the table below
	// would test nothing.
	BMessage message('hand');
	message.AddString("s", "ab");
	message.AddInt32("n", 0x07070707);
	// The string is built with length 3 to keep its zero, and its data size is 7: 4 for the size
	// and 3 for the text. The fields must stand in the order of the Add calls, as the comparison
	// is byte by byte.
	Bytes handMade =
	        Message({FieldBytes(B_STRING_TYPE, 0, "s", 1, Variable({{"ab\0", 3}}), 7), Int32s(1)});
	EXPECT_EQ(handMade, Flatten(message));
	BMessage read;
	// Nesting of 32 is the deepest that is accepted; the table below refuses 33.
	EXPECT_EQ(Unflatten(&read, Nested(32)), B_OK);
}

TEST(MessageFlattenTest, EveryTruncationFails)
{
	Bytes bytes = Flatten(EveryType());
	// Runs from no bytes at all to one byte short of the full message, so cuts fall inside
	// headers, names, sizes and nested messages alike.
	for (size_t length = 0; length < bytes.size(); length++)
		ExpectRefused(Bytes(bytes.begin(), bytes.begin() + length), std::to_string(length));
}

TEST(MessageFlattenTest, CorruptInputsFailWithAnEmptyMessage)
{
	// The base for the patched rows is 46 bytes: a header of 20, a field header of 16, the name's
	// 2 and two int32 values. Its body size is therefore 26, and its only field starts at offset
	// 20.
	Bytes good = Message({Int32s(2)});
	// Works on a copy, so the rows do not affect each other.
	auto patched = [&](size_t offset, uint8 value) {
		Bytes bytes = good;
		bytes[offset] = value;
		return bytes;
	};
	Bytes hugeFieldCount = Header('hand', 0xffffffff, 0);
	// Added to the header's 20 bytes, this size would wrap to 4 in 32-bit arithmetic and seem to
	// fit in the 64 bytes given.
	Bytes hugeBody = Header('hand', 1, 0xfffffff0);
	hugeBody.resize(64, 0);
	// 18 bytes are a field header plus a one-letter name and its zero, so the claimed body size
	// agrees with the claimed count of 70000.
	Bytes tooManyFields = Header('hand', 70000, 70000 * 18);

	struct Case
	{
		const char* what;
		Bytes bytes;
	} cases[] = {
		{"empty input", {}},
		{"bad magic", patched(0, 'X')},
		{"unknown version", patched(4, 2)},
		{"unknown flags", patched(5, 1)},
		{"reserved header bytes", patched(6, 1)},
		{"huge field count", hugeFieldCount},
		{"more fields than the limit", tooManyFields},
		{"huge body size", hugeBody},
		{"body longer than the input", patched(16, 200)},
		{"body shorter than its fields", [&] {
			 Bytes bytes = good;
			 // The body size drops from 26 to 25 while the field still needs 26.
			 bytes[16] -= 1;
			 return bytes;
		 }()},
		{"field count beyond the fields", patched(12, 2)},
		{"fewer fields than the body holds", [&] {
			 Bytes bytes = Message({Int32s(1), FieldBytes(B_INT8_TYPE, 1, "b", 1, {1}, 1)});
			 // The body still holds both fields, 22 and 19 bytes, so reading one leaves 19 over.
			 bytes[12] = 1;
			 return bytes;
		 }()},
		{"zero value count", Message({FieldBytes(B_INT32_TYPE, 1, "n", 0, {}, 0)})},
		{"huge value count", Message({FieldBytes(B_INT32_TYPE, 1, "n", 0xffffffff, {1, 2, 3, 4}, 4)})},
		{"fixed values of size zero", Message({FieldBytes('blob', 1, "n", 4, {}, 0)})},
		{"fixed data not a multiple", Message({FieldBytes(B_INT32_TYPE, 1, "n", 2, {1, 2, 3}, 3)})},
		{"huge data size", Message({FieldBytes(B_INT32_TYPE, 1, "n", 1, {1, 2, 3, 4}, 0xfffffff0)})},
		{"huge variable value size", [&] {
			 Bytes data;
			 // The field's own data size of 5 is true; it is the size inside the data that reaches
			 // far beyond it.
			 Put32(data, 0xfffffff0);
			 data.push_back('x');
			 return Message({FieldBytes('blob', 0, "v", 1, data, data.size())});
		 }()},
		{"variable count beyond the data", Message({FieldBytes('blob', 0, "v", 1000, Variable({"a"}), 5)})},
		{"variable data left over", [&] {
			 Bytes data = Variable({"a", "b"});
			 return Message({FieldBytes('blob', 0, "v", 1, data, data.size())});
		 }()},
		{"string without zero", Message({FieldBytes(B_STRING_TYPE, 0, "s", 1, Variable({"abc"}), 7)})},
		{"string with an inner zero",
				Message({FieldBytes(B_STRING_TYPE, 0, "s", 1, Variable({{"a\0b\0", 4}}), 8)})},
		{"empty string value", Message({FieldBytes(B_STRING_TYPE, 0, "s", 1, Variable({""}), 4)})},
		{"name without zero", [&] {
			 Bytes bytes = Message({Int32s(1)});
			 bytes[20 + 16 + 1] = 'x'; // the name "n" is followed by its zero
			 return bytes;
		 }()},
		{"empty name size", patched(20 + 6, 0)},
		{"name longer than the limit",
				Message({FieldBytes(B_INT8_TYPE, 1, std::string(256, 'n'), 1, {1}, 1)})},
		{"name size beyond the input", patched(20 + 7, 0xff)},
		{"duplicate names", Message({Int32s(1), Int32s(1)})},
		{"any-type field", Message({FieldBytes(B_ANY_TYPE, 1, "a", 1, {1}, 1)})},
		{"unknown field flags", patched(20 + 4, 3)},
		{"ref with an unterminated name",
				Message({FieldBytes(B_REF_TYPE, 0, "r", 1, Variable({std::string(16, '\0') + "ab"}),
						22)})},
		{"ref shorter than its header",
				Message({FieldBytes(B_REF_TYPE, 0, "r", 1, Variable({"short"}), 9)})},
		{"nested message that is not one",
				Message({FieldBytes(B_MESSAGE_TYPE, 0, "m", 1, Variable({"VMSG junk"}), 13)})},
		{"nested message with bytes after it", [&] {
			 Bytes inner = Message({});
			 // The extra byte is counted in the value's size, 21 instead of 20, so the outer
			 // message is consistent and just the nested one has something left over.
			 inner.push_back(0);
			 Bytes data;
			 Put32(data, inner.size());
			 data.insert(data.end(), inner.begin(), inner.end());
			 return Message({FieldBytes(B_MESSAGE_TYPE, 0, "m", 1, data, data.size())});
		 }()},
		{"nesting beyond the limit", Nested(33)},
		{"very deep nesting", Nested(200)},
	};
	for (const Case& c : cases)
		ExpectRefused(c.bytes, c.what);
}

TEST(MessageFlattenTest, AddingRefusesNestingTheReaderWouldRefuse)
{
	BMessage message;
	ASSERT_EQ(Unflatten(&message, Nested(32)), B_OK);
	BMessage outer;
	// Putting a message with 32 levels into another would make 33, which Unflatten refuses, so
	// AddMessage must refuse it first. With 31 levels the result is exactly 32 and reads back.
	EXPECT_EQ(outer.AddMessage("m", &message), B_BAD_VALUE);
	BMessage shallower;
	ASSERT_EQ(Unflatten(&shallower, Nested(31)), B_OK);
	EXPECT_EQ(outer.AddMessage("m", &shallower), B_OK);
	BMessage read;
	EXPECT_EQ(Unflatten(&read, Flatten(outer)), B_OK);
}

// A stream that claims a large message but holds little must fail at its
// end, having reserved memory only for what it delivered.
TEST(MessageFlattenTest, ALyingStreamFailsAtItsEnd)
{
	// The header claims 943718400 bytes of body, but 4076 follow it.
	Bytes bytes = Header('liar', 1, 900 * 1024 * 1024);
	bytes.resize(4096, 0);
	BMemoryIO stream(bytes.data(), bytes.size());
	BMessage message;
	EXPECT_EQ(message.Unflatten(&stream), B_BAD_DATA);
	EXPECT_TRUE(message.IsEmpty());
}

// Inputs the fuzzer once found interesting stay here as tests forever.
TEST(MessageFlattenTest, KeptFuzzerFindsAreHandled)
{
	std::filesystem::path folder =
	        std::filesystem::path(VISTEL_SOURCE_DIR) / "tests/inputs/crashers/message";
	// Must stop the test here, since directory_iterator throws on a folder that does not exist.
	ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
	int32 replayed = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		replayed++;
		std::ifstream file(entry.path(), std::ios::binary);
		// The extra parentheses around the first iterator keep the line from being parsed as a
		// function declaration.
		Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		BMessage message;
		// Either outcome is accepted for a kept input. If it reads, flattening it again must give
		// readable bytes; if it fails, the message must be empty.
		if (Unflatten(&message, bytes) == B_OK) {
			BMessage again;
			EXPECT_EQ(Unflatten(&again, Flatten(message)), B_OK) << entry.path();
		} else {
			EXPECT_TRUE(message.IsEmpty()) << entry.path();
		}
	}
	// Without this check an empty folder would pass with nothing tested.
	EXPECT_GT(replayed, 0) << folder << " holds no kept inputs";
}

} // namespace
