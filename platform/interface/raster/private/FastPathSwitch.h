// The switch that turns the rasteriser's fast paths off, so that tests can
// compare them against the generic path and a fault can be narrowed down.
#pragma once

namespace Raster {

// On by default. Process-wide; set it only while nothing is drawing.
void SetFastPathsEnabled(bool enabled);
bool FastPathsEnabled();

// Name of the fast routine the last RunFill/RunBitmap in this thread used,
// or "generic". For tests and benchmarks that want to know which path ran.
const char* LastPathName();

} // namespace Raster
