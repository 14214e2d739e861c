// Row primitives of the fast scaling path, shared by its SSE2 and AVX2
// implementations, with the scalar forms each uses for the columns left over
// after its vector loop.
#pragma once

#include <SupportDefs.h>

namespace Scaling {

// Horizontal pass kept between rows: per destination column and byte k,
// h = P[c][k] * wL + P[c + 1][k] * wR, at most 255 * 256, so it fits 16 bits.
// It is stored with its top bit flipped (h - 32768 as a signed number) so that
// the vertical pass can use signed 16-bit multiply-adds.
constexpr uint16 kHorizontalBias = 0x8000;

// The column table in the fast layout: the byte offset 4c of each column's
// left source pixel, and its right weight wR repeated for the 4 bytes.
struct ColumnTableView
{
	const int32* offsets;
	const uint16* weights;
};

// out[4x + k] = h ^ kHorizontalBias for columns 0 to count - 1. When
// prefetchDistance is not 0, the same columns that many bytes further on (a
// row the next destination row needs) are fetched into the cache meanwhile.
typedef void (*HorizontalFunc)(const uint8* row, ColumnTableView table, int32 count,
                               intptr_t prefetchDistance, uint16* out);

// out pixel x = (hTop * topWeight + hBottom * bottomWeight) >> 16 per byte,
// then ORed with alphaMask; topWeight + bottomWeight = 256.
typedef void (*VerticalFunc)(const uint16* top, const uint16* bottom, int32 topWeight,
                             int32 bottomWeight, int32 count, uint8* out, uint32 alphaMask);

// out pixel x = h >> 8 per byte, ORed with alphaMask: the rows whose bottom
// weight is 0, the last one among them.
typedef void (*HorizontalStoreFunc)(const uint8* row, ColumnTableView table, int32 count,
                                    uint8* out, uint32 alphaMask);

// Both passes at once for two source rows that no other destination row
// needs (when reducing): out pixel x = (hTop * topWeight + hBottom *
// bottomWeight) >> 16 per byte, ORed with alphaMask, with prefetching as for
// HorizontalFunc.
typedef void (*BlendFunc)(const uint8* top, const uint8* bottom, ColumnTableView table,
                          int32 topWeight, int32 bottomWeight, int32 count,
                          intptr_t prefetchDistance, uint8* out, uint32 alphaMask);

// out pixel x = source pixel x ORed with alphaMask: rows of a destination as
// wide as its source, whose weights are all 0.
typedef void (*CopyFunc)(const uint8* source, int32 count, uint8* out, uint32 alphaMask);

// How far ahead of its loads a row copy fetches the source. One thread
// copying alone waits on memory, and the hardware prefetchers stop at each
// page's end; fetching a page ahead keeps the next page's lines coming. Past
// the image's end the fetches are harmless: a prefetch never faults.
constexpr intptr_t kCopyPrefetchBytes = 4096;

// The primitives of one instruction set. The functions that write
// destination pixels come twice: [0] stores through the cache, [1] streams
// past it for destinations too large to stay cached (the caller then fences).
struct RowKernels
{
	HorizontalFunc horizontal;
	VerticalFunc vertical[2];
	HorizontalStoreFunc horizontalStore[2];
	BlendFunc blend[2];
	CopyFunc copy[2];
};

const RowKernels& Sse2RowKernels();
const RowKernels& Avx2RowKernels();

// The scalar helpers below have internal linkage on purpose: each
// instruction-set file compiles its own copy with its own target flags, so
// the linker can never hand the SSE2 path a copy built for AVX2.
namespace {

// How many leading columns of a row at `out` to write one by one so that the
// vector stores after them are aligned to `alignment` bytes.
inline int32 UnalignedHeadColumns(const uint8* out, uintptr_t alignment, int32 count)
{
	uintptr_t address = reinterpret_cast<uintptr_t>(out);
	if (address % 4 != 0)
		return count;
	int32 head = int32(((alignment - address % alignment) % alignment) / 4);
	return head < count ? head : count;
}

inline void CopyTail(const uint8* source, int32 from, int32 count, uint8* out, uint32 alphaMask)
{
	for (int32 x = from; x < count; x++) {
		for (int32 k = 0; k < 4; k++)
			out[4 * x + k] = source[4 * x + k];
		out[4 * x + 3] |= uint8(alphaMask >> 24);
	}
}

inline uint32 HorizontalValue(const uint8* row, ColumnTableView table, int32 x, int32 k)
{
	const uint8* pixel = row + table.offsets[x];
	uint32 rightWeight = table.weights[4 * x];
	return pixel[k] * (256 - rightWeight) + pixel[4 + k] * rightWeight;
}

inline void HorizontalTail(const uint8* row, ColumnTableView table, int32 from, int32 count,
                           uint16* out)
{
	for (int32 x = from; x < count; x++) {
		for (int32 k = 0; k < 4; k++)
			out[4 * x + k] = uint16(HorizontalValue(row, table, x, k) ^ kHorizontalBias);
	}
}

inline void VerticalTail(const uint16* top, const uint16* bottom, int32 topWeight,
                         int32 bottomWeight, int32 from, int32 count, uint8* out, uint32 alphaMask)
{
	for (int32 x = from; x < count; x++) {
		for (int32 k = 0; k < 4; k++) {
			uint32 upper = top[4 * x + k] ^ kHorizontalBias;
			uint32 lower = bottom[4 * x + k] ^ kHorizontalBias;
			out[4 * x + k] = uint8((upper * topWeight + lower * bottomWeight) >> 16);
		}
		out[4 * x + 3] |= uint8(alphaMask >> 24);
	}
}

inline void HorizontalStoreTail(const uint8* row, ColumnTableView table, int32 from, int32 count,
                                uint8* out, uint32 alphaMask)
{
	for (int32 x = from; x < count; x++) {
		for (int32 k = 0; k < 4; k++)
			out[4 * x + k] = uint8(HorizontalValue(row, table, x, k) >> 8);
		out[4 * x + 3] |= uint8(alphaMask >> 24);
	}
}

inline void BlendTail(const uint8* top, const uint8* bottom, ColumnTableView table, int32 topWeight,
                      int32 bottomWeight, int32 from, int32 count, uint8* out, uint32 alphaMask)
{
	for (int32 x = from; x < count; x++) {
		for (int32 k = 0; k < 4; k++) {
			uint32 upper = HorizontalValue(top, table, x, k);
			uint32 lower = HorizontalValue(bottom, table, x, k);
			out[4 * x + k] = uint8((upper * topWeight + lower * bottomWeight) >> 16);
		}
		out[4 * x + 3] |= uint8(alphaMask >> 24);
	}
}

} // namespace

} // namespace Scaling
