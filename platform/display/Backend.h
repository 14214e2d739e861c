// The one interface between the platform and a screen. Everything above it
// (windows, views, the rasteriser) is backend-free; a backend turns these calls
// into native windows and native input into Display::Event values.
#pragma once

#include "Clipboard.h"
#include "Event.h"
#include "Types.h"

#include <vector>

namespace Display {

// A connection to one screen.
//
// Threads: every method may be called from any thread. Calls are synchronous
// and short; the backend serialises them with its own lock and never holds
// that lock while it calls an EventSink or the DisplayListener. The backend may
// own one event thread (x11 does; headless does not) that reads native events
// and calls the sinks. Present returns once the screen has taken the pixels,
// so the caller may draw into the framebuffer again at once.
//
// Owns: its windows, their framebuffers, the clipboard contents it was given.
class Backend
{
public:
	virtual ~Backend() = default;

	virtual const char* Name() const = 0;
	virtual uint32 Capabilities() const = 0; // Capabilities bits

	// The main screen's frame in screen coordinates.
	virtual IntRect ScreenFrame() = 0;

	// Creates a hidden window whose content covers request.frame, with a
	// framebuffer of the frame's pixel size. Borrows sink until DestroyWindow.
	virtual status_t CreateWindow(const WindowSpec& request, EventSink* sink, WindowId* id) = 0;
	// Destroys the window and its framebuffer; the sink is not called again
	// once this returns (it waits for a delivery in progress on another thread).
	virtual status_t DestroyWindow(WindowId id) = 0;

	virtual status_t SetTitle(WindowId id, const char* utf8Title) = 0;
	// Moves and resizes the content to frame (screen coordinates). The change
	// is confirmed at once with kMoved and/or kResized, delivered on the
	// calling thread (changes the window manager makes later come from the
	// event thread). The framebuffer keeps its size until GetFramebuffer asks
	// for the new one.
	virtual status_t SetFrame(WindowId id, const IntRect& frame) = 0;
	virtual status_t SetSizeLimits(WindowId id, const SizeLimits& limits) = 0;
	virtual status_t SetFlags(WindowId id, uint32 flags) = 0;
	virtual status_t Show(WindowId id) = 0;
	virtual status_t Hide(WindowId id) = 0;
	// Raises the window and gives it the keyboard focus.
	virtual status_t Activate(WindowId id) = 0;

	// The window's framebuffer with exactly width x height pixels, reallocated
	// when the size differs (the overlapping top-left part keeps its pixels,
	// the rest is black). The memory stays valid until the next GetFramebuffer
	// call for this window with another size, or DestroyWindow. Call it from
	// the one thread that draws into the window.
	virtual status_t GetFramebuffer(WindowId id, int32 width, int32 height,
	                                Framebuffer* buffer) = 0;
	// Copies the given rectangles of the framebuffer (framebuffer coordinates,
	// clipped to it) to the screen.
	virtual status_t Present(WindowId id, const IntRect* rects, int32 count) = 0;
	// Reads back what the screen shows: of a window (rect in its content
	// coordinates) or, with kNoWindow, of the screen (screen coordinates).
	// Pixels are XRGB, row by row, rect's pixel width a row. Needs kCanReadBack.
	virtual status_t ReadPixels(WindowId id, const IntRect& rect, std::vector<uint32>* pixels) = 0;

	// The pointer position, buttons held and modifiers, now.
	virtual PointerState Pointer() = 0;
	// While grabbed, every pointer event goes to this window (positions in
	// its coordinates), also over other windows and, on x11, over other
	// programs: what an open menu needs. Ends with grab false, Hide or DestroyWindow.
	virtual status_t SetPointerGrab(WindowId id, bool grab) = 0;

	// Clipboard (kCanClipboard). SetClipboard takes ownership of the content
	// and claims the system clipboard; ClipboardTypes lists the MIME types on
	// offer (ours or another client's); ReadClipboard fetches one of them.
	// Reading may wait for another client (with a timeout) and must not be
	// called from an EventSink or the listener.
	virtual status_t SetClipboard(ClipboardContent content) = 0;
	virtual status_t ClipboardTypes(std::vector<std::string>* mimeTypes) = 0;
	virtual status_t ReadClipboard(const std::string& mimeType, std::vector<uint8>* data) = 0;
	virtual bool OwnsClipboard() = 0;
	// The program is ending: a clipboard manager, where one runs, is asked to
	// keep copies of what we own, while the producer can still make them;
	// afterwards nothing is produced any more. Any thread but the sinks'.
	virtual void HandOverClipboard() {}

	// Drag and drop (kCanDrag), the source side. Call while a button is held
	// in request.source; the backend then follows the pointer, offers the
	// types to the window under it and answers its requests through the
	// request's producer (or writeFile, for a file manager that names a
	// directory). The drag ends when the button is released or Escape is
	// pressed, with a kDragEnded event to the source window's sink. Returns
	// B_NOT_SUPPORTED without kCanDrag, B_BUSY while another drag runs.
	virtual status_t StartDrag(const DragRequest& request) = 0;

	// Startup notification: ends the launch with this id (the desktop's busy
	// feedback). Given a window that is about to show, names the launch on
	// it and ends the launch once it shows; given kNoWindow, ends it now.
	virtual status_t CompleteStartup(WindowId id, const std::string& startupId) = 0;

	// Borrows listener (nullptr to stop) for clipboard and screen changes.
	virtual void SetListener(DisplayListener* listener) = 0;
};

// True when a frame reaches past (or onto) every edge of the screen: the
// program's way of asking for full screen.
inline bool CoversScreen(const IntRect& frame, const IntRect& screen)
{
	return frame.left <= screen.left && frame.top <= screen.top && frame.right >= screen.right &&
	       frame.bottom >= screen.bottom;
}

} // namespace Display
