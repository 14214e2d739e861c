// Fixed-point bilinear resampling of 32-bit pixel buffers: the arithmetic
// behind Scaler, kept apart from bitmaps and threads so it can be tested alone.
#pragma once

#include <SupportDefs.h>

namespace Scaling {

// A source image as raw memory: rows top to bottom, each bytesPerRow apart,
// 4 bytes a pixel. Borrows the pixels.
struct SourceImage
{
	const uint8* bits;
	int32 lastColumn; // width - 1
	int32 lastRow;    // height - 1
	int32 bytesPerRow;
};

// A destination image as raw memory, laid out like SourceImage. Borrows the
// pixels.
struct DestImage
{
	uint8* bits;
	int32 lastColumn;
	int32 lastRow;
	int32 bytesPerRow;
};

// What byte 3 of a destination pixel gets: 255 for images without alpha, or
// the same interpolation as the colour bytes for images with alpha.
enum class AlphaRule
{
	kOpaque,
	kInterpolate
};

// Which implementation computes the rows. kGeneric is the plain loop that the
// others must equal bit for bit; kAuto picks the fastest the CPU runs.
enum class Path
{
	kAuto,
	kGeneric,
	kSse2,
	kAvx2
};

// Polled before each destination row; returning false ends the work early.
struct StopCheck
{
	bool (*isRunning)(const void* context);
	const void* context;
};

// Whether this build and this CPU can run `path` (kAuto and kGeneric always).
bool PathAvailable(Path path);

// The path kAuto stands for on this CPU; other paths unchanged.
Path ResolvePath(Path path);

// Computes destination rows fromRow to toRow inclusive (clamped to the
// destination) from the whole source. Returns false when the stop check ended
// the work before the last row, or when there was no memory for the column
// tables; true otherwise. Unavailable paths fall back to the generic one.
bool ScaleRows(const SourceImage& source, const DestImage& dest, int32 fromRow, int32 toRow,
               AlphaRule alpha, Path path, StopCheck stop);

} // namespace Scaling
