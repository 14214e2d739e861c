// BBitmap: an image in memory, rows top to bottom in one of the platform's
// colour spaces; it can be archived into a message and rebuilt from one.
#pragma once

#include <memory>

#include "Archivable.h"
#include "GraphicsDefs.h"
#include "Rect.h"

class BMessage;
class BView;
class BWindow;

namespace Interface {
class BitmapViews;
struct BitmapViewsDeleter
{
	void operator()(BitmapViews* views) const;
};
} // namespace Interface

enum
{
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

#define B_ANY_BYTES_PER_ROW (-1)

// A bitmap's pixels. Bounds() is the rectangle it was made with, usually
// (0, 0, width - 1, height - 1); its left-top pixel is the first of row 0,
// and row y starts at Bits() + y * BytesPerRow(). Pixel memory starts zeroed
// (white with B_BITMAP_CLEAR_TO_WHITE). A bitmap whose size is unusable or whose memory
// cannot be had is invalid (InitCheck() fails, Bits() is null) rather than
// fatal. Owns its pixel memory. Not locked: used by one thread at a time (a
// bitmap that accepts views is locked through its off-screen window).
class BBitmap : public BArchivable
{
public:
	// bytesPerRow: B_ANY_BYTES_PER_ROW for the smallest row length, or a
	// length of at least width x bytes per pixel, rounded up to a multiple of 4.
	BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
	        int32 bytesPerRow = B_ANY_BYTES_PER_ROW, screen_id screenID = B_MAIN_SCREEN_ID);
	BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
	        bool needsContiguous = false);
	// A copy of source's pixels, bounds and colour space.
	BBitmap(const BBitmap& source, uint32 flags);
	BBitmap(const BBitmap* source, bool acceptsViews = false, bool needsContiguous = false);
	// Rebuilds an archive; InitCheck() fails for an archive that does not check out.
	explicit BBitmap(BMessage* archive);
	~BBitmap() override;

	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	// Checks the archive fully first (sizes, row length, data length, colour
	// space); nullptr when anything is off. Caller owns the result.
	static BArchivable* Instantiate(BMessage* archive);
	// Adds "class" = "BBitmap", the bounds (rect "_frame"), "_cspace" (int32),
	// "_bmflags" (int32), "_rowbytes" (int32) and the pixels ("_data", raw;
	// only when deep). An archive without "_data" rebuilds a zeroed bitmap.
	status_t Archive(BMessage* into, bool deep = true) const override;

	status_t InitCheck() const { return fInitStatus; }
	bool IsValid() const { return fInitStatus == B_OK; }

	BRect Bounds() const { return fBounds; }
	uint32 Flags() const { return fFlags; }
	color_space ColorSpace() const { return fColorSpace; }
	void* Bits() const { return fBits; }
	int32 BitsLength() const { return fBitsLength; }
	int32 BytesPerRow() const { return fBytesPerRow; }

	// Copies length bytes of data in colorSpace, which must be the bitmap's
	// own, into the pixels starting at byte offset (clipped to the pixel memory).
	void SetBits(const void* data, int32 length, int32 offset, color_space colorSpace);
	// Copies rows of bpr bytes (B_ANY_BYTES_PER_ROW: rows as BytesPerRowFor
	// lays them out) into successive rows, each starting at the column that the
	// byte offset into the pixels names, cut to fit. The colour space must be
	// the bitmap's own, or B_RGB32/B_RGBA32 into the other (same bytes).
	status_t ImportBits(const void* data, int32 length, int32 bpr, int32 offset,
	                    color_space colorSpace);
	// Copies the overlapping pixels of a bitmap of a compatible colour space,
	// left-top corners together; the rectangle variant clips to both bitmaps.
	status_t ImportBits(const BBitmap* source);
	status_t ImportBits(const BBitmap* source, BPoint from, BPoint to, int32 width, int32 height);

	// The smallest row length that holds width pixels in colorSpace, rounded
	// up to a multiple of 4; -1 for an unknown colour space or a width that
	// does not fit.
	static int32 BytesPerRowFor(color_space colorSpace, int32 width);

	// ---- Views (bitmaps made with B_BITMAP_ACCEPTS_VIEWS) ----
	// Views added draw into the pixels with the same rasteriser as windows
	// (B_RGB32 and B_RGBA32 bitmaps; other spaces keep the views but draw
	// nothing). No update cycle runs: call the views' drawing (or Draw)
	// yourself between Lock and Unlock. Takes ownership of view.
	void AddChild(BView* view);
	// Gives ownership back to the caller.
	bool RemoveChild(BView* view);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* viewName) const;
	BView* FindView(BPoint point) const;
	// The lock of the off-screen window the views belong to; false for a
	// bitmap that does not accept views.
	bool Lock();
	void Unlock();
	bool IsLocked() const;

private:
	void InitObject(BRect bounds, color_space colorSpace, uint32 flags, int32 bytesPerRow);
	void InitFromArchive(BMessage* archive);
	void ClearToWhite();

	BRect fBounds;
	color_space fColorSpace = B_NO_COLOR_SPACE;
	uint32 fFlags = 0;
	int32 fBytesPerRow = 0;
	int32 fBitsLength = 0;
	uint8* fBits = nullptr;
	status_t fInitStatus = B_NO_INIT;
	// The view-accepting half (BitmapView.cpp): the off-screen window,
	// made on first use.
	friend class BView;
	BWindow* ViewWindow() const;
	mutable std::unique_ptr<Interface::BitmapViews, Interface::BitmapViewsDeleter> fViews;
};
