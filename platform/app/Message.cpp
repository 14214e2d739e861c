// BMessage's field store: adding, finding, replacing and removing values,
// and the field information calls.
#include "Message.h"

#include <cstring>
#include <random>

#include "Delivery.h"
#include "EntryRef.h"
#include "MessageFormat.h"
#include "MessagePrivate.h"

using Messaging::Field;
using Messaging::MessageData;

namespace Messaging {

// Keeps a message's fields in insertion order, with a name-to-position index beside them and each
// field's values packed end to end in one byte buffer. The other add, find and replace calls end
// in AddData(), FindData() and ReplaceData(), which look up the field, check the request and then
// let Field handle the bytes. Edits must keep the index and the running flattenedSize, which
// leaves out the message header, in step with the fields. Lookups return pointers into this
// storage, so a later edit can invalidate them.
int32 Field::Count() const
{
	if (fixedSize)
		return itemSize == 0 ? 0 : static_cast<int32>(data.size() / itemSize);
	return static_cast<int32>(offsets.size());
}

// Callers check the index first; nothing here does. A variable-size value runs from its offset to
// the next one, or to the end of the data if it is the last: with offsets 0 and 3 and 8 bytes of
// data, value 1 is bytes 3 to 7.
void Field::Value(int32 index, const uint8** bytes, size_t* size) const
{
	if (fixedSize) {
		*bytes = data.data() + index * itemSize;
		*size = itemSize;
		return;
	}
	size_t start = offsets[index];
	size_t end = static_cast<size_t>(index) + 1 < offsets.size() ? offsets[index + 1] : data.size();
	*bytes = data.data() + start;
	*size = end - start;
}

void Field::Append(const void* bytes, size_t size)
{
	// The offset must be recorded before the bytes go in, while the data size is still the new
	// value's start.
	if (!fixedSize)
		offsets.push_back(data.size());
	const uint8* begin = static_cast<const uint8*>(bytes);
	data.insert(data.end(), begin, begin + size);
}

void Field::Replace(int32 index, const void* bytes, size_t size)
{
	const uint8* oldBytes;
	size_t oldSize;
	Value(index, &oldBytes, &oldSize);
	size_t start = oldBytes - data.data();
	const uint8* begin = static_cast<const uint8*>(bytes);
	if (size == oldSize) {
		// The new bytes may come from a FindData() pointer into this same buffer, so the ranges
		// can overlap.
		if (size > 0)
			std::memmove(data.data() + start, begin, size);
		return;
	}
	// Only variable-size values change size.
	std::vector<uint8> replaced(data.begin(), data.begin() + start);
	// Building a second buffer keeps the source readable even when it lies inside the old one.
	replaced.insert(replaced.end(), begin, begin + size);
	replaced.insert(replaced.end(), data.begin() + start + oldSize, data.end());
	data.swap(replaced);
	// Later values shift by the difference: replacing 5 bytes with 2 turns an offset of 10 into 7.
	// Adding before subtracting keeps the unsigned arithmetic from passing below zero.
	for (size_t i = index + 1; i < offsets.size(); i++)
		offsets[i] = offsets[i] + size - oldSize;
}

void Field::Remove(int32 index)
{
	const uint8* bytes;
	size_t size;
	Value(index, &bytes, &size);
	size_t start = bytes - data.data();
	data.erase(data.begin() + start, data.begin() + start + size);
	if (!fixedSize) {
		offsets.erase(offsets.begin() + index);
		// After the erase, this slot holds the following value's offset, so the shift starts here.
		// Removing the 2-byte value 1 from offsets 0, 3, 5 leaves 0, 3.
		for (size_t i = index; i < offsets.size(); i++)
			offsets[i] -= size;
	}
}

size_t Field::FlattenedSize() const
{
	// Each variable-size value carries a four-byte length in the flattened form. The growth
	// computed in AddData() must agree with this sum.
	size_t values = data.size() + (fixedSize ? 0 : 4 * offsets.size());
	return MessageFormat::kFieldHeaderSize + name.size() + 1 + values;
}

uint64 ProcessKey()
{
	// Drawn at random once per process; later calls return the same key.
	static const uint64 key = [] {
		std::random_device device;
		uint64 value = (static_cast<uint64>(device()) << 32) ^ device();
		// Zero is replaced by 1, so the key is never zero.
		return value == 0 ? 1 : value;
	}();
	return key;
}

} // namespace Messaging

namespace {

bool ValidName(const char* name)
{
	// The limit leaves out the terminating null, and an empty name passes.
	return name != nullptr && std::strlen(name) <= MessageFormat::kMaxNameLength;
}

const Field* FindField(const MessageData& data, const char* name)
{
	if (name == nullptr)
		return nullptr;
	auto found = data.index.find(name);
	// The pointer lasts only until the field vector next changes.
	return found == data.index.end() ? nullptr : &data.fields[found->second];
}

// Needed after a rename or a removal: removing a field moves each later one down a position, which
// leaves their stored positions stale.
void RebuildIndex(MessageData& data)
{
	data.index.clear();
	for (size_t i = 0; i < data.fields.size(); i++)
		data.index.emplace(data.fields[i].name, i);
}

} // namespace

BMessage::BMessage() : what(0), fData(std::make_unique<MessageData>()) {}

BMessage::BMessage(uint32 command) : what(command), fData(std::make_unique<MessageData>()) {}

BMessage::BMessage(const BMessage& other) : what(0), fData(std::make_unique<MessageData>())
{
	*this = other;
}

BMessage::~BMessage()
{
	// Must run while fData still exists, since a sender may be waiting on this message.
	Messaging::Delivery::Abandon(*this);
}

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	// Only the content is copied. Other state, such as who waits for a reply, stays with the
	// message it belongs to.
	what = other.what;
	fData->fields = other.fData->fields;
	fData->index = other.fData->index;
	fData->flattenedSize = other.fData->flattenedSize;
	fData->depth = other.fData->depth;
	return *this;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	// The index counts only fields of the requested type: with an int32, a string and another
	// int32 field, index 1 for int32 finds the third.
	int32 seen = 0;
	for (const Field& field : fData->fields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (seen++ != index)
			continue;
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = field.Count();
		return B_OK;
	}
	// An index past the fields of a type that exists is a bad index.
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	const char* name = nullptr;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	// The result is the field's own name with const cast away. Callers must not write through it,
	// as the index would keep the old spelling.
	if (status == B_OK && nameFound != nullptr)
		*nameFound = const_cast<char*>(name);
	return status;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	return GetInfo(name, typeFound, countFound, nullptr);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	return GetInfo(name, typeFound, nullptr, fixedSize);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound,
                           bool* fixedSize) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(*fData, name);
	// A missing name zeroes the type and count but leaves fixedSize untouched.
	if (field == nullptr) {
		if (typeFound != nullptr)
			*typeFound = 0;
		if (countFound != nullptr)
			*countFound = 0;
		return B_NAME_NOT_FOUND;
	}
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = field->Count();
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return static_cast<int32>(fData->fields.size());
	int32 count = 0;
	for (const Field& field : fData->fields)
		count += field.type == type ? 1 : 0;
	return count;
}

bool BMessage::IsEmpty() const
{
	return fData->fields.empty();
}

bool BMessage::IsSystem() const
{
	// System codes are written with a leading underscore: '_QRQ', '_PUL'...
	return (what >> 24) == '_';
}

status_t BMessage::Rename(const char* oldName, const char* newName)
{
	if (!ValidName(oldName) || !ValidName(newName))
		return B_BAD_VALUE;
	auto found = fData->index.find(oldName);
	if (found == fData->index.end())
		return B_NAME_NOT_FOUND;
	// Tested before the in-use check, which would otherwise find the field itself and refuse.
	if (std::strcmp(oldName, newName) == 0)
		return B_OK;
	if (fData->index.count(newName) != 0)
		return B_NAME_IN_USE;
	Field& field = fData->fields[found->second];
	// The name is part of the flattened size, so the field is taken out under its old name and
	// added back under the new: "ab" to "abcd" adds 2.
	fData->flattenedSize -= field.FlattenedSize();
	field.name = newName;
	fData->flattenedSize += field.FlattenedSize();
	RebuildIndex(*fData);
	return B_OK;
}

// Values of the types with a defined content must have it, so that what the
// message holds always flattens into something Unflatten accepts.
static status_t CheckContent(type_code type, const void* data, size_t size, int32* depth)
{
	const char* bytes = static_cast<const char*>(data);
	*depth = 0;
	switch (type) {
	case B_STRING_TYPE:
		// The first null must be the last byte: "ab" with its terminator passes, while an empty
		// value or one with an inner null fails.
		return size > 0 && std::memchr(bytes, 0, size) == bytes + size - 1 ? B_OK : B_BAD_VALUE;
	case B_REF_TYPE:
		if (size == MessageFormat::kRefHeaderSize)
			return B_OK;
		return size > MessageFormat::kRefHeaderSize &&
		                       std::memchr(bytes + 16, 0, size - 16) == bytes + size - 1
		               ? B_OK
		               : B_BAD_VALUE;
	case B_MESSAGE_TYPE: {
		BMessage nested;
		// Unflatten() accepts trailing bytes, so the size comparison is what rejects them.
		if (nested.Unflatten(bytes, size) != B_OK ||
		    static_cast<size_t>(nested.FlattenedSize()) != size)
			return B_BAD_VALUE;
		*depth = Messaging::Delivery::Depth(nested) + 1;
		// A message with no nested message has depth 0, so holding one gives depth 1.
		return *depth <= MessageFormat::kMaxNestingDepth ? B_OK : B_BAD_VALUE;
	}
	default:
		return B_OK;
	}
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 /*count*/)
{
	if (!ValidName(name) || numBytes < 0 || (data == nullptr && numBytes > 0) || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	size_t size = static_cast<size_t>(numBytes);
	auto found = fData->index.find(name);
	Field* field = found == fData->index.end() ? nullptr : &fData->fields[found->second];
	if (field != nullptr) {
		if (field->type != type)
			return B_BAD_TYPE;
		// An existing field's own setting overrides the caller's flag, since one field cannot mix
		// both layouts.
		isFixedSize = field->fixedSize;
		if (isFixedSize && size != field->itemSize)
			return B_BAD_VALUE;
	} else if (isFixedSize && size == 0) {
		// With an item size of zero, Count() would report no values however many were added.
		return B_BAD_VALUE;
	}
	int32 depth = 0;
	if (status_t status = CheckContent(type, data, size, &depth); status != B_OK)
		return status;

	// Adding 3 bytes to an existing variable-size field costs 7. A new field named "a" also pays
	// for the field header and 2 name bytes.
	size_t growth =
	        size + (isFixedSize ? 0 : 4) +
	        (field == nullptr ? MessageFormat::kFieldHeaderSize + std::strlen(name) + 1 : 0);
	// The limits are checked before anything changes, so a refused value leaves the message as it
	// was.
	if (fData->flattenedSize + growth + MessageFormat::kHeaderSize >
	            MessageFormat::kMaxFlattenedSize ||
	    (field == nullptr && fData->fields.size() >= MessageFormat::kMaxFieldCount) ||
	    (field != nullptr && field->Count() == INT32_MAX))
		return B_NO_MEMORY;

	if (field == nullptr) {
		Field added;
		added.name = name;
		added.type = type;
		added.fixedSize = isFixedSize;
		added.itemSize = isFixedSize ? size : 0;
		fData->fields.push_back(std::move(added));
		fData->index.emplace(name, fData->fields.size() - 1);
		// Taken after the push, which may have moved the fields in memory.
		field = &fData->fields.back();
	}
	field->Append(data, size);
	fData->flattenedSize += growth;
	// Depth only rises here and removals do not lower it, so it is an upper bound until
	// MakeEmpty() or an assignment resets it.
	fData->depth = std::max(fData->depth, depth);
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
	// On failure the caller finds a null pointer here, while numBytes keeps its old value.
	if (data != nullptr)
		*data = nullptr;
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(*fData, name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	const uint8* bytes;
	size_t size;
	field->Value(index, &bytes, &size);
	if (data != nullptr)
		*data = bytes;
	if (numBytes != nullptr)
		*numBytes = static_cast<ssize_t>(size);
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
	if (name == nullptr || numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	auto found = fData->index.find(name);
	if (found == fData->index.end())
		return B_NAME_NOT_FOUND;
	Field& field = fData->fields[found->second];
	// Unlike in FindData(), B_ANY_TYPE is no wildcard here, because no field is stored with that
	// type.
	if (field.type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field.Count())
		return B_BAD_INDEX;
	size_t size = static_cast<size_t>(numBytes);
	if (field.fixedSize && size != field.itemSize)
		return B_BAD_VALUE;
	int32 depth = 0;
	if (status_t status = CheckContent(type, data, size, &depth); status != B_OK)
		return status;
	const uint8* oldBytes;
	size_t oldSize;
	field.Value(index, &oldBytes, &oldSize);
	// The old value is discounted first, so a message at the size limit can still swap a value for
	// one no larger.
	if (fData->flattenedSize - oldSize + size + MessageFormat::kHeaderSize >
	    MessageFormat::kMaxFlattenedSize)
		return B_NO_MEMORY;
	field.Replace(index, data, size);
	fData->flattenedSize = fData->flattenedSize - oldSize + size;
	fData->depth = std::max(fData->depth, depth);
	return B_OK;
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	return FindData(name, type, index, nullptr, nullptr) == B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	auto found = fData->index.find(name);
	if (found == fData->index.end())
		return B_NAME_NOT_FOUND;
	Field& field = fData->fields[found->second];
	if (index < 0 || index >= field.Count())
		return B_BAD_INDEX;
	// A field never stays behind without values; ReadField() rejects a count of zero when reading
	// one back.
	if (field.Count() == 1)
		return RemoveName(name);
	fData->flattenedSize -= field.FlattenedSize();
	field.Remove(index);
	fData->flattenedSize += field.FlattenedSize();
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	auto found = fData->index.find(name);
	if (found == fData->index.end())
		return B_NAME_NOT_FOUND;
	size_t position = found->second;
	// The size must be read before the erase destroys the field.
	fData->flattenedSize -= fData->fields[position].FlattenedSize();
	fData->fields.erase(fData->fields.begin() + position);
	RebuildIndex(*fData);
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	// The command in what is left alone; callers that want it cleared do so themselves.
	fData->fields.clear();
	fData->index.clear();
	fData->flattenedSize = 0;
	fData->depth = 0;
	return B_OK;
}

status_t BMessage::AddFixed(const char* name, type_code type, const void* data, size_t size)
{
	return AddData(name, type, data, static_cast<ssize_t>(size), true);
}

status_t BMessage::FindFixed(const char* name, type_code type, int32 index, void* data,
                             size_t size) const
{
	if (data == nullptr)
		return B_BAD_VALUE;
	const void* bytes;
	ssize_t found;
	status_t status = FindData(name, type, index, &bytes, &found);
	if (status != B_OK)
		return status;
	// The size must match exactly: reading a 4-byte value into 8 bytes fails and leaves the
	// caller's data untouched.
	if (static_cast<size_t>(found) != size)
		return B_BAD_DATA;
	// A stored bool may hold any byte; only 0 and 1 are valid bools.
	if (type == B_BOOL_TYPE)
		*static_cast<bool*>(data) = *static_cast<const uint8*>(bytes) != 0;
	else
		std::memcpy(data, bytes, size);
	return B_OK;
}

status_t BMessage::ReplaceFixed(const char* name, type_code type, int32 index, const void* data,
                                size_t size)
{
	return ReplaceData(name, type, index, data, static_cast<ssize_t>(size));
}
