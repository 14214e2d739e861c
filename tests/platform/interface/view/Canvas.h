// An off-screen canvas for drawing tests: a B_RGB32 (or B_RGBA32) bitmap
// that accepts views, with one view covering it, locked for the test.
#pragma once

#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "View.h"

class Canvas
{
public:
	Canvas(int32 width, int32 height, color_space space = B_RGB32)
	    : fBitmap(BRect(0, 0, width - 1, height - 1), space, true)
	{
		fView = new BView(fBitmap.Bounds(), "canvas", B_FOLLOW_ALL, B_WILL_DRAW);
		fBitmap.AddChild(fView);
		fBitmap.Lock();
	}
	~Canvas() { fBitmap.Unlock(); }

	BView* View() const { return fView; }
	BBitmap& Bitmap() { return fBitmap; }
	int32 Width() const { return fBitmap.Bounds().IntegerWidth() + 1; }
	int32 Height() const { return fBitmap.Bounds().IntegerHeight() + 1; }

	// The pixel as 0xAARRGGBB.
	uint32 At(int32 x, int32 y) const
	{
		uint32 value;
		std::memcpy(&value, static_cast<uint8*>(fBitmap.Bits()) + y * fBitmap.BytesPerRow() + x * 4,
		            4);
		return value;
	}
	uint32 Rgb(int32 x, int32 y) const { return At(x, y) & 0x00ffffff; }
	void Clear(uint32 argb)
	{
		for (int32 y = 0; y < Height(); y++)
			for (int32 x = 0; x < Width(); x++)
				std::memcpy(static_cast<uint8*>(fBitmap.Bits()) + y * fBitmap.BytesPerRow() + x * 4,
				            &argb, 4);
	}

private:
	BBitmap fBitmap;
	BView* fView;
};
