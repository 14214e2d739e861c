// The record that says how large an image is printed: fitted to the page, at
// a zoom factor, at a resolution, or at an explicit width and height.
#pragma once

#include <Rect.h>
#include <SupportDefs.h>

// Holds two coupled pairs: zoom factor and resolution (their product is 72),
// and width and height (their ratio is the image's). Copied by value; owns
// nothing; used on whichever thread holds it.
// How the printed size is chosen. The options dialog offers the first four;
// kHeight can come from a stored setting and prints like kWidth.
enum
{
	kFitToPage = 0,
	kZoomFactor = 1,
	kDPI = 2,
	kWidth = 3,
	kHeight = 4,
};

class PrintOptions
{
public:
	PrintOptions();

	BRect Bounds() const { return fBounds; }
	int32 Option() const { return fOption; }
	float ZoomFactor() const { return fZoomFactor; }
	float DPI() const { return fDPI; }
	float Width() const { return fWidth; }
	float Height() const { return fHeight; }

	void SetBounds(BRect bounds);
	void SetOption(int32 option);
	void SetZoomFactor(float zoom);
	void SetDPI(float dpi);
	void SetWidth(float width);
	void SetHeight(float height);

private:
	BRect fBounds;
	int32 fOption;
	float fZoomFactor;
	float fDPI;
	float fWidth;
	float fHeight;
};
