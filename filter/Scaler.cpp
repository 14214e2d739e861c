// The bitmap side of Scaler: the destination bitmap, the band of rows each
// worker computes, and the hand-over of pixel memory to the scaling kernel.
#include "Scaler.h"

#include <Bitmap.h>

#include <cmath>

namespace {

// A width or height as a last index: right - left rounded up, then truncated.
int32 LastIndex(float from, float to)
{
	// This is an index, not a count: 0 to 99 gives 99, meaning 100 pixels, and 10.5 to 20 gives
	// 10, meaning 11.
	float extent = std::ceil(to - from);
	// Sizes no bitmap can have (and NaN) fail here rather than overflow.
	if (!(extent >= 0.0f && extent < 1073741824.0f))
		return -1;
	return int32(extent);
}

bool IsScalable(const BBitmap* bitmap)
{
	// Both colour spaces store four bytes per pixel, the layout the kernel's offsets assume.
	return bitmap != nullptr && bitmap->IsValid() && bitmap->Bits() != nullptr &&
	       (bitmap->ColorSpace() == B_RGB32 || bitmap->ColorSpace() == B_RGBA32);
}

} // namespace

Scaler::Scaler(BBitmap* srcImage, BRect rect, BMessenger listener, uint32 what)
    : Filter(srcImage, listener, what), fRect(rect), fPath(Scaling::Path::kAuto)
{
}

Scaler::~Scaler() {}

BBitmap* Scaler::CreateDestImage(BBitmap* srcImage)
{
	if (!IsScalable(srcImage))
		return nullptr;
	int32 width = LastIndex(fRect.left, fRect.right);
	int32 height = LastIndex(fRect.top, fRect.bottom);
	if (width < 0 || height < 0)
		return nullptr;
	// Keeping the source's colour space lets ScaleBilinearFP choose the alpha rule from the
	// destination alone.
	BBitmap* dest = new BBitmap(BRect(0, 0, width, height), srcImage->ColorSpace(), false, false);
	if (!dest->IsValid()) {
		delete dest;
		return nullptr;
	}
	return dest;
}

void Scaler::Run(int i, int n)
{
	BBitmap* dest = GetDestImage();
	if (dest == nullptr || n < 1)
		return;
	int32 rows = int32(dest->Bounds().bottom) + 1;
	// The division drops the remainder, so the last worker takes it: 10 rows for 4 workers give
	// 0-1, 2-3, 4-5 and 6-9. With 3 rows for 4 workers the first three get 0 to -1, which
	// ScaleBilinearFP skips, and the last computes all three.
	int32 bandRows = rows / n;
	int32 fromRow = i * bandRows;
	int32 toRow = i == n - 1 ? int32(dest->Bounds().bottom) : fromRow + bandRows - 1;
	ScaleBilinearFP(fromRow, toRow);
}

bool Scaler::Matches(BRect rect) const
{
	// Two sizes out of range also match, since both give -1.
	return LastIndex(rect.left, rect.right) == LastIndex(fRect.left, fRect.right) &&
	       LastIndex(rect.top, rect.bottom) == LastIndex(fRect.top, fRect.bottom);
}

void Scaler::ScaleBilinearFP(int32 fromRow, int32 toRow)
{
	BBitmap* source = GetSrcImage();
	BBitmap* dest = GetDestImage();
	if (!IsScalable(source) || !IsScalable(dest) || fromRow > toRow)
		return;
	BRect sourceBounds = source->Bounds();
	BRect destBounds = dest->Bounds();
	Scaling::SourceImage from = {static_cast<const uint8*>(source->Bits()),
	                             LastIndex(sourceBounds.left, sourceBounds.right),
	                             LastIndex(sourceBounds.top, sourceBounds.bottom),
	                             source->BytesPerRow()};
	Scaling::DestImage to = {static_cast<uint8*>(dest->Bits()),
	                         LastIndex(destBounds.left, destBounds.right),
	                         LastIndex(destBounds.top, destBounds.bottom), dest->BytesPerRow()};
	Scaling::AlphaRule alpha = dest->ColorSpace() == B_RGBA32 ? Scaling::AlphaRule::kInterpolate
	                                                          : Scaling::AlphaRule::kOpaque;
	// The lambda captures nothing, so it converts to a plain function pointer, and the scaler
	// travels as the context. The kernel asks before each row, so after Stop a worker finishes at
	// most the row it is on.
	Scaling::StopCheck stop = {
	        [](const void* filter) { return static_cast<const Scaler*>(filter)->IsRunning(); },
	        this};
	// Every worker reads fPath here, which is why it must not change once the scaler has started.
	Scaling::ScaleRows(from, to, fromRow, toRow, alpha, fPath, stop);
}
