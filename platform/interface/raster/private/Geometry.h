// Geometry: turns the float shapes of the API into the pixels they cover,
// as lists of disjoint integer rectangles (each pixel listed once).
#pragma once

#include <vector>

#include "RasterTypes.h"

namespace Raster {

// The covered pixels of StrokeRect's outline (up to four rectangles).
std::vector<IntRect> StrokeRectCoverage(const FloatRect& rect, float penSize);

// The covered pixels of StrokeLine's line, only those inside `bounds`
// (so that a huge line costs no more than the part that can be seen).
std::vector<IntRect> LineCoverage(FloatPoint from, FloatPoint to, float penSize,
                                  const IntRect& bounds);

// The pen width in whole pixels that strokes use: round(penSize), at least 1.
int32 PenWidth(float penSize);

} // namespace Raster
