// What one drawing operation asks of the span routines once its geometry is
// known, the generic routines that do it pixel by pixel, and the table of
// fast routines that must do exactly the same.
#pragma once

#include <span>

#include "Pixel.h"
#include "RasterTypes.h"

namespace Raster {

// Fill covered pixels with the state's pattern.
struct FillJob
{
	const Surface* target;
	const DrawState* state;
};

// Draw a bitmap: source pixels `sourceCover` mapped onto `destCover` by the
// nearest-neighbour rule of DrawBitmap.
struct BitmapJob
{
	const Surface* target;
	const DrawState* state;
	const SourceBitmap* source;
	IntRect sourceCover;
	IntRect destCover;
};

// Draw the high colour through a coverage mask whose left-top pixel is at
// `where`.
struct MaskJob
{
	const Surface* target;
	const DrawState* state;
	const CoverageMask* mask;
	IntPoint where;
};

// The source index that destination index i (0 <= i < n) shows, with m
// source pixels covered: floor((2i + 1) * m / (2n)).
constexpr int64 MapNearest(int64 i, int64 m, int64 n)
{
	return ((2 * i + 1) * m) / (2 * n);
}

// Generic routines: each draws the pixels of `area` (already inside the
// target, the clip and the operation's coverage), one at a time through
// FetchSource/CompositePixel/StoreTarget. They are the definition of the
// result and are never removed.
void GenericFill(const FillJob& job, const IntRect& area);
void GenericBitmap(const BitmapJob& job, const IntRect& area);
void GenericMask(const MaskJob& job, const IntRect& area);

// Fast routines try to draw `area` and return false when they cannot do
// exactly what the generic routine would; the caller then runs the generic
// one. Tried in table order.
typedef bool (*FillRoutine)(const FillJob& job, const IntRect& area);
typedef bool (*BitmapRoutine)(const BitmapJob& job, const IntRect& area);

struct FillFastPath
{
	const char* name;
	FillRoutine routine;
};

struct BitmapFastPath
{
	const char* name;
	BitmapRoutine routine;
};

std::span<const FillFastPath> FillFastPaths();
std::span<const BitmapFastPath> BitmapFastPaths();

// Runs the first fast routine that accepts, else the generic one.
void RunFill(const FillJob& job, const IntRect& area);
void RunBitmap(const BitmapJob& job, const IntRect& area);

} // namespace Raster
