// BWindow: a window on the screen with its own message loop, holding a tree
// of views that draw into its pixels.
#pragma once

#include <memory>
#include <string>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Looper.h"
#include "Rect.h"

class BBitmap;
class BButton;
class BMenuBar;
class BMessage;
class BView;

namespace Interface {
class ViewDrawing;
class WindowCore;
} // namespace Interface

enum window_type
{
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21,
};

enum window_look
{
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel
{
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6,
};

// Window flags.
enum : uint32
{
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
	B_SAME_POSITION_IN_ALL_WORKSPACES = 0x00200000,
	B_AUTO_UPDATE_SIZE_LIMITS = 0x00400000,
	B_CLOSE_ON_ESCAPE = 0x00800000,
	B_NO_SERVER_SIDE_WINDOW_MODIFIERS = 0x00000200,
};

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

// A window. Frame() is the content area in screen coordinates (a frame of
// (50, 50, 1019, 763) is 970 x 714 pixels with its left-top pixel at (50, 50));
// decorations lie outside. It is hidden until Show; the first Show starts its
// looper thread. The close box posts B_QUIT_REQUESTED: QuitRequested decides.
//
// Lives on its own thread once shown; other threads call it with the window
// locked (constructing it leaves it locked by the constructing thread until
// the first Show). Owns its views (the top view and everything added), its
// display window and its pixels. Registered with the application for
// CountWindows, WindowAt and quit requests.
//
// The update cycle: Invalidate collects a region; one update message per
// burst redraws it, parents before children, each view clipped to its visible
// part within the region (erased in its view colour first unless that is
// B_TRANSPARENT_COLOR); what any view draws, also outside Draw, is shown
// after the message being handled.
//
// A window with B_NO_BORDER_WINDOW_LOOK and B_AVOID_FOCUS is a pop-up
// surface (menus): no decorations, placed exactly, above all others.
class BWindow : public BLooper
{
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	        uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// From any thread (locks when needed): hides, detaches the views and
	// ends the loop, then deletes the window.
	void Quit() override;
	bool QuitRequested() override;
	thread_id Run() override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;

	// ---- Hooks ----
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MenusBeginning();
	virtual void MenusEnded();
	virtual void Zoom(BPoint origin, float width, float height);
	virtual void Minimize(bool minimize);
	virtual void ScreenChanged(BRect screenFrame, color_space depth);
	virtual void WorkspacesChanged(uint32 oldWorkspaces, uint32 newWorkspaces);

	// ---- Showing ----
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	bool IsMinimized() const { return false; }
	void Activate(bool active = true);
	bool IsActive() const;
	bool IsFront() const { return IsActive(); }

	// ---- Views ----
	// Takes ownership of child; it becomes a child of the top view.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The deepest shown view under point (window coordinates).
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;
	BView* LastMouseMovedView() const;
	// The view that holds the whole content; the views added are its children.
	BView* ChildrenRoot() const;

	// ---- Geometry ----
	BRect Frame() const;
	BRect Bounds() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void CenterOnScreen();
	// Widths and heights as Bounds() measures them (pixels - 1).
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	void SetZoomLimits(float maxWidth, float maxHeight);

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// ---- Properties ----
	void SetTitle(const char* title);
	const char* Title() const;
	status_t SetFlags(uint32 flags);
	uint32 Flags() const;
	status_t SetType(window_type type);
	window_type Type() const;
	status_t SetLook(window_look look);
	window_look Look() const;
	status_t SetFeel(window_feel feel);
	window_feel Feel() const;
	// A subset-modal or subset-floating window stays above the windows added.
	status_t AddToSubset(BWindow* window);
	status_t RemoveFromSubset(BWindow* window);
	void SetWorkspaces(uint32 workspaces);
	uint32 Workspaces() const;
	// Every view with B_PULSE_NEEDED gets Pulse() every rate microseconds.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const;

	// ---- Keyboard ----
	// key with B_COMMAND_KEY (and modifiers) posts message to target (the
	// window when null). Takes ownership of message.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target = nullptr);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers);
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;
	void SetKeyMenuBar(BMenuBar* bar);
	BMenuBar* KeyMenuBar() const;

	// ---- Updates ----
	// Runs a pending update now (from the window's thread or with it locked).
	void UpdateIfNeeded();
	bool NeedsUpdate() const;
	void DisableUpdates();
	void EnableUpdates();
	void BeginViewTransaction() {}
	void EndViewTransaction() {}
	// Shows what was drawn (Sync waits until the screen has it).
	void Flush() const;
	void Sync() const;

	bool IsOffscreenWindow() const;

	// Platform-internal access; see WindowPrivate.h.
	class Private;

protected:
	void AfterDispatch() override;

private:
	friend class Private;
	friend class BView;
	friend class BBitmap;
	friend class Interface::WindowCore;
	friend class Interface::ViewDrawing;

	// An off-screen window whose views draw into bitmap (not registered as
	// one of the application's windows, never shown).
	explicit BWindow(BBitmap* bitmap);
	void InitWindow(BRect frame, const char* title, window_look look, window_feel feel,
	                uint32 flags, uint32 workspace);

	std::unique_ptr<Interface::WindowCore> fCore;
};
