// The generic scaling loop, written as plainly as the arithmetic reads, and
// the driver of the fast path that reuses horizontal passes between rows.
#include "ScalerKernel.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "ScalerRowKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace Scaling {

namespace {

// Fixed-point position of destination index `index` of 0..destLast on
// 0..sourceLast, 8 fraction bits: ((sourceLast * 256) * (index * 256)) /
// (destLast * 256), computed in the reduced form sourceLast * index * 256 /
// destLast, which truncates to the same value and cannot overflow 64 bits.
int64 FixedPosition(int32 sourceLast, int32 index, int32 destLast)
{
	return int64(sourceLast) * index * 256 / destLast;
}

// Source row and bottom weight for destination row y. A destination one row
// high would divide by zero: it takes source row 0.
void RowPosition(int32 y, int32 sourceLast, int32 destLast, int32& row, int32& bottomWeight)
{
	if (destLast == 0) {
		row = 0;
		bottomWeight = 0;
		return;
	}
	int64 fy = FixedPosition(sourceLast, y, destLast);
	row = int32(fy / 256);
	bottomWeight = int32(fy % 256);
}

struct ColumnEntry
{
	int32 column;
	int32 leftWeight;
	int32 rightWeight;
};

bool KeepGoing(const StopCheck& stop)
{
	return stop.isRunning == nullptr || stop.isRunning(stop.context);
}

// The reference: every pixel straight from the formulas. Neighbours past a
// one-pixel-wide or one-pixel-high source have weight 0 and are replaced by
// the pixel itself so that nothing outside the image is read.
bool ScaleGeneric(const SourceImage& source, const DestImage& dest, int32 fromRow, int32 toRow,
                  AlphaRule alpha, StopCheck stop)
{
	const int32 sMaxX = source.lastColumn, sMaxY = source.lastRow;
	const int32 dMaxX = dest.lastColumn, dMaxY = dest.lastRow;
	const int32 channels = alpha == AlphaRule::kInterpolate ? 4 : 3;

	std::vector<ColumnEntry> table(dMaxX);
	for (int32 x = 0; x < dMaxX; x++) {
		int64 fx = FixedPosition(sMaxX, x, dMaxX);
		int32 rightWeight = int32(fx % 256);
		table[x] = {int32(fx / 256), 256 - rightWeight, rightWeight};
	}

	for (int32 y = fromRow; y <= toRow; y++) {
		if (!KeepGoing(stop))
			return false;
		int32 r, wB;
		RowPosition(y, sMaxY, dMaxY, r, wB);
		const int64 wT = 256 - wB;
		const uint8* P = source.bits + int64(r) * source.bytesPerRow;
		const uint8* Q = source.bits + int64(std::min(r + 1, sMaxY)) * source.bytesPerRow;
		uint8* D = dest.bits + int64(y) * dest.bytesPerRow;

		for (int32 x = 0; x < dMaxX; x++) {
			const ColumnEntry& entry = table[x];
			const int64 c = entry.column, c1 = std::min(entry.column + 1, sMaxX);
			const int64 wL = entry.leftWeight, wR = entry.rightWeight;
			for (int32 k = 0; k < channels; k++) {
				int64 top = P[4 * c + k] * wL + P[4 * c1 + k] * wR;
				if (y < dMaxY) {
					int64 bottom = Q[4 * c + k] * wL + Q[4 * c1 + k] * wR;
					D[4 * x + k] = uint8((top * wT + bottom * wB) >> 16);
				} else {
					D[4 * x + k] = uint8(top >> 8);
				}
			}
		}
		for (int32 k = 0; k < channels; k++) {
			if (y < dMaxY)
				D[4 * dMaxX + k] = uint8((P[4 * sMaxX + k] * wT + Q[4 * sMaxX + k] * wB) >> 8);
			else
				D[4 * dMaxX + k] = P[4 * sMaxX + k];
		}
		if (alpha == AlphaRule::kOpaque) {
			for (int32 x = 0; x <= dMaxX; x++)
				D[4 * x + 3] = 255;
		}
	}
	return true;
}

#if defined(__x86_64__) || defined(__i386__)

// One band's working memory for the fast path: the column table in vector
// layout and two horizontally interpolated source rows, reused while
// consecutive destination rows fall between the same source rows.
class FastBand
{
public:
	FastBand(const SourceImage& source, const DestImage& dest)
	    : fSource(source), fOffsets(dest.lastColumn), fWeights(size_t(dest.lastColumn) * 4)
	{
		const int32 dMaxX = dest.lastColumn;
		for (int32 x = 0; x < dMaxX; x++) {
			int64 fx = FixedPosition(source.lastColumn, x, dMaxX);
			fOffsets[x] = int32(fx / 256) * 4;
			std::fill_n(&fWeights[size_t(x) * 4], 4, uint16(fx % 256));
		}
		for (int32 i = 0; i < 2; i++) {
			// Left uninitialised: each row is written before it is read, and
			// bands that blend in one pass never touch these pages at all.
			fRows[i].reset(new uint16[size_t(dMaxX) * 4]);
			fCachedRow[i] = -1;
		}
	}

	ColumnTableView Table() const { return {fOffsets.data(), fWeights.data()}; }

	// The horizontal pass of source row `row`, computed unless one of the two
	// slots holds it; the slot holding `keepRow` is never overwritten. When
	// reducing, rows are rarely reused, so the pass also fetches `nextRow`
	// (or none with -1), which the following destination row will need.
	const uint16* Horizontal(const RowKernels& kernels, int32 row, int32 keepRow, int32 nextRow)
	{
		for (int32 i = 0; i < 2; i++) {
			if (fCachedRow[i] == row)
				return fRows[i].get();
		}
		int32 slot = fCachedRow[0] == keepRow ? 1 : 0;
		intptr_t distance = nextRow > row + 1 && nextRow <= fSource.lastRow
		                            ? intptr_t(nextRow - row) * fSource.bytesPerRow
		                            : 0;
		kernels.horizontal(SourceRow(row), Table(), int32(fOffsets.size()), distance,
		                   fRows[slot].get());
		fCachedRow[slot] = row;
		return fRows[slot].get();
	}

	bool IsCached(int32 row) const { return fCachedRow[0] == row || fCachedRow[1] == row; }

	const uint8* SourceRow(int32 row) const
	{
		return fSource.bits + int64(row) * fSource.bytesPerRow;
	}

private:
	const SourceImage& fSource;
	std::vector<int32> fOffsets;
	std::vector<uint16> fWeights;
	std::unique_ptr<uint16[]> fRows[2];
	int32 fCachedRow[2];
};

void LastColumnBlend(const uint8* top, const uint8* bottom, int32 wT, int32 wB, uint8* out,
                     uint32 alphaMask)
{
	for (int32 k = 0; k < 4; k++)
		out[k] = uint8((top[k] * wT + bottom[k] * wB) >> 8);
	out[3] |= uint8(alphaMask >> 24);
}

// Destinations at least this large are written past the cache: they cannot
// stay cached anyway, and streaming spares reading each line before writing it.
constexpr int64 kStreamingBytes = 8 << 20;

// Rows with bottom weight 0 (the last row among them) read source row P only.
void ScaleSingleSourceRow(const RowKernels& kernels, int32 stream, const FastBand& band,
                          const SourceImage& source, const DestImage& dest, const uint8* P,
                          uint8* D, uint32 alphaMask)
{
	const int32 dMaxX = dest.lastColumn;
	if (source.lastColumn == dMaxX) {
		// Same width: every column weight is 0 and column c is x.
		kernels.copy[stream](P, dMaxX + 1, D, alphaMask);
		return;
	}
	kernels.horizontalStore[stream](P, band.Table(), dMaxX, D, alphaMask);
	uint32 last;
	memcpy(&last, P + 4 * int64(source.lastColumn), 4);
	last |= alphaMask;
	memcpy(D + 4 * int64(dMaxX), &last, 4);
}

// Streamed stores are weakly ordered: make them visible before the caller
// reports the rows as done.
bool EndRows(int32 stream, bool completed)
{
	if (stream)
		_mm_sfence();
	return completed;
}

// A destination of the source's size: every weight is 0 and each row a
// copy, which needs none of the band's tables.
bool CopyRows(const RowKernels& kernels, int32 stream, const SourceImage& source,
              const DestImage& dest, int32 fromRow, int32 toRow, uint32 alphaMask, StopCheck stop)
{
	for (int32 y = fromRow; y <= toRow; y++) {
		if (!KeepGoing(stop))
			return EndRows(stream, false);
		kernels.copy[stream](source.bits + int64(y) * source.bytesPerRow, dest.lastColumn + 1,
		                     dest.bits + int64(y) * dest.bytesPerRow, alphaMask);
	}
	return EndRows(stream, true);
}

bool ScaleFast(const RowKernels& kernels, const SourceImage& source, const DestImage& dest,
               int32 fromRow, int32 toRow, AlphaRule alpha, StopCheck stop)
{
	const int32 sMaxX = source.lastColumn, sMaxY = source.lastRow;
	const int32 dMaxX = dest.lastColumn, dMaxY = dest.lastRow;
	const uint32 alphaMask = alpha == AlphaRule::kOpaque ? 0xff000000u : 0;
	const int32 stream = int64(dMaxY + 1) * dest.bytesPerRow >= kStreamingBytes ? 1 : 0;
	if (sMaxX == dMaxX && sMaxY == dMaxY)
		return CopyRows(kernels, stream, source, dest, fromRow, toRow, alphaMask, stop);
	FastBand band(source, dest);

	bool completed = true;
	for (int32 y = fromRow; y <= toRow; y++) {
		if (!KeepGoing(stop)) {
			completed = false;
			break;
		}
		int32 r, wB;
		RowPosition(y, sMaxY, dMaxY, r, wB);
		const uint8* P = band.SourceRow(r);
		uint8* D = dest.bits + int64(y) * dest.bytesPerRow;
		if (wB == 0) {
			ScaleSingleSourceRow(kernels, stream, band, source, dest, P, D, alphaMask);
			continue;
		}
		// wB > 0 means r < sMaxY, so row r + 1 exists.
		int32 nextRow = -1, nextWeight;
		if (y < toRow)
			RowPosition(y + 1, sMaxY, dMaxY, nextRow, nextWeight);
		const uint8* Q = band.SourceRow(r + 1);
		if (!band.IsCached(r) && !band.IsCached(r + 1) && (y == toRow || nextRow > r + 1)) {
			// No other row of the band reads these two: keep nothing.
			intptr_t distance =
			        y < toRow && nextRow < sMaxY ? intptr_t(nextRow - r) * source.bytesPerRow : 0;
			kernels.blend[stream](P, Q, band.Table(), 256 - wB, wB, dMaxX, distance, D, alphaMask);
		} else {
			const uint16* top = band.Horizontal(kernels, r, r + 1, nextRow);
			const uint16* bottom = band.Horizontal(kernels, r + 1, r, nextRow + 1);
			kernels.vertical[stream](top, bottom, 256 - wB, wB, dMaxX, D, alphaMask);
		}
		LastColumnBlend(P + 4 * int64(sMaxX), Q + 4 * int64(sMaxX), 256 - wB, wB,
		                D + 4 * int64(dMaxX), alphaMask);
	}
	return EndRows(stream, completed);
}

#endif // x86

} // namespace

bool PathAvailable(Path path)
{
	switch (path) {
	case Path::kAuto:
	case Path::kGeneric:
		return true;
#if defined(__x86_64__) || defined(__i386__)
	case Path::kSse2:
		return __builtin_cpu_supports("sse2");
	case Path::kAvx2:
		return __builtin_cpu_supports("avx2");
#else
	case Path::kSse2:
	case Path::kAvx2:
		return false;
#endif
	}
	return false;
}

Path ResolvePath(Path path)
{
	if (path != Path::kAuto)
		return path;
	if (PathAvailable(Path::kAvx2))
		return Path::kAvx2;
	if (PathAvailable(Path::kSse2))
		return Path::kSse2;
	return Path::kGeneric;
}

bool ScaleRows(const SourceImage& source, const DestImage& dest, int32 fromRow, int32 toRow,
               AlphaRule alpha, Path path, StopCheck stop)
{
	if (source.bits == nullptr || dest.bits == nullptr || source.lastColumn < 0 ||
	    source.lastRow < 0 || dest.lastColumn < 0 || dest.lastRow < 0)
		return true;
	fromRow = std::max(fromRow, int32(0));
	toRow = std::min(toRow, dest.lastRow);

	path = ResolvePath(path);
	if (!PathAvailable(path))
		path = Path::kGeneric;
	// The vector loads take a pixel and its right neighbour together, which a
	// source one pixel wide does not have.
	if (source.lastColumn == 0)
		path = Path::kGeneric;

	// The tables grow with the destination width; without memory for them the
	// rows stay as they are rather than ending the worker thread.
	try {
		switch (path) {
#if defined(__x86_64__) || defined(__i386__)
		case Path::kSse2:
			return ScaleFast(Sse2RowKernels(), source, dest, fromRow, toRow, alpha, stop);
		case Path::kAvx2:
			return ScaleFast(Avx2RowKernels(), source, dest, fromRow, toRow, alpha, stop);
#endif
		default:
			return ScaleGeneric(source, dest, fromRow, toRow, alpha, stop);
		}
	} catch (const std::bad_alloc&) {
		return false;
	}
}

} // namespace Scaling
