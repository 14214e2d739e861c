// AVX2 row primitives of the fast scaling path (this file alone is compiled
// with -mavx2 and is only called when the CPU reports AVX2): four destination
// columns per step horizontally, eight vertically; bit-exact with the scalar
// tails.
#include "ScalerRowKernels.h"

#include <immintrin.h>

namespace Scaling {

namespace {

inline __m128i LoadPairs(const uint8* row, int32 firstOffset, int32 secondOffset)
{
	__m128i pairs = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + firstOffset));
	return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(pairs),
	                                     reinterpret_cast<const double*>(row + secondOffset)));
}

// Four columns: each 128-bit lane holds two, as in the SSE2 form; the sum
// p0 * 256 + (p1 - p0) * wR lies in 0..65280, so the 16-bit wrap-around of
// the lanes does not change it.
inline __m256i HorizontalFour(const uint8* row, ColumnTableView table, int32 x)
{
	const int32* offsets = table.offsets + x;
	__m256i pairs =
	        _mm256_inserti128_si256(_mm256_castsi128_si256(LoadPairs(row, offsets[0], offsets[1])),
	                                LoadPairs(row, offsets[2], offsets[3]), 1);
	pairs = _mm256_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0));
	const __m256i zero = _mm256_setzero_si256();
	__m256i left = _mm256_unpacklo_epi8(pairs, zero);
	__m256i right = _mm256_unpackhi_epi8(pairs, zero);
	__m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.weights + 4 * x));
	return _mm256_add_epi16(_mm256_slli_epi16(left, 8),
	                        _mm256_mullo_epi16(_mm256_sub_epi16(right, left), weights));
}

void Horizontal(const uint8* row, ColumnTableView table, int32 count, intptr_t prefetchDistance,
                uint16* out)
{
	const __m256i bias = _mm256_set1_epi16(short(kHorizontalBias));
	int32 x = 0;
	for (; x + 4 <= count; x += 4) {
		if (prefetchDistance != 0) {
			_mm_prefetch(reinterpret_cast<const char*>(row + prefetchDistance + table.offsets[x]),
			             _MM_HINT_T0);
		}
		__m256i value = _mm256_xor_si256(HorizontalFour(row, table, x), bias);
		_mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), value);
	}
	HorizontalTail(row, table, x, count, out);
}

// Sixteen biased lanes of two rows to sixteen 16-bit results less 128; see
// the SSE2 form for why the arithmetic shift of the multiply-add gives that.
// The unpacks and the pack work within 128-bit lanes, so the order is kept.
inline __m256i VerticalSixteen(__m256i top, __m256i bottom, __m256i weights)
{
	__m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), weights);
	__m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), weights);
	return _mm256_packs_epi32(_mm256_srai_epi32(low, 16), _mm256_srai_epi32(high, 16));
}

// Packs two vectors of four columns each (16-bit lanes) into eight pixels in
// column order: the lane-wise pack yields columns 0 1 4 5 | 2 3 6 7.
inline __m256i PackEight(__m256i first, __m256i second)
{
	return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), _MM_SHUFFLE(3, 1, 2, 0));
}

// The same for signed bytes.
inline __m256i PackEightSigned(__m256i first, __m256i second)
{
	return _mm256_permute4x64_epi64(_mm256_packs_epi16(first, second), _MM_SHUFFLE(3, 1, 2, 0));
}

template <bool kStream> inline void Store(uint8* out, __m256i pixels)
{
	if (kStream)
		_mm256_stream_si256(reinterpret_cast<__m256i*>(out), pixels);
	else
		_mm256_storeu_si256(reinterpret_cast<__m256i*>(out), pixels);
}

template <bool kStream>
void Vertical(const uint16* top, const uint16* bottom, int32 topWeight, int32 bottomWeight,
              int32 count, uint8* out, uint32 alphaMask)
{
	const __m256i weights =
	        _mm256_set1_epi32(int32(uint32(topWeight) | uint32(bottomWeight) << 16));
	// Adds back the 128 that VerticalSixteen leaves out, byte by byte.
	const __m256i unbias = _mm256_set1_epi8(char(0x80));
	const __m256i alpha = _mm256_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 32, count) : 0;
	VerticalTail(top, bottom, topWeight, bottomWeight, 0, x, out, alphaMask);
	for (; x + 8 <= count; x += 8) {
		const __m256i* upper = reinterpret_cast<const __m256i*>(top + 4 * x);
		const __m256i* lower = reinterpret_cast<const __m256i*>(bottom + 4 * x);
		__m256i first =
		        VerticalSixteen(_mm256_loadu_si256(upper), _mm256_loadu_si256(lower), weights);
		__m256i second = VerticalSixteen(_mm256_loadu_si256(upper + 1),
		                                 _mm256_loadu_si256(lower + 1), weights);
		__m256i pixels = _mm256_xor_si256(PackEightSigned(first, second), unbias);
		Store<kStream>(out + 4 * x, _mm256_or_si256(pixels, alpha));
	}
	VerticalTail(top, bottom, topWeight, bottomWeight, x, count, out, alphaMask);
}

template <bool kStream>
void HorizontalStore(const uint8* row, ColumnTableView table, int32 count, uint8* out,
                     uint32 alphaMask)
{
	const __m256i alpha = _mm256_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 32, count) : 0;
	HorizontalStoreTail(row, table, 0, x, out, alphaMask);
	for (; x + 8 <= count; x += 8) {
		__m256i first = _mm256_srli_epi16(HorizontalFour(row, table, x), 8);
		__m256i second = _mm256_srli_epi16(HorizontalFour(row, table, x + 4), 8);
		Store<kStream>(out + 4 * x, _mm256_or_si256(PackEight(first, second), alpha));
	}
	HorizontalStoreTail(row, table, x, count, out, alphaMask);
}

template <bool kStream>
void Blend(const uint8* top, const uint8* bottom, ColumnTableView table, int32 topWeight,
           int32 bottomWeight, int32 count, intptr_t prefetchDistance, uint8* out, uint32 alphaMask)
{
	const __m256i weights =
	        _mm256_set1_epi32(int32(uint32(topWeight) | uint32(bottomWeight) << 16));
	const __m256i bias = _mm256_set1_epi16(short(kHorizontalBias));
	const __m256i unbias = _mm256_set1_epi8(char(0x80));
	const __m256i alpha = _mm256_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 32, count) : 0;
	BlendTail(top, bottom, table, topWeight, bottomWeight, 0, x, out, alphaMask);
	for (; x + 8 <= count; x += 8) {
		if (prefetchDistance != 0) {
			for (int32 i = 0; i < 8; i += 4) {
				const char* next = reinterpret_cast<const char*>(top + prefetchDistance +
				                                                 table.offsets[x + i]);
				_mm_prefetch(next, _MM_HINT_T0);
				_mm_prefetch(next + (bottom - top), _MM_HINT_T0);
			}
		}
		__m256i first =
		        VerticalSixteen(_mm256_xor_si256(HorizontalFour(top, table, x), bias),
		                        _mm256_xor_si256(HorizontalFour(bottom, table, x), bias), weights);
		__m256i second = VerticalSixteen(
		        _mm256_xor_si256(HorizontalFour(top, table, x + 4), bias),
		        _mm256_xor_si256(HorizontalFour(bottom, table, x + 4), bias), weights);
		__m256i pixels = _mm256_xor_si256(PackEightSigned(first, second), unbias);
		Store<kStream>(out + 4 * x, _mm256_or_si256(pixels, alpha));
	}
	BlendTail(top, bottom, table, topWeight, bottomWeight, x, count, out, alphaMask);
}

template <bool kStream> void Copy(const uint8* source, int32 count, uint8* out, uint32 alphaMask)
{
	const __m256i alpha = _mm256_set1_epi32(int32(alphaMask));
	int32 x = kStream ? UnalignedHeadColumns(out, 32, count) : 0;
	CopyTail(source, 0, x, out, alphaMask);
	for (; x + 16 <= count; x += 16) {
		_mm_prefetch(reinterpret_cast<const char*>(source + 4 * x + kCopyPrefetchBytes),
		             _MM_HINT_T0);
		const __m256i* in = reinterpret_cast<const __m256i*>(source + 4 * x);
		Store<kStream>(out + 4 * x, _mm256_or_si256(_mm256_loadu_si256(in), alpha));
		Store<kStream>(out + 4 * x + 32, _mm256_or_si256(_mm256_loadu_si256(in + 1), alpha));
	}
	CopyTail(source, x, count, out, alphaMask);
}

} // namespace

const RowKernels& Avx2RowKernels()
{
	static const RowKernels kKernels = {Horizontal,
	                                    {Vertical<false>, Vertical<true>},
	                                    {HorizontalStore<false>, HorizontalStore<true>},
	                                    {Blend<false>, Blend<true>},
	                                    {Copy<false>, Copy<true>}};
	return kKernels;
}

} // namespace Scaling
