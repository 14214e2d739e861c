// BMessage's typed accessors for the fixed-size types: one line each over
// the generic Add/Find/Replace of raw values.
#include "Message.h"

#include <bit>

// Values are kept as the machine holds them; the flattened form is
// little-endian, so only such machines can share it unchanged.
static_assert(std::endian::native == std::endian::little, "the flattened form is little-endian");

status_t BMessage::AddRect(const char* name, BRect rect)
{
	return AddFixed(name, B_RECT_TYPE, &rect, sizeof(rect));
}

status_t BMessage::FindRect(const char* name, BRect* rect) const
{
	return FindFixed(name, B_RECT_TYPE, 0, rect, sizeof(*rect));
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	return FindFixed(name, B_RECT_TYPE, index, rect, sizeof(*rect));
}

status_t BMessage::ReplaceRect(const char* name, BRect rect)
{
	return ReplaceFixed(name, B_RECT_TYPE, 0, &rect, sizeof(rect));
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
	return ReplaceFixed(name, B_RECT_TYPE, index, &rect, sizeof(rect));
}

bool BMessage::HasRect(const char* name, int32 index) const
{
	return HasData(name, B_RECT_TYPE, index);
}

status_t BMessage::AddPoint(const char* name, BPoint point)
{
	return AddFixed(name, B_POINT_TYPE, &point, sizeof(point));
}

status_t BMessage::FindPoint(const char* name, BPoint* point) const
{
	return FindFixed(name, B_POINT_TYPE, 0, point, sizeof(*point));
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	return FindFixed(name, B_POINT_TYPE, index, point, sizeof(*point));
}

status_t BMessage::ReplacePoint(const char* name, BPoint point)
{
	return ReplaceFixed(name, B_POINT_TYPE, 0, &point, sizeof(point));
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
	return ReplaceFixed(name, B_POINT_TYPE, index, &point, sizeof(point));
}

bool BMessage::HasPoint(const char* name, int32 index) const
{
	return HasData(name, B_POINT_TYPE, index);
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	return AddFixed(name, B_INT8_TYPE, &value, sizeof(value));
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
	return FindFixed(name, B_INT8_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return FindFixed(name, B_INT8_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
	return ReplaceFixed(name, B_INT8_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt8(const char* name, int32 index, int8 value)
{
	return ReplaceFixed(name, B_INT8_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasInt8(const char* name, int32 index) const
{
	return HasData(name, B_INT8_TYPE, index);
}

status_t BMessage::AddUInt8(const char* name, uint8 value)
{
	return AddFixed(name, B_UINT8_TYPE, &value, sizeof(value));
}

status_t BMessage::FindUInt8(const char* name, uint8* value) const
{
	return FindFixed(name, B_UINT8_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindUInt8(const char* name, int32 index, uint8* value) const
{
	return FindFixed(name, B_UINT8_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceUInt8(const char* name, uint8 value)
{
	return ReplaceFixed(name, B_UINT8_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceUInt8(const char* name, int32 index, uint8 value)
{
	return ReplaceFixed(name, B_UINT8_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasUInt8(const char* name, int32 index) const
{
	return HasData(name, B_UINT8_TYPE, index);
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
	return AddFixed(name, B_INT16_TYPE, &value, sizeof(value));
}

status_t BMessage::FindInt16(const char* name, int16* value) const
{
	return FindFixed(name, B_INT16_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
	return FindFixed(name, B_INT16_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceInt16(const char* name, int16 value)
{
	return ReplaceFixed(name, B_INT16_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt16(const char* name, int32 index, int16 value)
{
	return ReplaceFixed(name, B_INT16_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasInt16(const char* name, int32 index) const
{
	return HasData(name, B_INT16_TYPE, index);
}

status_t BMessage::AddUInt16(const char* name, uint16 value)
{
	return AddFixed(name, B_UINT16_TYPE, &value, sizeof(value));
}

status_t BMessage::FindUInt16(const char* name, uint16* value) const
{
	return FindFixed(name, B_UINT16_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindUInt16(const char* name, int32 index, uint16* value) const
{
	return FindFixed(name, B_UINT16_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceUInt16(const char* name, uint16 value)
{
	return ReplaceFixed(name, B_UINT16_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceUInt16(const char* name, int32 index, uint16 value)
{
	return ReplaceFixed(name, B_UINT16_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasUInt16(const char* name, int32 index) const
{
	return HasData(name, B_UINT16_TYPE, index);
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return AddFixed(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return FindFixed(name, B_INT32_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return FindFixed(name, B_INT32_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
	return ReplaceFixed(name, B_INT32_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
	return ReplaceFixed(name, B_INT32_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
	return HasData(name, B_INT32_TYPE, index);
}

status_t BMessage::AddUInt32(const char* name, uint32 value)
{
	return AddFixed(name, B_UINT32_TYPE, &value, sizeof(value));
}

status_t BMessage::FindUInt32(const char* name, uint32* value) const
{
	return FindFixed(name, B_UINT32_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindUInt32(const char* name, int32 index, uint32* value) const
{
	return FindFixed(name, B_UINT32_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceUInt32(const char* name, uint32 value)
{
	return ReplaceFixed(name, B_UINT32_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceUInt32(const char* name, int32 index, uint32 value)
{
	return ReplaceFixed(name, B_UINT32_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasUInt32(const char* name, int32 index) const
{
	return HasData(name, B_UINT32_TYPE, index);
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return AddFixed(name, B_INT64_TYPE, &value, sizeof(value));
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return FindFixed(name, B_INT64_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return FindFixed(name, B_INT64_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
	return ReplaceFixed(name, B_INT64_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
	return ReplaceFixed(name, B_INT64_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasInt64(const char* name, int32 index) const
{
	return HasData(name, B_INT64_TYPE, index);
}

status_t BMessage::AddUInt64(const char* name, uint64 value)
{
	return AddFixed(name, B_UINT64_TYPE, &value, sizeof(value));
}

status_t BMessage::FindUInt64(const char* name, uint64* value) const
{
	return FindFixed(name, B_UINT64_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindUInt64(const char* name, int32 index, uint64* value) const
{
	return FindFixed(name, B_UINT64_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceUInt64(const char* name, uint64 value)
{
	return ReplaceFixed(name, B_UINT64_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceUInt64(const char* name, int32 index, uint64 value)
{
	return ReplaceFixed(name, B_UINT64_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasUInt64(const char* name, int32 index) const
{
	return HasData(name, B_UINT64_TYPE, index);
}

status_t BMessage::AddBool(const char* name, bool value)
{
	return AddFixed(name, B_BOOL_TYPE, &value, sizeof(value));
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindFixed(name, B_BOOL_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	return FindFixed(name, B_BOOL_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceFixed(name, B_BOOL_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	return ReplaceFixed(name, B_BOOL_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}

status_t BMessage::AddFloat(const char* name, float value)
{
	return AddFixed(name, B_FLOAT_TYPE, &value, sizeof(value));
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
	return FindFixed(name, B_FLOAT_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return FindFixed(name, B_FLOAT_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
	return ReplaceFixed(name, B_FLOAT_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceFloat(const char* name, int32 index, float value)
{
	return ReplaceFixed(name, B_FLOAT_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasFloat(const char* name, int32 index) const
{
	return HasData(name, B_FLOAT_TYPE, index);
}

status_t BMessage::AddDouble(const char* name, double value)
{
	return AddFixed(name, B_DOUBLE_TYPE, &value, sizeof(value));
}

status_t BMessage::FindDouble(const char* name, double* value) const
{
	return FindFixed(name, B_DOUBLE_TYPE, 0, value, sizeof(*value));
}

status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
	return FindFixed(name, B_DOUBLE_TYPE, index, value, sizeof(*value));
}

status_t BMessage::ReplaceDouble(const char* name, double value)
{
	return ReplaceFixed(name, B_DOUBLE_TYPE, 0, &value, sizeof(value));
}

status_t BMessage::ReplaceDouble(const char* name, int32 index, double value)
{
	return ReplaceFixed(name, B_DOUBLE_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasDouble(const char* name, int32 index) const
{
	return HasData(name, B_DOUBLE_TYPE, index);
}
