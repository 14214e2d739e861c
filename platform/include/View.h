// BView: a rectangle of a window (or of an off-screen bitmap) that draws
// itself and receives the input aimed at it; views form a tree.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Rect.h"

class BBitmap;
class BMessage;
class BRegion;
class BScrollBar;
class BWindow;

namespace Interface {
class PrintTarget;
class ViewDrawing;
class WindowCore;
struct ViewState;
} // namespace Interface

// Resizing modes: how each edge of a view follows its parent's when the
// parent is resized. Four nibbles, for the left, top, right and bottom edge
// (high to low): 1 keeps the distance to the parent's near edge (left or top),
// 2 to its far edge (right or bottom), 3 keeps the edge at the same fraction
// of the parent's width or height (centred).
enum : uint32
{
	B_FOLLOW_NONE = 0x0000,
	B_FOLLOW_LEFT = 0x1010,
	B_FOLLOW_RIGHT = 0x2020,
	B_FOLLOW_LEFT_RIGHT = 0x1020,
	B_FOLLOW_H_CENTER = 0x3030,
	B_FOLLOW_TOP = 0x0101,
	B_FOLLOW_BOTTOM = 0x0202,
	B_FOLLOW_TOP_BOTTOM = 0x0102,
	B_FOLLOW_V_CENTER = 0x0303,
	B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
	B_FOLLOW_ALL = B_FOLLOW_ALL_SIDES,
};

// View flags.
enum : uint32
{
	B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
	B_WILL_DRAW = 0x20000000u,
	B_PULSE_NEEDED = 0x10000000u,
	B_NAVIGABLE_JUMP = 0x08000000u,
	B_FRAME_EVENTS = 0x04000000u,
	B_NAVIGABLE = 0x02000000u,
	B_SUBPIXEL_PRECISE = 0x01000000u,
	B_DRAW_ON_CHILDREN = 0x00800000u,
	B_INPUT_METHOD_AWARE = 0x00400000u,
	B_SUPPORTS_LAYOUT = 0x00100000u,
	B_INVALIDATE_AFTER_LAYOUT = 0x00080000u,
};

// The transit code MouseMoved gets.
enum
{
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW,
};

// Event masks (SetEventMask, SetMouseEventMask) and their options.
enum
{
	B_POINTER_EVENTS = 0x00000001,
	B_KEYBOARD_EVENTS = 0x00000002,
};
enum
{
	B_LOCK_WINDOW_FOCUS = 0x00000001,
	B_SUSPEND_VIEW_FOCUS = 0x00000002,
	B_NO_POINTER_HISTORY = 0x00000004,
	B_FULL_POINTER_HISTORY = 0x00000008,
};

// Coordinate spaces, kept for the API.
enum coordinate_space
{
	B_CURRENT_STATE_COORDINATES,
	B_PREVIOUS_STATE_COORDINATES,
	B_VIEW_COORDINATES,
	B_PARENT_VIEW_DRAW_COORDINATES,
	B_PARENT_VIEW_COORDINATES,
	B_WINDOW_COORDINATES,
	B_SCREEN_COORDINATES,
};

// A view. Its frame is in its parent's coordinates; its bounds are its own
// coordinates, whose left-top moves as the view scrolls. Coordinates are
// floats with whole numbers on pixel centres (a rectangle covers the pixels
// round(left)..round(right) inclusive).
//
// Lives on its window's thread: call it with the window locked (hooks run
// with it locked). Owns its children (deleting a view deletes them), its
// drawing state stack; borrows its window, parent and scroll bars.
//
// Drawing writes into the window's pixels at once, clipped to the view's
// visible part (the frame within its parents, less its children's frames)
// and, inside Draw, to the region being updated; the window shows it after
// the message being handled (or at Flush/Sync). Drawing mode and colours
// follow the rasteriser: B_OP_COPY, B_OP_OVER, B_OP_ERASE, B_OP_INVERT,
// B_OP_ALPHA and B_OP_SUBTRACT; other modes draw as B_OP_COPY.
class BView : public BHandler
{
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BView() override;

	// ---- Hooks ----
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	// where is in the view's coordinates; Window()->CurrentMessage() holds
	// "buttons", "modifiers", "clicks", "when" and "screen_where".
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MakeFocus(bool focus = true);
	void MessageReceived(BMessage* message) override;

	// ---- The tree ----
	// Takes ownership of child (a view without a parent); before, when given,
	// must be a child of this view.
	void AddChild(BView* child, BView* before = nullptr);
	// Gives ownership back to the caller.
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	// nullptr for a view added to a window directly (its parent is the
	// window's hidden top view).
	BView* Parent() const;
	// The view named name among this view's descendants (not itself).
	BView* FindView(const char* name) const;
	BWindow* Window() const { return fWindow; }

	// ---- Geometry ----
	BRect Bounds() const;
	BRect Frame() const { return fFrame; }
	BPoint LeftTop() const { return fBoundsOrigin; }
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dWidth, float dHeight);
	void ResizeTo(float width, float height);

	// Scrolling moves the bounds' left-top, so the content moves the other way.
	void ScrollBy(float dx, float dy);
	void ScrollTo(float x, float y);
	virtual void ScrollTo(BPoint where);
	// The scroll bar of that orientation that targets this view, or nullptr.
	BScrollBar* ScrollBar(orientation direction) const;

	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// ---- Flags, visibility, focus, input ----
	virtual void SetFlags(uint32 flags);
	uint32 Flags() const { return fFlags; }
	virtual void SetResizingMode(uint32 mode);
	uint32 ResizingMode() const { return fResizingMode; }
	virtual void Show();
	virtual void Hide();
	// True when this view or one of its parents is hidden (or its window is).
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;
	bool IsFocus() const;

	// The pointer's position in this view's coordinates and the buttons held.
	// With checkMessageQueue, a queued mouse movement or release for the window
	// is taken first (so a tracking loop sees every step; a movement taken so
	// does not reach MouseMoved again).
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	// Until the buttons are released, this view also gets the mouse events
	// outside it (mask B_POINTER_EVENTS). Call from MouseDown.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	// The same for good, until the mask is set to 0.
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask() const { return fEventMask; }

	// ---- Dragging ----
	// Starts dragging message (copied) from a press in this view; call from
	// MouseDown or while the button is held. The image (taken over and
	// deleted; at most 1024 pixels a side are shown) follows the pointer
	// with offset under it, translucent with B_OP_ALPHA. Other programs are
	// offered the MIME types of "be:types". When "be:types" also holds
	// B_FILE_MIME_TYPE and "be:filetypes" is there, a file manager may ask
	// for a file (proposed as "be:clip_name" with the extension of the file
	// type: PNG where offered, else the first of "be:filetypes"), and
	// B_FILE_MIME_TYPE is offered as that file type's bytes. When one asks
	// for data, replyTo (this view when null) gets a B_COPY_TARGET message
	// with "be:types" = the type wanted, and answers with a B_MIME_DATA reply
	// holding the bytes in a B_MIME_TYPE field of that name. When one asks
	// for a file, the name is checked first (no slash, NUL, "." or ".."), and
	// the message has "be:filetypes", "directory" (a ref) and "name": an
	// empty file the platform made there, which the handler writes (without
	// creating it); once the handler is done, it takes the name the target
	// chose if something was written, and is removed otherwise. Without a
	// display that can drag, the image is deleted and nothing happens.
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);
	void DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo = nullptr);
	void DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset,
	                 BHandler* replyTo = nullptr);

	// ---- Size ----
	// The size the view would like (default: its current size).
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// ---- Drawing state ----
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const { return fViewColor; }
	void SetViewUIColor(color_which which, float tint = B_NO_TINT);
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const;
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const;
	void SetHighUIColor(color_which which, float tint = B_NO_TINT);
	void SetLowUIColor(color_which which, float tint = B_NO_TINT);
	void SetPenSize(float size);
	float PenSize() const;
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	// Scale of drawing coordinates about the origin (1 draws 1:1).
	void SetScale(float scale) const;
	float Scale() const;
	void SetOrigin(BPoint origin);
	void SetOrigin(float x, float y);
	BPoint Origin() const;
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float x, float y);
	BPoint PenLocation() const;
	// Saves the drawing state (colours, pen, mode, font, origin, scale);
	// PopState restores the last saved one.
	void PushState();
	void PopState();

	// ---- Drawing ----
	void FillRect(BRect rect, ::pattern fill = B_SOLID_HIGH);
	void StrokeRect(BRect rect, ::pattern stroke = B_SOLID_HIGH);
	void StrokeLine(BPoint toPoint, ::pattern stroke = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, ::pattern stroke = B_SOLID_HIGH);
	void FillRegion(BRegion* region, ::pattern fill = B_SOLID_HIGH);
	// Filled and outlined triangles, row by row (no anti-aliasing).
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern fill = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern stroke = B_SOLID_HIGH);
	void FillEllipse(BRect rect, ::pattern fill = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, ::pattern stroke = B_SOLID_HIGH);
	// A batch of lines in their own colours, drawn at EndLineArray.
	void BeginLineArray(int32 count);
	void AddLine(BPoint start, BPoint end, rgb_color color);
	void EndLineArray();

	// 1:1 with the bitmap's left-top pixel at where (at the pen without one).
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	// The pixels bitmapRect covers (bitmap coordinates) scaled onto the
	// pixels viewRect covers, nearest neighbour.
	void DrawBitmap(const BBitmap* bitmap, BRect viewRect);
	void DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect);
	// The same; drawing is never deferred here, so these equal DrawBitmap.
	void DrawBitmapAsync(const BBitmap* bitmap);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect viewRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect);

	// UTF-8 text in the high colour with its baseline starting at where (at
	// the pen without one); the pen moves to the end of the text.
	void DrawString(const char* string, escapement_delta* delta = nullptr);
	void DrawString(const char* string, BPoint where, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, BPoint where,
	                escapement_delta* delta = nullptr);
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// Copies the pixels under source (view coordinates) onto dest, same size.
	void CopyBits(BRect source, BRect dest);

	// Queues a redraw of rect (view coordinates), or of the whole view.
	void Invalidate(BRect rect);
	void Invalidate(const BRegion* region);
	void Invalidate();

	// Shows what was drawn so far (Sync also waits until the screen has it).
	void Flush() const;
	void Sync() const;
	// True while a print job draws the view (its Draw then describes a page).
	bool IsPrinting() const { return fPrintTarget != nullptr; }

	// Platform-internal access; see ViewPrivate.h.
	class Private;

private:
	friend class Private;
	friend class BWindow;
	friend class BBitmap;
	friend class BScrollBar;
	friend class Interface::WindowCore;
	friend class Interface::ViewDrawing;

	void AttachTo(BWindow* window);
	void DetachFromWindow();
	void CallAttached();
	void CallAllAttached();
	void CallDetached();
	void CallAllDetached();
	void ParentResized(float dWidth, float dHeight);
	void SetFrame(BRect frame);
	void InvalidateGeometry();

	BRect fFrame;
	BPoint fBoundsOrigin; // the bounds' left-top (the scroll position)
	uint32 fResizingMode;
	uint32 fFlags;
	BView* fParent = nullptr;
	bool fIsTopView = false;
	std::vector<BView*> fChildren; // owned
	BWindow* fWindow = nullptr;
	bool fHidden = false;
	rgb_color fViewColor = {255, 255, 255, 255};
	std::unique_ptr<Interface::ViewState> fState;
	std::vector<Interface::ViewState> fStateStack;
	uint32 fEventMask = 0;
	uint32 fEventOptions = 0;
	BScrollBar* fHorizontalScrollBar = nullptr;
	BScrollBar* fVerticalScrollBar = nullptr;
	struct LineArray;
	std::unique_ptr<LineArray> fLineArray;
	Interface::PrintTarget* fPrintTarget = nullptr; // borrowed, while printing
};
