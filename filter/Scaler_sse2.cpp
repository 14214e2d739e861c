// SSE2 row primitives of the fast scaling path: two destination columns per
// step horizontally, four vertically; bit-exact with the scalar tails.
#include "ScalerRowKernels.h"

#include <emmintrin.h>

namespace Scaling {

namespace {

// Pixels c and c + 1 of two columns, widened to 16 bits as [c0 c0'] and
// [c1 c1'], combined as p0 * 256 + (p1 - p0) * wR. The true value lies in
// 0..65280, so the arithmetic modulo 2^16 of the 16-bit lanes is exact.
inline __m128i HorizontalPair(const uint8* row, ColumnTableView table, int32 x)
{
	const __m128i zero = _mm_setzero_si128();
	__m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + table.offsets[x]));
	pairs = _mm_castpd_si128(_mm_loadh_pd(
	        _mm_castsi128_pd(pairs), reinterpret_cast<const double*>(row + table.offsets[x + 1])));
	pairs = _mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0));
	__m128i left = _mm_unpacklo_epi8(pairs, zero);
	__m128i right = _mm_unpackhi_epi8(pairs, zero);
	__m128i weights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.weights + 4 * x));
	return _mm_add_epi16(_mm_slli_epi16(left, 8),
	                     _mm_mullo_epi16(_mm_sub_epi16(right, left), weights));
}

void Horizontal(const uint8* row, ColumnTableView table, int32 count, intptr_t prefetchDistance,
                uint16* out)
{
	const __m128i bias = _mm_set1_epi16(short(kHorizontalBias));
	int32 x = 0;
	for (; x + 2 <= count; x += 2) {
		if (prefetchDistance != 0 && x % 4 == 0) {
			_mm_prefetch(reinterpret_cast<const char*>(row + prefetchDistance + table.offsets[x]),
			             _MM_HINT_T0);
		}
		__m128i value = _mm_xor_si128(HorizontalPair(row, table, x), bias);
		_mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), value);
	}
	HorizontalTail(row, table, x, count, out);
}

// (top * wT + bottom * wB) >> 16 for 8 lanes of biased values, less 128:
// with t and b the lanes as signed numbers, t * wT + b * wB is the true sum
// less 32768 * 256 = 2^23, so its arithmetic shift by 16 is the result less
// 128, which fits a signed byte exactly.
inline __m128i VerticalEight(__m128i top, __m128i bottom, __m128i weights)
{
	__m128i low = _mm_madd_epi16(_mm_unpacklo_epi16(top, bottom), weights);
	__m128i high = _mm_madd_epi16(_mm_unpackhi_epi16(top, bottom), weights);
	return _mm_packs_epi32(_mm_srai_epi32(low, 16), _mm_srai_epi32(high, 16));
}

template <bool kStream> inline void Store(uint8* out, __m128i pixels)
{
	if (kStream)
		_mm_stream_si128(reinterpret_cast<__m128i*>(out), pixels);
	else
		_mm_storeu_si128(reinterpret_cast<__m128i*>(out), pixels);
}

template <bool kStream>
void Vertical(const uint16* top, const uint16* bottom, int32 topWeight, int32 bottomWeight,
              int32 count, uint8* out, uint32 alphaMask)
{
	const __m128i weights = _mm_set1_epi32(int32(uint32(topWeight) | uint32(bottomWeight) << 16));
	// Adds back the 128 that VerticalEight leaves out, byte by byte.
	const __m128i unbias = _mm_set1_epi8(char(0x80));
	const __m128i alpha = _mm_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 16, count) : 0;
	VerticalTail(top, bottom, topWeight, bottomWeight, 0, x, out, alphaMask);
	for (; x + 4 <= count; x += 4) {
		const __m128i* upper = reinterpret_cast<const __m128i*>(top + 4 * x);
		const __m128i* lower = reinterpret_cast<const __m128i*>(bottom + 4 * x);
		__m128i first = VerticalEight(_mm_loadu_si128(upper), _mm_loadu_si128(lower), weights);
		__m128i second =
		        VerticalEight(_mm_loadu_si128(upper + 1), _mm_loadu_si128(lower + 1), weights);
		__m128i pixels = _mm_xor_si128(_mm_packs_epi16(first, second), unbias);
		Store<kStream>(out + 4 * x, _mm_or_si128(pixels, alpha));
	}
	VerticalTail(top, bottom, topWeight, bottomWeight, x, count, out, alphaMask);
}

template <bool kStream>
void HorizontalStore(const uint8* row, ColumnTableView table, int32 count, uint8* out,
                     uint32 alphaMask)
{
	const __m128i alpha = _mm_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 16, count) : 0;
	HorizontalStoreTail(row, table, 0, x, out, alphaMask);
	for (; x + 4 <= count; x += 4) {
		__m128i first = _mm_srli_epi16(HorizontalPair(row, table, x), 8);
		__m128i second = _mm_srli_epi16(HorizontalPair(row, table, x + 2), 8);
		Store<kStream>(out + 4 * x, _mm_or_si128(_mm_packus_epi16(first, second), alpha));
	}
	HorizontalStoreTail(row, table, x, count, out, alphaMask);
}

template <bool kStream>
void Blend(const uint8* top, const uint8* bottom, ColumnTableView table, int32 topWeight,
           int32 bottomWeight, int32 count, intptr_t prefetchDistance, uint8* out, uint32 alphaMask)
{
	const __m128i weights = _mm_set1_epi32(int32(uint32(topWeight) | uint32(bottomWeight) << 16));
	const __m128i bias = _mm_set1_epi16(short(kHorizontalBias));
	const __m128i unbias = _mm_set1_epi8(char(0x80));
	const __m128i alpha = _mm_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 16, count) : 0;
	BlendTail(top, bottom, table, topWeight, bottomWeight, 0, x, out, alphaMask);
	for (; x + 4 <= count; x += 4) {
		if (prefetchDistance != 0) {
			const char* next =
			        reinterpret_cast<const char*>(top + prefetchDistance + table.offsets[x]);
			_mm_prefetch(next, _MM_HINT_T0);
			_mm_prefetch(next + (bottom - top), _MM_HINT_T0);
		}
		__m128i first =
		        VerticalEight(_mm_xor_si128(HorizontalPair(top, table, x), bias),
		                      _mm_xor_si128(HorizontalPair(bottom, table, x), bias), weights);
		__m128i second =
		        VerticalEight(_mm_xor_si128(HorizontalPair(top, table, x + 2), bias),
		                      _mm_xor_si128(HorizontalPair(bottom, table, x + 2), bias), weights);
		__m128i pixels = _mm_xor_si128(_mm_packs_epi16(first, second), unbias);
		Store<kStream>(out + 4 * x, _mm_or_si128(pixels, alpha));
	}
	BlendTail(top, bottom, table, topWeight, bottomWeight, x, count, out, alphaMask);
}

template <bool kStream> void Copy(const uint8* source, int32 count, uint8* out, uint32 alphaMask)
{
	const __m128i alpha = _mm_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 16, count) : 0;
	CopyTail(source, 0, x, out, alphaMask);
	// A cache line of 16 columns a step, one prefetch each.
	for (; x + 16 <= count; x += 16) {
		_mm_prefetch(reinterpret_cast<const char*>(source + 4 * x + kCopyPrefetchBytes),
		             _MM_HINT_T0);
		const __m128i* in = reinterpret_cast<const __m128i*>(source + 4 * x);
		for (int32 i = 0; i < 4; i++)
			Store<kStream>(out + 4 * x + 16 * i, _mm_or_si128(_mm_loadu_si128(in + i), alpha));
	}
	CopyTail(source, x, count, out, alphaMask);
}

} // namespace

const RowKernels& Sse2RowKernels()
{
	static const RowKernels kKernels = {Horizontal,
	                                    {Vertical<false>, Vertical<true>},
	                                    {HorizontalStore<false>, HorizontalStore<true>},
	                                    {Blend<false>, Blend<true>},
	                                    {Copy<false>, Copy<true>}};
	return kKernels;
}

} // namespace Scaling
