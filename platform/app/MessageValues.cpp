// BMessage's accessors for the types with a defined content: strings,
// pointers, messengers, refs and nested messages.
#include "Message.h"

#include <cstring>
#include <vector>

#include "Delivery.h"
#include "EntryRef.h"
#include "MessageFormat.h"
#include "String.h"

using Messaging::Delivery;

namespace {

std::vector<uint8> EncodePointer(const void* pointer)
{
	std::vector<uint8> bytes(MessageFormat::kPointerSize);
	MessageFormat::WriteUInt64(bytes.data(), Messaging::ProcessKey());
	MessageFormat::WriteUInt64(bytes.data() + 8, reinterpret_cast<uintptr_t>(pointer));
	return bytes;
}

std::vector<uint8> EncodeMessenger(const BMessenger& messenger)
{
	Messaging::Address address = Delivery::AddressOf(messenger);
	std::vector<uint8> bytes(MessageFormat::kMessengerSize);
	MessageFormat::WriteUInt64(bytes.data(), Messaging::ProcessKey());
	MessageFormat::WriteUInt32(bytes.data() + 8, static_cast<uint32>(address.looper));
	MessageFormat::WriteUInt32(bytes.data() + 12, static_cast<uint32>(address.handler));
	return bytes;
}

std::vector<uint8> EncodeRef(const entry_ref& ref)
{
	size_t nameSize = ref.name != nullptr ? std::strlen(ref.name) + 1 : 0;
	std::vector<uint8> bytes(MessageFormat::kRefHeaderSize + nameSize);
	MessageFormat::WriteUInt64(bytes.data(), static_cast<uint64>(ref.device));
	MessageFormat::WriteUInt64(bytes.data() + 8, static_cast<uint64>(ref.directory));
	if (nameSize > 0)
		std::memcpy(bytes.data() + 16, ref.name, nameSize);
	return bytes;
}

// The contents were checked when added or unflattened; the checks here
// keep a raw value added under the type's code from being misread.
status_t DecodeRef(const uint8* bytes, size_t size, entry_ref* ref)
{
	if (size < MessageFormat::kRefHeaderSize)
		return B_BAD_DATA;
	const char* name = reinterpret_cast<const char*>(bytes + 16);
	if (size > MessageFormat::kRefHeaderSize && std::memchr(name, 0, size - 16) != bytes + size - 1)
		return B_BAD_DATA;
	ref->device = static_cast<dev_t>(MessageFormat::ReadUInt64(bytes));
	ref->directory = static_cast<ino_t>(MessageFormat::ReadUInt64(bytes + 8));
	return ref->set_name(size > MessageFormat::kRefHeaderSize ? name : nullptr);
}

} // namespace

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, std::strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddString(name, string.String());
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	*string = nullptr;
	const void* bytes;
	ssize_t size;
	status_t status = FindData(name, B_STRING_TYPE, index, &bytes, &size);
	if (status != B_OK)
		return status;
	if (size <= 0 || static_cast<const char*>(bytes)[size - 1] != '\0')
		return B_BAD_DATA;
	*string = static_cast<const char*>(bytes);
	return B_OK;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* found = nullptr;
	status_t status = FindString(name, index, &found);
	if (status == B_OK)
		string->SetTo(found);
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, std::strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	std::vector<uint8> bytes = EncodePointer(pointer);
	return AddData(name, B_POINTER_TYPE, bytes.data(), bytes.size(), true);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	if (pointer == nullptr)
		return B_BAD_VALUE;
	*pointer = nullptr;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_POINTER_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	const uint8* bytes = static_cast<const uint8*>(data);
	if (static_cast<size_t>(size) != MessageFormat::kPointerSize ||
	    MessageFormat::ReadUInt64(bytes) != Messaging::ProcessKey())
		return B_BAD_DATA;
	*pointer =
	        reinterpret_cast<void*>(static_cast<uintptr_t>(MessageFormat::ReadUInt64(bytes + 8)));
	return B_OK;
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	std::vector<uint8> bytes = EncodePointer(pointer);
	return ReplaceData(name, B_POINTER_TYPE, index, bytes.data(), bytes.size());
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	std::vector<uint8> bytes = EncodeMessenger(messenger);
	return AddData(name, B_MESSENGER_TYPE, bytes.data(), bytes.size(), true);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	if (messenger == nullptr)
		return B_BAD_VALUE;
	*messenger = BMessenger();
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSENGER_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	const uint8* bytes = static_cast<const uint8*>(data);
	if (static_cast<size_t>(size) != MessageFormat::kMessengerSize ||
	    MessageFormat::ReadUInt64(bytes) != Messaging::ProcessKey())
		return B_BAD_DATA;
	Messaging::Address address{static_cast<int32>(MessageFormat::ReadUInt32(bytes + 8)),
	                           static_cast<int32>(MessageFormat::ReadUInt32(bytes + 12))};
	*messenger = Delivery::MessengerFor(address);
	return B_OK;
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	std::vector<uint8> bytes = EncodeMessenger(messenger);
	return ReplaceData(name, B_MESSENGER_TYPE, index, bytes.data(), bytes.size());
}

bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return HasData(name, B_MESSENGER_TYPE, index);
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> bytes = EncodeRef(*ref);
	return AddData(name, B_REF_TYPE, bytes.data(), bytes.size(), false);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	return DecodeRef(static_cast<const uint8*>(data), size, ref);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> bytes = EncodeRef(*ref);
	return ReplaceData(name, B_REF_TYPE, index, bytes.data(), bytes.size());
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (Delivery::Depth(*message) + 1 > MessageFormat::kMaxNestingDepth)
		return B_BAD_VALUE;
	ssize_t size = message->FlattenedSize();
	std::vector<char> bytes(size);
	status_t status = message->Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, bytes.data(), size, false);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (message == this) {
		// Unflattening empties the target first, which would free the bytes.
		BMessage found;
		status = found.Unflatten(static_cast<const char*>(data), size);
		*message = found;
		message->what = found.what;
		return status;
	}
	return message->Unflatten(static_cast<const char*>(data), size);
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	ssize_t size = message->FlattenedSize();
	std::vector<char> bytes(size);
	status_t status = message->Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_MESSAGE_TYPE, index, bytes.data(), size);
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}
