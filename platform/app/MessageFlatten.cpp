// BMessage's flattened form: writing it to buffers and streams, and reading
// it back from bytes that may be truncated, oversized or hostile.
#include "Message.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "DataIO.h"
#include "Delivery.h"
#include "MessageFormat.h"

using Messaging::Delivery;
using Messaging::Field;
using Messaging::MessageData;
using namespace MessageFormat;

namespace {

void WriteHeader(uint8* bytes, uint32 what, size_t fieldCount, size_t bodySize)
{
	WriteUInt32(bytes, kMagic);
	bytes[4] = kVersion;
	bytes[5] = 0;
	WriteUInt16(bytes + 6, 0);
	WriteUInt32(bytes + 8, what);
	WriteUInt32(bytes + 12, static_cast<uint32>(fieldCount));
	WriteUInt32(bytes + 16, static_cast<uint32>(bodySize));
}

// A field's header and name; its values follow.
std::vector<uint8> FieldPrefix(const Field& field)
{
	size_t dataSize = field.FlattenedSize() - kFieldHeaderSize - field.name.size() - 1;
	std::vector<uint8> bytes(kFieldHeaderSize + field.name.size() + 1);
	WriteUInt32(bytes.data(), field.type);
	bytes[4] = field.fixedSize ? kFieldFixedSize : 0;
	bytes[5] = 0;
	WriteUInt16(bytes.data() + 6, static_cast<uint16>(field.name.size() + 1));
	WriteUInt32(bytes.data() + 8, static_cast<uint32>(field.Count()));
	WriteUInt32(bytes.data() + 12, static_cast<uint32>(dataSize));
	std::memcpy(bytes.data() + kFieldHeaderSize, field.name.c_str(), field.name.size() + 1);
	return bytes;
}

// Reads the 20-byte header; the body size is checked against the limits.
status_t ReadHeader(const uint8* bytes, uint32* what, uint32* fieldCount, size_t* bodySize)
{
	if (ReadUInt32(bytes) != kMagic || bytes[4] != kVersion || bytes[5] != 0 ||
	    ReadUInt16(bytes + 6) != 0)
		return B_BAD_DATA;
	*what = ReadUInt32(bytes + 8);
	*fieldCount = ReadUInt32(bytes + 12);
	*bodySize = ReadUInt32(bytes + 16);
	if (*fieldCount > kMaxFieldCount || *bodySize > kMaxFlattenedSize - kHeaderSize)
		return B_BAD_DATA;
	// Every field takes at least a header, a one-byte name and one byte.
	if (*fieldCount > *bodySize / (kFieldHeaderSize + 2))
		return B_BAD_DATA;
	return B_OK;
}

// Checks one value's content by its type; nested messages are read fully,
// one level deeper, which also gives their depth.
status_t CheckValue(type_code type, const uint8* value, size_t size, int32 depth,
                    int32* nestedDepth)
{
	const char* chars = reinterpret_cast<const char*>(value);
	switch (type) {
	case B_STRING_TYPE:
		return size > 0 && std::memchr(chars, 0, size) == chars + size - 1 ? B_OK : B_BAD_DATA;
	case B_REF_TYPE:
		if (size == kRefHeaderSize)
			return B_OK;
		return size > kRefHeaderSize && std::memchr(chars + 16, 0, size - 16) == chars + size - 1
		               ? B_OK
		               : B_BAD_DATA;
	case B_MESSAGE_TYPE: {
		if (depth + 1 > kMaxNestingDepth)
			return B_BAD_DATA;
		BMessage nested;
		status_t status = Delivery::UnflattenNested(nested, value, size, depth + 1);
		if (status != B_OK)
			return status;
		*nestedDepth = std::max(*nestedDepth, Delivery::Depth(nested) + 1);
		return B_OK;
	}
	default:
		return B_OK;
	}
}

// Reads one field starting at bytes (available bytes left); *used receives
// its length.
status_t ReadField(const uint8* bytes, size_t available, int32 depth, Field* field, size_t* used,
                   int32* nestedDepth)
{
	if (available < kFieldHeaderSize)
		return B_BAD_DATA;
	field->type = ReadUInt32(bytes);
	uint8 flags = bytes[4];
	size_t nameSize = ReadUInt16(bytes + 6);
	uint32 count = ReadUInt32(bytes + 8);
	size_t dataSize = ReadUInt32(bytes + 12);
	if (field->type == B_ANY_TYPE || (flags & ~kFieldFixedSize) != 0 || bytes[5] != 0 ||
	    nameSize == 0 || nameSize > kMaxNameLength + 1 || count == 0)
		return B_BAD_DATA;
	if (nameSize > available - kFieldHeaderSize ||
	    dataSize > available - kFieldHeaderSize - nameSize)
		return B_BAD_DATA;
	const char* name = reinterpret_cast<const char*>(bytes + kFieldHeaderSize);
	if (std::memchr(name, 0, nameSize) != name + nameSize - 1)
		return B_BAD_DATA;
	field->name.assign(name, nameSize - 1);
	field->fixedSize = (flags & kFieldFixedSize) != 0;
	const uint8* data = bytes + kFieldHeaderSize + nameSize;
	*used = kFieldHeaderSize + nameSize + dataSize;

	if (field->fixedSize) {
		if (dataSize % count != 0 || dataSize < count)
			return B_BAD_DATA;
		field->itemSize = dataSize / count;
		for (uint32 i = 0; i < count; i++) {
			status_t status = CheckValue(field->type, data + i * field->itemSize, field->itemSize,
			                             depth, nestedDepth);
			if (status != B_OK)
				return status;
		}
		field->data.assign(data, data + dataSize);
		return B_OK;
	}
	// Each variable-size value takes at least its four size bytes, so the
	// count is bounded by the bytes present before anything is reserved.
	if (count > dataSize / 4)
		return B_BAD_DATA;
	field->offsets.reserve(count);
	field->data.reserve(dataSize - 4 * count);
	size_t offset = 0;
	for (uint32 i = 0; i < count; i++) {
		if (dataSize - offset < 4)
			return B_BAD_DATA;
		size_t size = ReadUInt32(data + offset);
		offset += 4;
		if (size > dataSize - offset)
			return B_BAD_DATA;
		status_t status = CheckValue(field->type, data + offset, size, depth, nestedDepth);
		if (status != B_OK)
			return status;
		field->Append(data + offset, size);
		offset += size;
	}
	return offset == dataSize ? B_OK : B_BAD_DATA;
}

// Writes into a buffer known to be large enough. Used by one thread.
class BufferWriter
{
public:
	explicit BufferWriter(uint8* buffer) : fOut(buffer) {}

	status_t Write(const void* bytes, size_t size)
	{
		// An empty value may have no storage at all (a null pointer).
		if (size == 0)
			return B_OK;
		std::memcpy(fOut, bytes, size);
		fOut += size;
		return B_OK;
	}

	status_t Flush() { return B_OK; }

private:
	uint8* fOut;
};

// Collects small writes into larger ones on their way to a stream; large
// values go straight through. Used by one thread; borrows the stream.
class StreamWriter
{
public:
	explicit StreamWriter(BDataIO* stream) : fStream(stream) {}

	status_t Write(const void* bytes, size_t size)
	{
		if (size >= kBufferSize) {
			status_t status = Flush();
			return status != B_OK ? status : fStream->WriteExactly(bytes, size);
		}
		if (fBuffer.size() + size > kBufferSize) {
			if (status_t status = Flush(); status != B_OK)
				return status;
		}
		const uint8* begin = static_cast<const uint8*>(bytes);
		fBuffer.insert(fBuffer.end(), begin, begin + size);
		return B_OK;
	}

	status_t Flush()
	{
		if (fBuffer.empty())
			return B_OK;
		status_t status = fStream->WriteExactly(fBuffer.data(), fBuffer.size());
		fBuffer.clear();
		return status;
	}

private:
	static constexpr size_t kBufferSize = 64 * 1024;

	BDataIO* fStream;
	std::vector<uint8> fBuffer;
};

// The whole flattened form, in order, through either writer; values are
// written from where the message keeps them, never gathered first.
template <typename Writer>
status_t WriteMessage(uint32 what, const MessageData& data, Writer& writer)
{
	uint8 header[kHeaderSize];
	WriteHeader(header, what, data.fields.size(), data.flattenedSize);
	status_t status = writer.Write(header, kHeaderSize);
	for (size_t i = 0; status == B_OK && i < data.fields.size(); i++) {
		const Field& field = data.fields[i];
		std::vector<uint8> prefix = FieldPrefix(field);
		status = writer.Write(prefix.data(), prefix.size());
		if (field.fixedSize) {
			if (status == B_OK)
				status = writer.Write(field.data.data(), field.data.size());
			continue;
		}
		for (int32 index = 0; status == B_OK && index < field.Count(); index++) {
			const uint8* value;
			size_t size;
			field.Value(index, &value, &size);
			uint8 sizeBytes[4];
			WriteUInt32(sizeBytes, static_cast<uint32>(size));
			status = writer.Write(sizeBytes, 4);
			if (status == B_OK)
				status = writer.Write(value, size);
		}
	}
	return status == B_OK ? writer.Flush() : status;
}

} // namespace

ssize_t BMessage::FlattenedSize() const
{
	return static_cast<ssize_t>(kHeaderSize + fData->flattenedSize);
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == nullptr || size < FlattenedSize())
		return buffer == nullptr ? B_BAD_VALUE : B_NO_MEMORY;
	BufferWriter writer(reinterpret_cast<uint8*>(buffer));
	return WriteMessage(what, *fData, writer);
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	StreamWriter writer(stream);
	status_t status = WriteMessage(what, *fData, writer);
	if (status == B_OK && size != nullptr)
		*size = FlattenedSize();
	return status;
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
	if (buffer == nullptr || size < 0) {
		what = 0;
		MakeEmpty();
		return B_BAD_VALUE;
	}
	return UnflattenBytes(reinterpret_cast<const uint8*>(buffer), size, 0);
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	what = 0;
	MakeEmpty();
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> bytes(kHeaderSize);
	if (stream->ReadExactly(bytes.data(), kHeaderSize) != B_OK)
		return B_BAD_DATA;
	uint32 command;
	uint32 fieldCount;
	size_t bodySize;
	if (status_t status = ReadHeader(bytes.data(), &command, &fieldCount, &bodySize);
	    status != B_OK)
		return status;
	// The header's size is only a claim: memory grows with what the stream
	// actually delivers, so a short stream cannot make us reserve a lot.
	size_t total = kHeaderSize + bodySize;
	while (bytes.size() < total) {
		size_t chunk = std::min(total - bytes.size(), std::max<size_t>(64 * 1024, bytes.size()));
		size_t start = bytes.size();
		bytes.resize(start + chunk);
		if (stream->ReadExactly(bytes.data() + start, chunk) != B_OK)
			return B_BAD_DATA;
	}
	return UnflattenBytes(bytes.data(), bytes.size(), 0);
}

status_t BMessage::UnflattenBytes(const uint8* bytes, size_t size, int32 depth)
{
	what = 0;
	MakeEmpty();
	uint32 command;
	uint32 fieldCount;
	size_t bodySize;
	status_t status =
	        size < kHeaderSize ? B_BAD_DATA : ReadHeader(bytes, &command, &fieldCount, &bodySize);
	if (status == B_OK && bodySize > size - kHeaderSize)
		status = B_BAD_DATA;
	MessageData& data = *fData;
	const uint8* body = bytes + kHeaderSize;
	size_t offset = 0;
	int32 nestedDepth = 0;
	for (uint32 i = 0; status == B_OK && i < fieldCount; i++) {
		Field field;
		size_t used = 0;
		status = ReadField(body + offset, bodySize - offset, depth, &field, &used, &nestedDepth);
		if (status == B_OK && data.index.count(field.name) != 0)
			status = B_BAD_DATA;
		if (status == B_OK) {
			data.flattenedSize += field.FlattenedSize();
			data.index.emplace(field.name, data.fields.size());
			data.fields.push_back(std::move(field));
			offset += used;
		}
	}
	if (status == B_OK && offset != bodySize)
		status = B_BAD_DATA;
	if (status != B_OK) {
		MakeEmpty();
		return status;
	}
	what = command;
	data.depth = nestedDepth;
	return B_OK;
}
