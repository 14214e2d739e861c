// BMessage::PrintToStream: a readable dump of a message for debugging.
#include "Message.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "Delivery.h"
#include "EntryRef.h"

using Messaging::Delivery;
using Messaging::Field;

namespace {

std::string CodeText(uint32 code)
{
	char text[16];
	bool printable = true;
	for (int i = 0; i < 4; i++) {
		char c = static_cast<char>(code >> (24 - 8 * i));
		printable = printable && c >= 0x20 && c < 0x7f;
	}
	if (printable) {
		std::snprintf(text, sizeof(text), "'%c%c%c%c'", static_cast<char>(code >> 24),
		              static_cast<char>(code >> 16), static_cast<char>(code >> 8),
		              static_cast<char>(code));
	} else {
		std::snprintf(text, sizeof(text), "0x%08" PRIx32, code);
	}
	return text;
}

template <typename T> T Load(const uint8* bytes)
{
	T value;
	std::memcpy(&value, bytes, sizeof(T));
	return value;
}

void PrintMessage(const BMessage& message, int indent);

void PrintValue(const BMessage& message, const Field& field, int32 index, int indent)
{
	const void* data;
	ssize_t size;
	message.FindData(field.name.c_str(), field.type, index, &data, &size);
	const uint8* bytes = static_cast<const uint8*>(data);
	auto fits = [&](size_t wanted) { return static_cast<size_t>(size) == wanted; };
	switch (field.type) {
	case B_BOOL_TYPE:
		if (fits(1))
			return (void)std::printf("bool(%s)\n", bytes[0] != 0 ? "true" : "false");
		break;
	case B_INT8_TYPE:
		if (fits(1))
			return (void)std::printf("int8(%d)\n", Load<int8>(bytes));
		break;
	case B_UINT8_TYPE:
		if (fits(1))
			return (void)std::printf("uint8(%u)\n", Load<uint8>(bytes));
		break;
	case B_INT16_TYPE:
		if (fits(2))
			return (void)std::printf("int16(%d)\n", Load<int16>(bytes));
		break;
	case B_UINT16_TYPE:
		if (fits(2))
			return (void)std::printf("uint16(%u)\n", Load<uint16>(bytes));
		break;
	case B_INT32_TYPE:
		if (fits(4))
			return (void)std::printf("int32(%" PRId32 ")\n", Load<int32>(bytes));
		break;
	case B_UINT32_TYPE:
		if (fits(4))
			return (void)std::printf("uint32(%" PRIu32 ")\n", Load<uint32>(bytes));
		break;
	case B_INT64_TYPE:
		if (fits(8))
			return (void)std::printf("int64(%" PRId64 ")\n", Load<int64>(bytes));
		break;
	case B_UINT64_TYPE:
		if (fits(8))
			return (void)std::printf("uint64(%" PRIu64 ")\n", Load<uint64>(bytes));
		break;
	case B_FLOAT_TYPE:
		if (fits(4))
			return (void)std::printf("float(%g)\n", Load<float>(bytes));
		break;
	case B_DOUBLE_TYPE:
		if (fits(8))
			return (void)std::printf("double(%g)\n", Load<double>(bytes));
		break;
	case B_POINT_TYPE:
		if (fits(sizeof(BPoint))) {
			BPoint point = Load<BPoint>(bytes);
			return (void)std::printf("BPoint(x:%.2f, y:%.2f)\n", point.x, point.y);
		}
		break;
	case B_RECT_TYPE:
		if (fits(sizeof(BRect))) {
			BRect rect = Load<BRect>(bytes);
			return (void)std::printf("BRect(l:%.2f, t:%.2f, r:%.2f, b:%.2f)\n", rect.left, rect.top,
			                         rect.right, rect.bottom);
		}
		break;
	case B_STRING_TYPE: {
		const char* string;
		if (message.FindString(field.name.c_str(), index, &string) == B_OK)
			return (void)std::printf("string(\"%s\", %zd bytes)\n", string, size);
		break;
	}
	case B_REF_TYPE: {
		entry_ref ref;
		if (message.FindRef(field.name.c_str(), index, &ref) == B_OK) {
			return (void)std::printf(
			        "entry_ref(device:%" PRId64 ", directory:%" PRIu64 ", name:\"%s\")\n",
			        static_cast<int64>(ref.device), static_cast<uint64>(ref.directory),
			        ref.name != nullptr ? ref.name : "");
		}
		break;
	}
	case B_MESSAGE_TYPE: {
		BMessage nested;
		if (message.FindMessage(field.name.c_str(), index, &nested) == B_OK) {
			PrintMessage(nested, indent + 1);
			return;
		}
		break;
	}
	default:
		break;
	}
	std::printf("%zd bytes:", size);
	for (ssize_t i = 0; i < size && i < 16; i++)
		std::printf(" %02x", bytes[i]);
	std::printf(size > 16 ? " ...\n" : "\n");
}

void PrintMessage(const BMessage& message, int indent)
{
	std::printf("BMessage(%s) {\n", CodeText(message.what).c_str());
	for (const Field& field : Delivery::Data(const_cast<BMessage&>(message)).fields) {
		for (int32 i = 0; i < field.Count(); i++) {
			std::printf("%*s%s[%" PRId32 "] = %s ", (indent + 1) * 4, "", field.name.c_str(), i,
			            CodeText(field.type).c_str());
			PrintValue(message, field, i, indent);
		}
	}
	std::printf("%*s}\n", indent * 4, "");
}

} // namespace

void BMessage::PrintToStream() const
{
	PrintMessage(*this, 0);
}
