// The flattened form of a BMessage: the byte layout that Flatten writes and
// Unflatten reads, and the limits that keep reading hostile bytes safe.
#pragma once

#include <cstring>

#include "SupportDefs.h"

// Layout (every integer little-endian, no padding anywhere):
//
//   header, 20 bytes
//     uint32 magic       kMagic, the bytes "VMSG" in the file
//     uint8  version     kVersion
//     uint8  flags       0; other values are refused
//     uint16 reserved    0; other values are refused
//     uint32 what        the message's command code
//     uint32 fieldCount  number of fields that follow
//     uint32 bodySize    bytes after the header (the fields), exactly
//
//   fieldCount fields, in the order they were added, each
//     uint32 type        the field's type code
//     uint8  flags       kFieldFixedSize, or 0 for variable-size values
//     uint8  reserved    0
//     uint16 nameSize    bytes of the name including its terminating zero
//     uint32 count       number of values, at least 1
//     uint32 dataSize    bytes of the value section that follows the name
//     nameSize bytes     the name: no zero byte before the last, which is zero
//     dataSize bytes     the values:
//                          fixed size: count values of dataSize / count bytes
//                            each (dataSize a non-zero multiple of count);
//                          variable size: count times (uint32 size, size bytes).
//
// Values hold their type's bytes as a little-endian machine keeps them in
// memory (the platform builds only for little-endian machines). A few types
// have a defined content, checked on reading:
//   B_STRING_TYPE    the characters and a terminating zero (no earlier zero)
//   B_MESSAGE_TYPE   a complete flattened message, this format again
//   B_REF_TYPE       int64 device, int64 directory, then the leaf name and its
//                    zero, or nothing after the 16 bytes for a ref without name
//   B_POINTER_TYPE   uint64 process key, uint64 address
//   B_MESSENGER_TYPE uint64 process key, int32 looper token, int32 handler token
// Pointers and messengers only mean something inside the process that wrote
// them: the process key is a random number drawn once per process, and a
// value carrying another process's key does not resolve (FindPointer and
// FindMessenger fail with B_BAD_DATA).
//
// Delivery state (return address, reply flags) is never flattened.
namespace MessageFormat {

constexpr uint32 kMagic = 'GSMV'; // reads "VMSG" in little-endian bytes
constexpr uint8 kVersion = 1;
constexpr uint8 kFieldFixedSize = 0x01;

constexpr size_t kHeaderSize = 20;
constexpr size_t kFieldHeaderSize = 16;

// Limits: input that exceeds one is refused before anything is allocated for
// it, so reading costs memory in proportion to the bytes actually present.
constexpr size_t kMaxFlattenedSize = size_t(1) << 30; // 1 GiB, header included
constexpr uint32 kMaxFieldCount = 65536;
constexpr size_t kMaxNameLength = 255; // bytes, without the terminating zero
constexpr int32 kMaxNestingDepth = 32; // messages inside messages

constexpr size_t kRefHeaderSize = 16;
constexpr size_t kPointerSize = 16;
constexpr size_t kMessengerSize = 16;

inline uint16 ReadUInt16(const uint8* bytes)
{
	return static_cast<uint16>(bytes[0] | (bytes[1] << 8));
}

inline uint32 ReadUInt32(const uint8* bytes)
{
	return static_cast<uint32>(bytes[0]) | (static_cast<uint32>(bytes[1]) << 8) |
	       (static_cast<uint32>(bytes[2]) << 16) | (static_cast<uint32>(bytes[3]) << 24);
}

inline uint64 ReadUInt64(const uint8* bytes)
{
	return static_cast<uint64>(ReadUInt32(bytes)) |
	       (static_cast<uint64>(ReadUInt32(bytes + 4)) << 32);
}

inline void WriteUInt16(uint8* bytes, uint16 value)
{
	bytes[0] = static_cast<uint8>(value);
	bytes[1] = static_cast<uint8>(value >> 8);
}

inline void WriteUInt32(uint8* bytes, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes[i] = static_cast<uint8>(value >> (8 * i));
}

inline void WriteUInt64(uint8* bytes, uint64 value)
{
	WriteUInt32(bytes, static_cast<uint32>(value));
	WriteUInt32(bytes + 4, static_cast<uint32>(value >> 32));
}

} // namespace MessageFormat
