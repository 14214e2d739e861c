// The X11 backend's windows: creation, the hints that tell a window manager
// where and how to show them, full screen, showing and focus.
#include "X11Backend.h"

#include "X11Window.h"

#include <xcb/xcb_icccm.h>

#include <unistd.h>

#include <cctype>
#include <cstring>

namespace Display {

namespace {

// _MOTIF_WM_HINTS: the de-facto way to ask for fewer decorations and functions.
struct MotifHints
{
	uint32 flags;
	uint32 functions;
	uint32 decorations;
	int32 inputMode;
	uint32 status;
};

constexpr uint32 kMotifFlagFunctions = 1;
constexpr uint32 kMotifFlagDecorations = 2;
constexpr uint32 kMotifResize = 2, kMotifMove = 4, kMotifMinimize = 8, kMotifMaximize = 16,
                 kMotifClose = 32;
constexpr uint32 kMotifDecorAll = 1;

constexpr uint32 kNetWmStateRemove = 0, kNetWmStateAdd = 1;

} // namespace

X11Window* X11Backend::Find(WindowId id)
{
	auto found = fWindows.find(id);
	return found == fWindows.end() ? nullptr : found->second.get();
}

X11Window* X11Backend::FindNative(xcb_window_t xid)
{
	for (auto& [id, window] : fWindows) {
		if (window->xid == xid)
			return window.get();
	}
	return nullptr;
}

bool X11Backend::IsFullScreen(const X11Window& window) const
{
	if ((window.flags & kPopup) != 0)
		return false;
	return (window.flags & kFullScreen) != 0 || CoversScreen(window.frame, fScreenFrame);
}

// Where the X window lies: the frame, or for full screen the screen itself
// (the part of the frame on the screen).
IntRect X11Backend::NativeGeometry(const X11Window& window) const
{
	return window.fullScreen ? fScreenFrame : window.frame;
}

status_t X11Backend::CreateWindow(const WindowSpec& request, EventSink* sink, WindowId* id)
{
	if (sink == nullptr || id == nullptr ||
	    !AcceptableSize(request.frame.PixelWidth(), request.frame.PixelHeight()))
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	auto window = std::make_unique<X11Window>();
	window->frame = request.frame;
	window->title = request.title;
	window->flags = request.flags;
	window->parent = request.parent;
	window->limits = request.limits;
	window->fullScreen = IsFullScreen(*window);
	// The pixels come when the window is shown or first draws: a window that
	// is never shown (an application's open panel) never takes any.

	IntRect geometry = NativeGeometry(*window);
	window->xid = xcb_generate_id(fConnection);
	uint32 eventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
	                   XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEY_PRESS |
	                   XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS |
	                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
	                   XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_PROPERTY_CHANGE |
	                   XCB_EVENT_MASK_KEYMAP_STATE;
	// Background none: the framebuffer is presented over whatever was there,
	// so resizing does not flash.
	uint32 values[] = {XCB_BACK_PIXMAP_NONE,
	                   0,
	                   XCB_GRAVITY_NORTH_WEST,
	                   (request.flags & kPopup) != 0 ? 1u : 0u,
	                   eventMask,
	                   fColormap};
	xcb_create_window(fConnection, fDepth, window->xid, fScreen->root, geometry.left, geometry.top,
	                  geometry.PixelWidth(), geometry.PixelHeight(), 0,
	                  XCB_WINDOW_CLASS_INPUT_OUTPUT, fVisual,
	                  XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY |
	                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP,
	                  values);
	window->gc = xcb_generate_id(fConnection);
	uint32 gcValues[] = {0};
	xcb_create_gc(fConnection, window->gc, window->xid, XCB_GC_GRAPHICS_EXPOSURES, gcValues);

	xcb_atom_t protocols[] = {fAtoms.wmDeleteWindow};
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window->xid, fAtoms.wmProtocols,
	                    XCB_ATOM_ATOM, 32, 1, protocols);
	std::string instance = fAppName;
	std::string className = instance;
	className[0] = char(toupper(static_cast<unsigned char>(className[0])));
	std::string wmClass = instance + '\0' + className + '\0';
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window->xid, XCB_ATOM_WM_CLASS,
	                    XCB_ATOM_STRING, 8, wmClass.size(), wmClass.data());
	uint32 pid = uint32(getpid());
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window->xid, fAtoms.netWmPid,
	                    XCB_ATOM_CARDINAL, 32, 1, &pid);
	ApplyTitle(*window);
	ApplyHints(*window);
	ApplyDesktopIdentity(*window);

	*id = window->id = fNextId++;
	fSinks.Add(window->id, sink);
	fWindows[window->id] = std::move(window);
	xcb_flush(fConnection);
	return B_OK;
}

status_t X11Backend::DestroyWindow(WindowId id)
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		Event ended; // not delivered: the sink is going
		AbandonDragOf(id, &ended);
		xcb_destroy_window(fConnection, window->xid);
		xcb_free_gc(fConnection, window->gc);
		FreePixels(*window);
		if (fSpare.owner == id)
			DropSpare();
		if (fActive == id)
			fActive = kNoWindow;
		if (fPointerGrab == id)
			fPointerGrab = kNoWindow; // the server ends a grab whose window goes
		fWindows.erase(id);
		xcb_flush(fConnection);
	}
	fSinks.Remove(id);
	return B_OK;
}

void X11Backend::ApplyTitle(const X11Window& window)
{
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fAtoms.netWmName,
	                    fAtoms.utf8String, 8, window.title.size(), window.title.data());
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, XCB_ATOM_WM_NAME,
	                    fAtoms.utf8String, 8, window.title.size(), window.title.data());
}

status_t X11Backend::SetTitle(WindowId id, const char* utf8Title)
{
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	window->title = utf8Title != nullptr ? utf8Title : "";
	ApplyTitle(*window);
	xcb_flush(fConnection);
	return B_OK;
}

// Normal hints, window type, transient owner, state and Motif hints, from
// the window's frame and flags.
void X11Backend::ApplyHints(X11Window& window)
{
	IntRect geometry = NativeGeometry(window);
	xcb_size_hints_t hints = {};
	// User-specified position and size with static gravity: the window
	// manager puts the content exactly there and its decorations around it.
	xcb_icccm_size_hints_set_position(&hints, 1, geometry.left, geometry.top);
	xcb_icccm_size_hints_set_size(&hints, 1, geometry.PixelWidth(), geometry.PixelHeight());
	xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_STATIC);
	if (!window.fullScreen) {
		SizeLimits limits = window.limits;
		if ((window.flags & kNotResizable) != 0) {
			limits.minWidth = limits.maxWidth = geometry.PixelWidth();
			limits.minHeight = limits.maxHeight = geometry.PixelHeight();
		}
		xcb_icccm_size_hints_set_min_size(&hints, max_c(limits.minWidth, 1),
		                                  max_c(limits.minHeight, 1));
		xcb_icccm_size_hints_set_max_size(&hints, max_c(limits.maxWidth, 1),
		                                  max_c(limits.maxHeight, 1));
	}
	xcb_icccm_set_wm_normal_hints(fConnection, window.xid, &hints);

	xcb_icccm_wm_hints_t wmHints = {};
	xcb_icccm_wm_hints_set_input(&wmHints, (window.flags & (kAvoidFocus | kPopup)) == 0);
	xcb_icccm_wm_hints_set_normal(&wmHints);
	xcb_icccm_set_wm_hints(fConnection, window.xid, &wmHints);

	xcb_atom_t type = fAtoms.netWmWindowTypeNormal;
	if ((window.flags & kPopup) != 0)
		type = fAtoms.netWmWindowTypePopupMenu;
	else if ((window.flags & kModal) != 0)
		type = fAtoms.netWmWindowTypeDialog;
	else if ((window.flags & kFloating) != 0)
		type = fAtoms.netWmWindowTypeUtility;
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fAtoms.netWmWindowType,
	                    XCB_ATOM_ATOM, 32, 1, &type);
	if (X11Window* parent = Find(window.parent)) {
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid,
		                    XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &parent->xid);
	}
	ApplyNetState(window, window.fullScreen);
	ApplyMotifHints(window, window.fullScreen);
}

// Before mapping the state is a property; afterwards the window manager
// must be asked with a client message.
void X11Backend::ApplyNetState(X11Window& window, bool fullScreen)
{
	if (!window.mapped) {
		std::vector<xcb_atom_t> states;
		if (fullScreen)
			states.push_back(fAtoms.netWmStateFullscreen);
		if ((window.flags & kModal) != 0)
			states.push_back(fAtoms.netWmStateModal);
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fAtoms.netWmState,
		                    XCB_ATOM_ATOM, 32, states.size(), states.data());
		return;
	}
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window.xid;
	message.type = fAtoms.netWmState;
	message.data.data32[0] = fullScreen ? kNetWmStateAdd : kNetWmStateRemove;
	message.data.data32[1] = fAtoms.netWmStateFullscreen;
	message.data.data32[3] = 1; // a normal application asks
	xcb_send_event(fConnection, 0, fScreen->root,
	               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
	               reinterpret_cast<const char*>(&message));
}

void X11Backend::ApplyMotifHints(const X11Window& window, bool fullScreen)
{
	MotifHints hints = {};
	hints.flags = kMotifFlagFunctions | kMotifFlagDecorations;
	hints.functions = kMotifResize | kMotifMove | kMotifMinimize | kMotifMaximize | kMotifClose;
	if ((window.flags & kNotResizable) != 0)
		hints.functions &= ~(kMotifResize | kMotifMaximize);
	if ((window.flags & kNotZoomable) != 0)
		hints.functions &= ~kMotifMaximize;
	if ((window.flags & kNotMovable) != 0)
		hints.functions &= ~kMotifMove;
	if ((window.flags & kNotMinimizable) != 0)
		hints.functions &= ~kMotifMinimize;
	if ((window.flags & kNotClosable) != 0)
		hints.functions &= ~kMotifClose;
	hints.decorations = fullScreen || (window.flags & kPopup) != 0 ? 0 : kMotifDecorAll;
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window.xid, fAtoms.motifWmHints,
	                    fAtoms.motifWmHints, 32, 5, &hints);
}

status_t X11Backend::SetFrame(WindowId id, const IntRect& frame)
{
	if (!AcceptableSize(frame.PixelWidth(), frame.PixelHeight()))
		return B_BAD_VALUE;
	Event moved, resized;
	bool sendMoved, sendResized;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		IntRect old = window->frame;
		window->frame = frame;
		bool fullScreen = IsFullScreen(*window);
		if (fullScreen != window->fullScreen) {
			window->fullScreen = fullScreen;
			ApplyNetState(*window, fullScreen);
			ApplyMotifHints(*window, fullScreen);
		}
		ApplyHints(*window);
		IntRect geometry = NativeGeometry(*window);
		uint32 values[] = {uint32(geometry.left), uint32(geometry.top),
		                   uint32(geometry.PixelWidth()), uint32(geometry.PixelHeight())};
		xcb_configure_window(fConnection, window->xid,
		                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
		                             XCB_CONFIG_WINDOW_HEIGHT,
		                     values);
		xcb_flush(fConnection);
		moved.window = resized.window = id;
		moved.frame = resized.frame = frame;
		moved.when = resized.when = MonotonicNow();
		moved.type = EventType::kMoved;
		resized.type = EventType::kResized;
		sendMoved = old.LeftTop() != frame.LeftTop();
		sendResized =
		        old.PixelWidth() != frame.PixelWidth() || old.PixelHeight() != frame.PixelHeight();
	}
	// Confirmed at once, as on every backend; later changes by the window
	// manager arrive from the event thread.
	if (sendMoved)
		Deliver(moved);
	if (sendResized)
		Deliver(resized);
	return B_OK;
}

status_t X11Backend::SetSizeLimits(WindowId id, const SizeLimits& limits)
{
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	window->limits = limits;
	ApplyHints(*window);
	xcb_flush(fConnection);
	return B_OK;
}

status_t X11Backend::SetFlags(WindowId id, uint32 flags)
{
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	// Override-redirect cannot change on a mapped window; pop-ups stay what they were made.
	window->flags = (flags & ~kPopup) | (window->flags & kPopup);
	bool fullScreen = IsFullScreen(*window);
	if (fullScreen != window->fullScreen) {
		window->fullScreen = fullScreen;
		IntRect geometry = NativeGeometry(*window);
		uint32 values[] = {uint32(geometry.left), uint32(geometry.top),
		                   uint32(geometry.PixelWidth()), uint32(geometry.PixelHeight())};
		xcb_configure_window(fConnection, window->xid,
		                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
		                             XCB_CONFIG_WINDOW_HEIGHT,
		                     values);
	}
	ApplyHints(*window);
	xcb_flush(fConnection);
	return B_OK;
}

xcb_get_property_cookie_t X11Backend::AskWindowManager()
{
	return xcb_get_property(fConnection, 0, fScreen->root, fAtoms.netSupportingWmCheck,
	                        XCB_ATOM_WINDOW, 0, 1);
}

bool X11Backend::WindowManagerRunning(xcb_get_property_cookie_t asked)
{
	auto reply = xcb_get_property_reply(fConnection, asked, nullptr);
	bool running = reply != nullptr && xcb_get_property_value_length(reply) >= 4;
	free(reply);
	return running;
}

status_t X11Backend::Show(WindowId id)
{
	// Answered with the framebuffer's attach, not in a round trip before it.
	xcb_get_property_cookie_t manager = AskWindowManager();
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = Find(id);
	if (window == nullptr || window->mapped) {
		xcb_discard_reply(fConnection, manager.sequence);
		return window == nullptr ? B_BAD_VALUE : B_OK;
	}
	// A shown window draws at once. Its framebuffer is shared now, before the
	// window manager's work on the map holds up the server's answer.
	int32 width = window->frame.PixelWidth();
	int32 height = window->frame.PixelHeight();
	if (window->pixels == nullptr && AcceptableSize(width, height))
		AllocatePixels(*window, width, height);
	PrepareSpare(*window);
	xcb_map_window(fConnection, window->xid);
	uint32 above[] = {XCB_STACK_MODE_ABOVE};
	xcb_configure_window(fConnection, window->xid, XCB_CONFIG_WINDOW_STACK_MODE, above);
	window->mapped = true;
	EndStartupOnMap(*window);
	xcb_flush(fConnection);
	// Without a window manager nobody gives a new window the focus. The map
	// notify that acts on this waits for the lock.
	window->wantsFocus =
	        !WindowManagerRunning(manager) && (window->flags & (kPopup | kAvoidFocus)) == 0;
	return B_OK;
}

status_t X11Backend::Hide(WindowId id)
{
	Event ended;
	bool abandoned;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		if (!window->mapped)
			return B_OK;
		abandoned = AbandonDragOf(id, &ended);
		Unmap(*window);
	}
	if (abandoned)
		Deliver(ended);
	return B_OK;
}

// Withdraws a window; fLock held.
void X11Backend::Unmap(X11Window& window)
{
	xcb_unmap_window(fConnection, window.xid);
	if (fPointerGrab == window.id)
		fPointerGrab = kNoWindow; // the server ends a grab whose window becomes unviewable
	// ICCCM: withdrawing a managed window also takes a synthetic UnmapNotify to the root.
	if ((window.flags & kPopup) == 0) {
		xcb_unmap_notify_event_t unmap = {};
		unmap.response_type = XCB_UNMAP_NOTIFY;
		unmap.event = fScreen->root;
		unmap.window = window.xid;
		xcb_send_event(fConnection, 0, fScreen->root,
		               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
		               reinterpret_cast<const char*>(&unmap));
	}
	window.mapped = false;
	window.wantsFocus = false;
	xcb_flush(fConnection);
}

status_t X11Backend::Activate(WindowId id)
{
	bool noManager = !WindowManagerRunning(AskWindowManager());
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	if (!window->mapped || (window->flags & (kPopup | kAvoidFocus)) != 0)
		return B_OK;
	uint32 above[] = {XCB_STACK_MODE_ABOVE};
	xcb_configure_window(fConnection, window->xid, XCB_CONFIG_WINDOW_STACK_MODE, above);
	if (noManager) {
		// Not the last event's time: a focus change since then (a window
		// mapped and focused) would make the server ignore this request.
		xcb_set_input_focus(fConnection, XCB_INPUT_FOCUS_PARENT, window->xid, XCB_CURRENT_TIME);
	} else {
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = window->xid;
		message.type = fAtoms.netActiveWindow;
		message.data.data32[0] = 1; // from an application
		message.data.data32[1] = fLastTime;
		xcb_send_event(fConnection, 0, fScreen->root,
		               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
		               reinterpret_cast<const char*>(&message));
	}
	xcb_flush(fConnection);
	return B_OK;
}

} // namespace Display
