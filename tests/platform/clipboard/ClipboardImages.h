// Images for the clipboard and drag tests: a bitmap with a pattern that
// shows every pixel's place, its archive, and encoding and decoding through
// the installed translators.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "Message.h"
#include "TranslationUtils.h"
#include "TranslatorRoster.h"

namespace ClipboardTest {

// Bytes B, G, R, A of pixel (x, y); with noise, hard to compress.
inline uint32 PatternPixel(int32 x, int32 y, bool noise = false)
{
	uint32 value = noise ? uint32(x * 2654435761u ^ y * 40503u) * 2246822519u : 0;
	uint8 blue = uint8(noise ? value : x * 7);
	uint8 green = uint8(noise ? value >> 8 : y * 5);
	uint8 red = uint8(noise ? value >> 16 : x + y);
	return blue | uint32(green) << 8 | uint32(red) << 16 | 0xff000000u;
}

inline std::unique_ptr<BBitmap> PatternBitmap(int32 width, int32 height, bool noise = false)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGBA32);
	for (int32 y = 0; y < height; y++) {
		auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(bitmap->Bits()) +
		                                      int64(y) * bitmap->BytesPerRow());
		for (int32 x = 0; x < width; x++)
			row[x] = PatternPixel(x, y, noise);
	}
	return bitmap;
}

// The clipboard's data message for a copied bitmap, as the viewer makes it.
inline BMessage ArchivedBitmap(const BBitmap& bitmap, BPoint location = BPoint(0, 0))
{
	BMessage archive;
	bitmap.Archive(&archive, true);
	archive.AddPoint("be:location", location);
	return archive;
}

inline std::vector<uint8> Encode(const BBitmap& bitmap, uint32 type)
{
	BBitmapStream stream(new BBitmap(&bitmap));
	BMallocIO output;
	if (BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &output, type) != B_OK)
		return {};
	const uint8* start = static_cast<const uint8*>(output.Buffer());
	return std::vector<uint8>(start, start + output.BufferLength());
}

inline std::unique_ptr<BBitmap> Decode(const std::vector<uint8>& bytes)
{
	BMemoryIO input(bytes.data(), bytes.size());
	return std::unique_ptr<BBitmap>(BTranslationUtils::GetBitmap(&input));
}

// Pixels that differ (alpha included), or -1 when the sizes differ.
inline int64 Mismatches(const BBitmap& actual, int32 width, int32 height, bool noise = false)
{
	if (actual.Bounds().IntegerWidth() + 1 != width ||
	    actual.Bounds().IntegerHeight() + 1 != height)
		return -1;
	bool opaque = actual.ColorSpace() == B_RGB32;
	int64 wrong = 0;
	for (int32 y = 0; y < height; y++) {
		auto* row = reinterpret_cast<const uint32*>(static_cast<const uint8*>(actual.Bits()) +
		                                            int64(y) * actual.BytesPerRow());
		for (int32 x = 0; x < width; x++) {
			uint32 pixel = opaque ? row[x] | 0xff000000u : row[x];
			wrong += pixel != PatternPixel(x, y, noise);
		}
	}
	return wrong;
}

// A sum over the pixels as opaque B, G, R, A, for comparing images across
// processes.
inline uint64 Checksum(const BBitmap& bitmap)
{
	uint64 sum = 1469598103934665603ull;
	int32 width = bitmap.Bounds().IntegerWidth() + 1;
	int32 height = bitmap.Bounds().IntegerHeight() + 1;
	bool opaque = bitmap.ColorSpace() == B_RGB32;
	for (int32 y = 0; y < height; y++) {
		auto* row = reinterpret_cast<const uint32*>(static_cast<const uint8*>(bitmap.Bits()) +
		                                            int64(y) * bitmap.BytesPerRow());
		for (int32 x = 0; x < width; x++)
			sum = (sum ^ (opaque ? row[x] | 0xff000000u : row[x])) * 1099511628211ull;
	}
	return sum;
}

} // namespace ClipboardTest
