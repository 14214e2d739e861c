// libFuzzer target: BMessage::Unflatten on arbitrary bytes, from a buffer and
// from a stream. Whatever it accepts must flatten back to the same bytes and
// survive every accessor.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DataIO.h"
#include "Entry.h"
#include "Message.h"
#include "Messenger.h"
#include "String.h"

namespace {

void Touch(const BMessage& message, int depth)
{
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 index = 0; index < count; index++) {
			const void* data;
			ssize_t size;
			if (message.FindData(name, type, index, &data, &size) != B_OK)
				std::abort();
			BString string;
			message.FindString(name, index, &string);
			entry_ref ref;
			message.FindRef(name, index, &ref);
			BMessenger messenger;
			message.FindMessenger(name, index, &messenger);
			bool flag;
			message.FindBool(name, index, &flag);
			BRect rect;
			message.FindRect(name, index, &rect);
			BMessage nested;
			if (depth < 4 && message.FindMessage(name, index, &nested) == B_OK)
				Touch(nested, depth + 1);
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	status_t status = message.Unflatten(reinterpret_cast<const char*>(data), size);

	BMemoryIO stream(data, size);
	BMessage fromStream;
	status_t streamStatus = fromStream.Unflatten(&stream);
	if ((status == B_OK) != (streamStatus == B_OK))
		std::abort();
	if (status != B_OK) {
		if (!message.IsEmpty() || message.what != 0)
			std::abort();
		return 0;
	}

	Touch(message, 0);
	// What was read flattens back to exactly the bytes it was read from.
	ssize_t flattenedSize = message.FlattenedSize();
	if (flattenedSize <= 0 || static_cast<size_t>(flattenedSize) > size)
		std::abort();
	std::vector<char> flattened(flattenedSize);
	if (message.Flatten(flattened.data(), flattenedSize) != B_OK ||
	    std::memcmp(flattened.data(), data, flattenedSize) != 0)
		std::abort();
	BMessage copy(message);
	if (copy.FlattenedSize() != flattenedSize)
		std::abort();

	// Editing what was read keeps it readable: replace each field's first
	// value with its last, drop the first value of every other field.
	const char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		const void* last;
		ssize_t lastSize;
		message.FindData(name, type, count - 1, &last, &lastSize);
		std::vector<char> value(static_cast<const char*>(last),
		                        static_cast<const char*>(last) + lastSize);
		if (i % 2 == 0) {
			if (copy.ReplaceData(name, type, 0, value.data(), lastSize) != B_OK)
				std::abort();
		} else if (copy.RemoveData(name, 0) != B_OK) {
			std::abort();
		}
	}
	std::vector<char> edited(copy.FlattenedSize());
	BMessage reread;
	if (copy.Flatten(edited.data(), edited.size()) != B_OK ||
	    reread.Unflatten(edited.data(), edited.size()) != B_OK ||
	    reread.FlattenedSize() != copy.FlattenedSize())
		std::abort();
	return 0;
}
