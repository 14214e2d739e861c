// Plain value types that cross the display boundary: integer geometry,
// framebuffers, window descriptions and the backend's capability bits.
#pragma once

#include <SupportDefs.h>

#include <string>

namespace Display {

// A point in whole pixels.
struct IntPoint
{
	int32 x = 0;
	int32 y = 0;

	bool operator==(const IntPoint&) const = default;
};

// An inclusive integer rectangle: it covers the pixels left..right and
// top..bottom, so its pixel size is (right - left + 1) by (bottom - top + 1).
// A rectangle with right < left or bottom < top covers nothing.
struct IntRect
{
	int32 left = 0;
	int32 top = 0;
	int32 right = -1;
	int32 bottom = -1;

	int32 PixelWidth() const { return right >= left ? right - left + 1 : 0; }
	int32 PixelHeight() const { return bottom >= top ? bottom - top + 1 : 0; }
	bool IsEmpty() const { return right < left || bottom < top; }
	bool Contains(IntPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	bool Encloses(const IntRect& r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	IntRect Intersect(const IntRect& r) const
	{
		return {max_c(left, r.left), max_c(top, r.top), min_c(right, r.right),
		        min_c(bottom, r.bottom)};
	}
	IntRect Offset(int32 dx, int32 dy) const
	{
		return {left + dx, top + dy, right + dx, bottom + dy};
	}
	IntPoint LeftTop() const { return {left, top}; }
	bool operator==(const IntRect&) const = default;

	static IntRect FromSize(int32 x, int32 y, int32 width, int32 height)
	{
		return {x, y, x + width - 1, y + height - 1};
	}
};

// A window's pixels: 32 bits a pixel, bytes in memory blue, green, red, alpha
// (XRGB8888 little-endian; the alpha byte is ignored on screen), rows top to
// bottom, bytesPerRow a multiple of 4. Borrowed from the backend; see
// Backend::GetFramebuffer for its lifetime.
struct Framebuffer
{
	uint8* bits = nullptr;
	int32 width = 0;
	int32 height = 0;
	int32 bytesPerRow = 0;

	uint32* Row(int32 y) const { return reinterpret_cast<uint32*>(bits + int64(y) * bytesPerRow); }
};

// Identifies a window of one backend; 0 is no window (and, for ReadPixels, the screen).
typedef uint32 WindowId;
constexpr WindowId kNoWindow = 0;

// Window behaviour flags.
enum WindowFlags : uint32
{
	kNotMovable = 0x0001,
	kNotResizable = 0x0002,
	kNotZoomable = 0x0004,
	kNotClosable = 0x0008,
	kNotMinimizable = 0x0010,
	kModal = 0x0020,      // a dialog that blocks its parent (or the application)
	kFloating = 0x0040,   // stays above its parent, a tool palette
	kPopup = 0x0080,      // a menu surface: no decorations, never focused, above all others
	kAvoidFocus = 0x0100, // never becomes the active window
	kFullScreen = 0x0200, // cover the screen without decorations whatever the frame
};

// Limits of a window's content size in pixels (not the API's width = right - left).
struct SizeLimits
{
	int32 minWidth = 1;
	int32 maxWidth = 32768;
	int32 minHeight = 1;
	int32 maxHeight = 32768;
};

// What a window is created with.
struct WindowSpec
{
	IntRect frame;               // content area in screen coordinates
	std::string title;           // UTF-8
	uint32 flags = 0;            // WindowFlags
	WindowId parent = kNoWindow; // the owner of a modal, floating or pop-up window
	SizeLimits limits;
};

// The current pointer and keyboard state, as GetMouse and modifiers() report it.
struct PointerState
{
	IntPoint where; // screen coordinates
	uint32 buttons = 0;
	uint32 modifiers = 0;
};

// Optional abilities of a backend.
enum Capabilities : uint32
{
	kCanReadBack = 0x01,     // ReadPixels works
	kCanClipboard = 0x02,    // the clipboard calls work
	kCanDrag = 0x04,         // StartDrag works and drops arrive as events
	kCanPopups = 0x08,       // kPopup windows are real override-redirect surfaces
	kCanFullScreen = 0x10,   // full screen covers the screen without decorations
	kCanInjectInput = 0x20,  // the backend is a HeadlessBackend
	kSharedClipboard = 0x40, // the clipboard is the desktop's, shared with other programs
};

// The largest window the backends accept, per side and in pixels.
constexpr int32 kMaxWindowSide = 16384;
constexpr int64 kMaxWindowPixels = int64(1) << 27;

} // namespace Display
