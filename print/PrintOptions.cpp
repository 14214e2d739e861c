// The coupled setters of the print options record.
#include "PrintOptions.h"

namespace {

// Points per inch; a double so the coupled values are computed in double
// precision and only stored as floats.
const double kPointsPerInch = 72.0;

} // namespace

PrintOptions::PrintOptions()
    : fBounds(0, 0, -1, -1), fOption(kFitToPage), fZoomFactor(1.0f), fDPI(72.0f),
      fWidth(1024 / 72.0f), fHeight(768 / 72.0f)
{
}

void PrintOptions::SetBounds(BRect bounds)
{
	fBounds = bounds;
}

void PrintOptions::SetOption(int32 option)
{
	fOption = option;
}

void PrintOptions::SetZoomFactor(float zoom)
{
	fZoomFactor = zoom;
	fDPI = kPointsPerInch / zoom;
}

void PrintOptions::SetDPI(float dpi)
{
	fDPI = dpi;
	fZoomFactor = kPointsPerInch / dpi;
}

// The owner sets the bounds first; with the invalid rectangle the ratio has a
// zero denominator and the coupled value becomes infinite or NaN.
void PrintOptions::SetWidth(float width)
{
	fWidth = width;
	fHeight = (fBounds.bottom - fBounds.top + 1) * width / (fBounds.right - fBounds.left + 1);
}

void PrintOptions::SetHeight(float height)
{
	fHeight = height;
	fWidth = (fBounds.right - fBounds.left + 1) * height / (fBounds.bottom - fBounds.top + 1);
}
