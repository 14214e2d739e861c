// Rotating, mirroring and inverting the whole image into a new bitmap, and
// the bytes a pixel takes in each colour space.
#include "VistelView.h"

#include <cmath>
#include <cstring>

#include <Bitmap.h>
#include <Message.h>

#include "VistelConstants.h"

// Turns, mirrors or inverts the image by writing each pixel to its new place in a second bitmap,
// which then replaces the first. The commands just choose an operation; DoImageOperation does the
// work for them, using BytesPerPixel to step along the rows and to refuse formats it cannot
// handle. The swap drops the selection, including a floating copy not yet merged, then notifies
// the window, refits the scroll bars and redraws.
void VistelView::Rotate(int32 degrees)
{
	if (degrees == 90)
		DoImageOperation(kRotateClockwise);
	else if (degrees == 270)
		DoImageOperation(kRotateAntiClockwise);
}

void VistelView::Mirror(bool vertical)
{
	DoImageOperation(vertical ? kMirrorVertical : kMirrorHorizontal);
}

void VistelView::Invert()
{
	DoImageOperation(kInvert);
}

// 0 marks a format whose pixels share bytes, -1 one not listed here; DoImageOperation leaves the
// image alone for both.
int32 VistelView::BytesPerPixel(color_space space) const
{
	switch (space) {
	case B_GRAY1:
		return 0;
	case B_GRAY8:
	case B_CMAP8:
		return 1;
	case B_RGB15:
	case B_RGBA15:
	case B_RGB15_BIG:
	case B_RGBA15_BIG:
	case B_RGB16:
	case B_RGB16_BIG:
		return 2;
	case B_RGB24:
	case B_RGB24_BIG:
		return 3;
	case B_RGB32:
	case B_RGBA32:
	case B_RGB32_BIG:
	case B_RGBA32_BIG:
		return 4;
	default:
		return -1;
	}
}

void VistelView::DoImageOperation(image_operation op)
{
	if (fBitmap == nullptr)
		return;
	const int32 bpp = BytesPerPixel(fBitmap->ColorSpace());
	if (bpp <= 0)
		return;
	const BRect bounds = fBitmap->Bounds();
	const int32 right = static_cast<int32>(std::ceil(bounds.right - bounds.left));
	const int32 bottom = static_cast<int32>(std::ceil(bounds.bottom - bounds.top));
	const bool rotates = op == kRotateClockwise || op == kRotateAntiClockwise;
	const BRect resultBounds = rotates ? BRect(0, 0, bottom, right) : BRect(0, 0, right, bottom);
	BBitmap* result = new BBitmap(resultBounds, 0, fBitmap->ColorSpace());
	if (!result->IsValid()) {
		delete result;
		return;
	}

	const uint8* src = static_cast<const uint8*>(fBitmap->Bits());
	const int32 srcBPR = fBitmap->BytesPerRow();
	uint8* dst = static_cast<uint8*>(result->Bits());
	const int32 dstBPR = result->BytesPerRow();
	for (int32 y = 0; y <= bottom; y++) {
		const uint8* row = src + int64(y) * srcBPR;
		for (int32 x = 0; x <= right; x++) {
			int32 column = x;
			int32 line = y;
			switch (op) {
			case kRotateClockwise:
				column = bottom - y;
				line = x;
				break;
			case kRotateAntiClockwise:
				column = y;
				line = right - x;
				break;
			case kMirrorVertical:
				column = right - x;
				break;
			case kMirrorHorizontal:
				line = bottom - y;
				break;
			case kInvert:
				break;
			}
			const uint8* from = row + int64(x) * bpp;
			uint8* to = dst + int64(line) * dstBPR + int64(column) * bpp;
			// 255 minus a byte flips all its bits, so channels packed into 15 and 16 bit pixels
			// invert without being unpacked.
			if (op == kInvert) {
				for (int32 i = 0; i < bpp; i++)
					to[i] = static_cast<uint8>(255 - from[i]);
			} else
				std::memcpy(to, from, static_cast<size_t>(bpp));
		}
	}

	DeleteScaler();
	DeleteSelBitmap();
	delete fBitmap;
	fBitmap = result;
	SetHasSelection(false);
	BMessage status(MSG_UPDATE_STATUS);
	SendToWindow(&status);
	FixupScrollBars();
	Invalidate();
}
