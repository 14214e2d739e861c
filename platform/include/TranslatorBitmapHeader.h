// The byte form of the bitmap interchange header (32 bytes, big-endian:
// magic, left, top, right, bottom as floats, bytes per row, colour space,
// data size), written and read by the bitmap stream and by every translator
// add-on, so that both sides share one codec. Header-only: add-ons link no
// platform library.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Translation {

constexpr size_t kBitmapHeaderBytes = 32;

// The header's fields in host form, as they travel.
struct BitmapHeaderFields
{
	uint32_t magic = 0;
	float left = 0;
	float top = 0;
	float right = -1;
	float bottom = -1;
	uint32_t rowBytes = 0;
	uint32_t colors = 0;
	uint32_t dataSize = 0;
};

inline void PutBig32(uint8_t* out, uint32_t value)
{
	out[0] = uint8_t(value >> 24);
	out[1] = uint8_t(value >> 16);
	out[2] = uint8_t(value >> 8);
	out[3] = uint8_t(value);
}

inline uint32_t GetBig32(const uint8_t* in)
{
	return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) |
	       uint32_t(in[3]);
}

inline void PutFloat(uint8_t* out, float value)
{
	uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	PutBig32(out, bits);
}

inline float GetFloat(const uint8_t* in)
{
	uint32_t bits = GetBig32(in);
	float value;
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

inline void EncodeBitmapHeader(const BitmapHeaderFields& fields, uint8_t out[kBitmapHeaderBytes])
{
	PutBig32(out, fields.magic);
	PutFloat(out + 4, fields.left);
	PutFloat(out + 8, fields.top);
	PutFloat(out + 12, fields.right);
	PutFloat(out + 16, fields.bottom);
	PutBig32(out + 20, fields.rowBytes);
	PutBig32(out + 24, fields.colors);
	PutBig32(out + 28, fields.dataSize);
}

// Decodes without checking anything; IsWholeBound and the size checks of
// each side judge the values.
inline BitmapHeaderFields DecodeBitmapHeader(const uint8_t in[kBitmapHeaderBytes])
{
	BitmapHeaderFields fields;
	fields.magic = GetBig32(in);
	fields.left = GetFloat(in + 4);
	fields.top = GetFloat(in + 8);
	fields.right = GetFloat(in + 12);
	fields.bottom = GetFloat(in + 16);
	fields.rowBytes = GetBig32(in + 20);
	fields.colors = GetBig32(in + 24);
	fields.dataSize = GetBig32(in + 28);
	return fields;
}

// Whether a bound from a header is a whole number small enough that the
// pixel limit can be checked on it without overflow.
inline bool IsWholeBound(float value)
{
	return std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= float(1 << 29);
}

} // namespace Translation
