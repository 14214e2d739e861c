// The X11 backend's connection: start-up, the screen, and the event thread
// that reads X events and hands them to the handlers.
#include "X11Backend.h"

#include "X11Window.h"

#include <xcb/bigreq.h>
#include <xcb/randr.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

namespace Display {

namespace {

// A true-colour visual of the given depth with 8-bit red, green and blue in
// the byte order our framebuffers use, or null.
const xcb_visualtype_t* FindTrueColorVisual(xcb_screen_t* screen, uint8_t depth)
{
	// A screen lists its depths, and each depth has its own list of visuals, so the search is
	// nested. The first match wins.
	for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0;
	     xcb_depth_next(&depths)) {
		if (depths.data->depth != depth)
			continue;
		for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
		     xcb_visualtype_next(&visuals)) {
			const xcb_visualtype_t* visual = visuals.data;
			// The three masks put red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so
			// pixel 0x112233 has red 0x11, green 0x22 and blue 0x33. A visual with red and blue
			// swapped is passed over, because pixels are not converted on their way to the server.
			if (visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000 &&
			    visual->green_mask == 0xff00 && visual->blue_mask == 0xff)
				return visual;
		}
	}
	return nullptr;
}

} // namespace

// Returns null with `*error` filled when no usable server answers. The half-built backend is then
// destroyed here, and its destructor joins the event thread, which Init has already released.
std::unique_ptr<Backend> X11Backend::Create(const Options& options, std::string* error)
{
	std::unique_ptr<X11Backend> backend(new X11Backend());
	if (backend->Init(options, error) != B_OK)
		return nullptr;
	return backend;
}

// Runs in a fixed order: make the thread, call `started`, connect, release the thread. The release
// happens on failure too, otherwise the thread would wait forever and the join in the destructor
// would hang.
status_t X11Backend::Init(const Options& options, std::string* error)
{
	// The event thread is made first and waits for the connection: once the
	// caller's work loads libraries, a new thread would wait for that.
	fEventThread = std::thread([this] {
		// Its requests (the keymap's) may meet a server that just ended:
		// the write then fails instead of raising SIGPIPE in the process.
		sigset_t pipe;
		sigemptyset(&pipe);
		sigaddset(&pipe, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
		if (AwaitConnection())
			EventLoop();
	});
	if (options.started)
		options.started();
	status_t status = Connect(options, error);
	ReleaseEventThread(status == B_OK);
	return status;
}

// Blocks the event thread until Connect has finished, and returns whether there is a connection to
// read from. The predicate also covers a release that came before the wait began, when the
// notification would otherwise be missed.
bool X11Backend::AwaitConnection()
{
	std::unique_lock<std::mutex> locker(fStartLock);
	fStartChanged.wait(locker, [this] { return fStart != Start::kWaiting; });
	return fStart == Start::kConnected;
}

// Setting the state under fStartLock also publishes what Connect wrote: the event thread takes the
// same lock before it reads fConnection, fAtoms or the extension flags, none of which has a lock
// of its own at start.
void X11Backend::ReleaseEventThread(bool connected)
{
	std::lock_guard<std::mutex> locker(fStartLock);
	fStart = connected ? Start::kConnected : Start::kFailed;
	fStartChanged.notify_all();
}

// Sets up what the event thread and later requests rely on. The order matters: the visual needs
// the screen, the extension queries use answers asked for by PrefetchExtensions, and the utility
// window's selection events need the clipboard atom. A failure leaves fConnection for the
// destructor to close.
status_t X11Backend::Connect(const Options& options, std::string* error)
{
	fAppName = options.appName.empty() ? "vistel" : options.appName;
	int screenNumber = 0;
	// A null name makes xcb_connect take the display from the DISPLAY variable, which is why the
	// error text below falls back to the same variable.
	const char* displayName = options.displayName.empty() ? nullptr : options.displayName.c_str();
	fConnection = xcb_connect(displayName, &screenNumber);
	if (fConnection == nullptr || xcb_connection_has_error(fConnection)) {
		const char* display = displayName != nullptr ? displayName : getenv("DISPLAY");
		*error = std::string("cannot connect to the X server ") + (display ? display : "");
		return B_ERROR;
	}
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
	// xcb_connect stored the screen number from the display name, so ":0.1" gives 1 and the
	// iterator moves one step past the first root.
	for (int i = 0; i < screenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	fScreen = screens.data;
	// The null test comes first because FindVisual reads fScreen. The byte order matters since
	// 32-bit pixels are sent as they lie in memory: 0x00112233 must travel as the bytes 33 22 11
	// 00.
	if (fScreen == nullptr || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
	    !FindVisual()) {
		*error = "the X server offers no 24-bit true colour visual with 32-bit pixels";
		return B_ERROR;
	}
	// Optional, unlike FindVisual: without such a visual fAlphaVisual stays 0 and start-up goes
	// on.
	FindAlphaVisual();
	// Sent before the atoms so that the answers arrive in the same round trip that InternAtoms
	// waits for.
	PrefetchExtensions();
	InternAtoms();
	InitDesktopIdentity(options);
	QueryExtensions();
	// The option can only switch shared memory off. This has to follow QueryExtensions, which
	// overwrites fHasShm.
	fHasShm = fHasShm && options.sharedMemory;
	if (!HasKeyboardExtension()) {
		*error = "the X server has no XKB keyboard extension";
		return B_ERROR;
	}

	// An input-only window of one pixel that is not mapped here. It gives the connection an
	// address for selections and for the quit message. Property changes are selected on it so that
	// HandlePropertyNotify hears of data other programs store there.
	fUtilityWindow = xcb_generate_id(fConnection);
	uint32 values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fUtilityWindow, fScreen->root, -10, -10, 1,
	                  1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
	                  values);
	// Asks to be told when CLIPBOARD changes owner, or when its owner's window or client goes
	// away. Core X events tell only the owner that loses a selection, so other changes would go
	// unnoticed.
	if (fHasXfixes) {
		xcb_xfixes_select_selection_input(
		        fConnection, fUtilityWindow, fAtoms.clipboard,
		        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
		                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
		                XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
	}
	if (fHasRandr)
		xcb_randr_select_input(fConnection, fScreen->root, XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE);
	// Written without fLock, which is possible because the event thread is still held back and no
	// caller has the backend yet.
	fScreenFrame = QueryScreenFrame();
	xcb_flush(fConnection);
	return B_OK;
}

// Stops the event thread first and frees afterwards, since its handlers use the windows, the
// keyboard state and the connection. It also runs after a failed Init, when the thread returns by
// itself and there may be no window to free.
X11Backend::~X11Backend()
{
	if (fEventThread.joinable() && fStart == Start::kConnected) {
		// Must come before the quit message: the event thread answers selection requests, so it
		// has to be running while another program fetches the contents.
		HandOverClipboard();
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = fUtilityWindow;
		message.type = fAtoms.quit;
		// With an empty event mask the server delivers the message to the client that created the
		// window, which is this one. That wakes the event thread from its blocking wait, and
		// HandleEvent returns false on it. Without the flush below, the message could stay in the
		// output buffer and the join would never end.
		xcb_send_event(fConnection, 0, fUtilityWindow, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&message));
		xcb_flush(fConnection);
	}
	if (fEventThread.joinable())
		fEventThread.join();
	{
		// The thread is gone by now, but the framebuffer helpers expect fLock to be held.
		std::lock_guard<std::mutex> locker(fLock);
		for (auto& [id, window] : fWindows) {
			FreePixels(*window);
			xcb_free_gc(fConnection, window->gc);
			xcb_destroy_window(fConnection, window->xid);
		}
		fWindows.clear();
		DropSpare();
	}
	free(fHeldEvent);
	// Keyboard state belongs to the event thread, so it may be released here only after the join.
	FreeKeyboard();
	if (fConnection != nullptr)
		xcb_disconnect(fConnection);
}

// Picks the visual and colormap for depth 24 and returns false when the server cannot take 32-bit
// pixels at that depth. Needs fConnection and fScreen.
bool X11Backend::FindVisual()
{
	bool bpp32 = false;
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
	     xcb_format_next(&formats)) {
		// Depth counts the bits that carry colour, bits_per_pixel the room a pixel takes in an
		// image. A server may pack depth 24 into 24 bits, and rows of uint32 pixels would then be
		// misread.
		if (formats.data->depth == 24 && formats.data->bits_per_pixel == 32)
			bpp32 = true;
	}
	if (!bpp32)
		return false;
	const xcb_visualtype_t* visual = FindTrueColorVisual(fScreen, 24);
	if (visual == nullptr)
		return false;
	fVisual = visual->visual_id;
	fDepth = 24;
	// The default colormap fits only the root's visual. A window created with another visual needs
	// a colormap made for that visual, or the server refuses it with a BadMatch error.
	if (fVisual == fScreen->root_visual) {
		fColormap = fScreen->default_colormap;
	} else {
		fColormap = xcb_generate_id(fConnection);
		xcb_create_colormap(fConnection, XCB_COLORMAP_ALLOC_NONE, fColormap, fScreen->root,
		                    fVisual);
	}
	return true;
}

// A 32-bit visual with alpha, where the server has one (Composite).
void X11Backend::FindAlphaVisual()
{
	const xcb_visualtype_t* visual = FindTrueColorVisual(fScreen, 32);
	if (visual == nullptr)
		return;
	fAlphaVisual = visual->visual_id;
	// Depth 32 cannot borrow the 24-bit colormap, so it gets its own.
	fAlphaColormap = xcb_generate_id(fConnection);
	xcb_create_colormap(fConnection, XCB_COLORMAP_ALLOC_NONE, fAlphaColormap, fScreen->root,
	                    fAlphaVisual);
}

// Fills fAtoms and fStartupAtoms from one table of target and name. A new atom needs a field and a
// row here; without the row the field stays 0, which is XCB_ATOM_NONE.
void X11Backend::InternAtoms()
{
	struct Name
	{
		xcb_atom_t* atom;
		const char* name;
	};
	X11Atoms& a = fAtoms;
	const Name names[] = {{&a.wmProtocols, "WM_PROTOCOLS"},
	                      {&a.wmDeleteWindow, "WM_DELETE_WINDOW"},
	                      {&a.wmState, "WM_STATE"},
	                      {&a.utf8String, "UTF8_STRING"},
	                      {&a.netWmName, "_NET_WM_NAME"},
	                      {&a.netWmState, "_NET_WM_STATE"},
	                      {&a.netWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
	                      {&a.netWmStateModal, "_NET_WM_STATE_MODAL"},
	                      {&a.netWmStateAbove, "_NET_WM_STATE_ABOVE"},
	                      {&a.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
	                      {&a.netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
	                      {&a.netWmWindowTypeDialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
	                      {&a.netWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
	                      {&a.netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
	                      {&a.netActiveWindow, "_NET_ACTIVE_WINDOW"},
	                      {&a.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
	                      {&a.motifWmHints, "_MOTIF_WM_HINTS"},
	                      {&a.clipboard, "CLIPBOARD"},
	                      {&a.targets, "TARGETS"},
	                      {&a.timestamp, "TIMESTAMP"},
	                      {&a.multiple, "MULTIPLE"},
	                      {&a.incr, "INCR"},
	                      {&a.text, "TEXT"},
	                      {&a.string, "STRING"},
	                      {&a.atomPair, "ATOM_PAIR"},
	                      {&a.selectionProperty, "_VISTEL_SELECTION"},
	                      {&a.quit, "_VISTEL_QUIT"},
	                      {&a.netWmPid, "_NET_WM_PID"},
	                      {&a.xdndAware, "XdndAware"},
	                      {&a.xdndEnter, "XdndEnter"},
	                      {&a.xdndPosition, "XdndPosition"},
	                      {&a.xdndStatus, "XdndStatus"},
	                      {&a.xdndLeave, "XdndLeave"},
	                      {&a.xdndDrop, "XdndDrop"},
	                      {&a.xdndFinished, "XdndFinished"},
	                      {&a.xdndSelection, "XdndSelection"},
	                      {&a.xdndTypeList, "XdndTypeList"},
	                      {&a.xdndActionCopy, "XdndActionCopy"},
	                      {&a.xdndDirectSave, "XdndDirectSave0"},
	                      {&a.textPlain, "text/plain"},
	                      {&a.clipboardManager, "CLIPBOARD_MANAGER"},
	                      {&a.saveTargets, "SAVE_TARGETS"},
	                      {&fStartupAtoms.netWmIcon, "_NET_WM_ICON"},
	                      {&fStartupAtoms.netStartupId, "_NET_STARTUP_ID"},
	                      {&fStartupAtoms.startupInfoBegin, "_NET_STARTUP_INFO_BEGIN"},
	                      {&fStartupAtoms.startupInfo, "_NET_STARTUP_INFO"}};
	std::vector<xcb_intern_atom_cookie_t> cookies;
	// All requests go out before the first reply is read, so the whole table costs about one round
	// trip instead of one for each name. The 0 asks the server to create names it does not know
	// yet.
	for (const Name& name : names)
		cookies.push_back(xcb_intern_atom(fConnection, 0, strlen(name.name), name.name));
	for (size_t i = 0; i < cookies.size(); i++) {
		// Cookies and names share their index, so reply i belongs to row i. A failed reply leaves
		// XCB_ATOM_NONE, and free accepts the null.
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection, cookies[i], nullptr);
		*names[i].atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
		free(reply);
	}
}

// Sets the extension flags, the event bases and the request limit. Needs PrefetchExtensions to
// have run for the saving in round trips.
void X11Backend::QueryExtensions()
{
	// Every question goes out before any answer is read: the start waits for
	// two round trips (presence, then versions) instead of one per request.
	// The presence queries were sent with the atoms (PrefetchExtensions).
	// Big requests are enabled beside the versions (the presence is in).
	xcb_prefetch_maximum_request_length(fConnection);
	xcb_shm_query_version_cookie_t shmCookie = xcb_shm_query_version(fConnection);
	// This waits for the prefetched answer if it is not in yet. The reply belongs to xcb's cache
	// and must not be freed, unlike the version replies further down.
	const xcb_query_extension_reply_t* randr = xcb_get_extension_data(fConnection, &xcb_randr_id);
	const xcb_query_extension_reply_t* shape = xcb_get_extension_data(fConnection, &xcb_shape_id);
	const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(fConnection, &xcb_xfixes_id);
	const bool hasRandr = randr != nullptr && randr->present;
	const bool hasShape = shape != nullptr && shape->present;
	const bool hasXfixes = xfixes != nullptr && xfixes->present;
	// Each cookie is filled, and later read, only under its own presence flag. An extension
	// request to a server without that extension would shut the xcb connection down.
	xcb_randr_query_version_cookie_t randrCookie{};
	xcb_shape_query_version_cookie_t shapeCookie{};
	xcb_xfixes_query_version_cookie_t xfixesCookie{};
	if (hasRandr)
		randrCookie = xcb_randr_query_version(fConnection, 1, 3);
	if (hasShape)
		shapeCookie = xcb_shape_query_version(fConnection);
	if (hasXfixes)
		xfixesCookie = xcb_xfixes_query_version(fConnection, 5, 0);

	auto shm = xcb_shm_query_version_reply(fConnection, shmCookie, nullptr);
	fHasShm = shm != nullptr;
	// Version 1.1 gives false and 1.2 gives true.
	fShmFiles = shm != nullptr && (shm->major_version > 1 || shm->minor_version >= 2);
	free(shm);
	if (hasRandr) {
		auto version = xcb_randr_query_version_reply(fConnection, randrCookie, nullptr);
		// Version 1.3 brought the primary output and the "current" resources request that
		// QueryScreenFrame uses. With 1.2 the flag stays false and the root window's size is used.
		fHasRandr =
		        version != nullptr && (version->major_version > 1 || version->minor_version >= 3);
		// The server assigns extension event numbers at run time, so HandleEvent compares against
		// this base plus the event's offset.
		fRandrEventBase = randr->first_event;
		free(version);
	}
	if (hasShape) {
		// Input shapes came with version 1.1.
		auto version = xcb_shape_query_version_reply(fConnection, shapeCookie, nullptr);
		fHasShape =
		        version != nullptr && (version->major_version > 1 || version->minor_version >= 1);
		free(version);
	}
	if (hasXfixes) {
		auto version = xcb_xfixes_query_version_reply(fConnection, xfixesCookie, nullptr);
		// A client has to announce its XFixes version before using other XFixes requests, so
		// Connect selects selection events only after this.
		fHasXfixes = version != nullptr && version->major_version >= 1;
		fXfixesEventBase = xfixes->first_event;
		free(version);
	}
	// xcb counts request length in units of four bytes: 65535 units make 262140 bytes. The call
	// waits for the big-requests answer prefetched above.
	fMaxRequestBytes = xcb_get_maximum_request_length(fConnection) * 4;
}

// Only sends queries and reads no answer, so it does not wait for the server.
void X11Backend::PrefetchExtensions()
{
	for (xcb_extension_t* extension :
	     {&xcb_big_requests_id, &xcb_shm_id, &xcb_randr_id, &xcb_shape_id, &xcb_xfixes_id})
		xcb_prefetch_extension_data(fConnection, extension);
	PrefetchKeyboard();
}

// The primary output's CRTC, else the first active CRTC, else the root window.
IntRect X11Backend::QueryScreenFrame()
{
	IntRect rootFrame =
	        IntRect::FromSize(0, 0, fScreen->width_in_pixels, fScreen->height_in_pixels);
	if (!fHasRandr)
		return rootFrame;
	// A null reply means no primary is known. The first pass below then skips each output and the
	// second pass decides.
	auto primary = xcb_randr_get_output_primary_reply(
	        fConnection, xcb_randr_get_output_primary(fConnection, fScreen->root), nullptr);
	auto resources = xcb_randr_get_screen_resources_current_reply(
	        fConnection, xcb_randr_get_screen_resources_current(fConnection, fScreen->root),
	        nullptr);
	IntRect result = rootFrame;
	if (resources != nullptr) {
		xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources);
		int count = xcb_randr_get_screen_resources_current_outputs_length(resources);
		bool found = false;
		// Pass 0 looks at the primary output alone, pass 1 at each in the server's order. With
		// outputs A, B, C and primary B switched off, pass 0 tries B and finds nothing, then pass
		// 1 takes A if it is active. If nothing is active, the root frame stays.
		for (int pass = 0; pass < 2 && !found; pass++) {
			for (int i = 0; i < count && !found; i++) {
				if (pass == 0 && (primary == nullptr || outputs[i] != primary->output))
					continue;
				auto output = xcb_randr_get_output_info_reply(
				        fConnection,
				        xcb_randr_get_output_info(fConnection, outputs[i],
				                                  resources->config_timestamp),
				        nullptr);
				// An output that is unplugged or switched off has no CRTC and so no place on the
				// screen.
				if (output != nullptr && output->crtc != XCB_NONE) {
					auto crtc = xcb_randr_get_crtc_info_reply(
					        fConnection,
					        xcb_randr_get_crtc_info(fConnection, output->crtc,
					                                resources->config_timestamp),
					        nullptr);
					if (crtc != nullptr && crtc->width > 0 && crtc->height > 0) {
						// The position is relative to the root, so a monitor to the right of a
						// 1920-pixel one starts at x 1920 rather than 0.
						result = IntRect::FromSize(crtc->x, crtc->y, crtc->width, crtc->height);
						found = true;
					}
					free(crtc);
				}
				free(output);
			}
		}
	}
	// `outputs` points into this reply, so it can be freed only after the loops.
	free(resources);
	free(primary);
	return result;
}

// The set is the same for every X server, so no lock is needed.
uint32 X11Backend::Capabilities() const
{
	return kCanReadBack | kCanClipboard | kCanDrag | kCanPopups | kCanFullScreen | kSharedClipboard;
}

IntRect X11Backend::ScreenFrame()
{
	// The event thread replaces the frame when the screen changes, so the copy is made under the
	// lock.
	std::lock_guard<std::mutex> locker(fLock);
	return fScreenFrame;
}

void X11Backend::SetListener(DisplayListener* listener)
{
	// The event thread copies the pointer under the same lock and calls it after unlocking. Null
	// means that nobody is told.
	std::lock_guard<std::mutex> locker(fLock);
	fListener = listener;
}

xcb_window_t X11Backend::NativeWindow(WindowId id)
{
	// Find expects fLock to be held. An unknown id gives 0, which is no X window.
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = Find(id);
	return window != nullptr ? window->xid : 0;
}

// ---- Event thread ----

void X11Backend::EventLoop()
{
	fEventThreadId = std::this_thread::get_id();
	// Only key events need the keymap: it loads here, beside the window's
	// set-up on the caller's thread, and before the first event.
	LoadKeyboard();
	// Each event is allocated by xcb and freed right after its handler, so a handler must copy
	// what it wants to keep.
	while (xcb_generic_event_t* event = NextEvent()) {
		bool goOn = HandleEvent(event);
		free(event);
		if (!goOn)
			return;
	}
	// The connection broke: nothing will answer a clipboard read any more.
	DisplayListener* listener;
	{
		std::lock_guard<std::mutex> locker(fLock);
		// A reader may be blocked on fReadDone. Marking the read as failed before waking it lets
		// it return; a read that had already finished keeps its own status.
		if (fRead.active && !fRead.done) {
			fRead.status = B_IO_ERROR;
			fRead.done = true;
			fReadDone.notify_all();
		}
		fLost = true;
		listener = fListener;
	}
	// Called without fLock, so the listener may call back into the backend. The mutex is not
	// recursive, and such a call would otherwise deadlock.
	if (listener != nullptr)
		listener->DisplayLost();
}

// The next event, with bursts of motion and of configure events for one
// window collapsed into their last event.
xcb_generic_event_t* X11Backend::NextEvent()
{
	// An event held back by the previous call comes first, which keeps the server's order.
	xcb_generic_event_t* event = fHeldEvent;
	fHeldEvent = nullptr;
	if (event == nullptr)
		event = WaitForEvent();
	if (event == nullptr)
		return nullptr;
	while (true) {
		// The top bit only marks events sent by another client through SendEvent, so it is masked
		// off before comparing.
		uint8 type = event->response_type & 0x7f;
		if (type != XCB_MOTION_NOTIFY && type != XCB_CONFIGURE_NOTIFY)
			return event;
		// Looks only at events xcb has already read and never waits, so collapsing adds no delay
		// to the last event of a burst.
		xcb_generic_event_t* next = xcb_poll_for_queued_event(fConnection);
		if (next == nullptr)
			return event;
		bool sameKind = (next->response_type & 0x7f) == type;
		if (sameKind && type == XCB_MOTION_NOTIFY) {
			auto a = reinterpret_cast<xcb_motion_notify_event_t*>(event);
			auto b = reinterpret_cast<xcb_motion_notify_event_t*>(next);
			// A change of buttons or modifiers ends the burst, because the skipped position would
			// belong to another state.
			sameKind = a->event == b->event && a->state == b->state;
		} else if (sameKind) {
			sameKind = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window ==
			           reinterpret_cast<xcb_configure_notify_event_t*>(next)->window;
		}
		if (!sameKind) {
			// The event that ends a burst cannot be put back into xcb's queue, so it waits here.
			// For motion to 10, 12 and 15 followed by a button press, this call returns the motion
			// to 15 and the next one the press.
			fHeldEvent = next;
			return event;
		}
		free(event);
		event = next;
	}
}

// The next X event; while a drop waits for its target, waiting is bounded
// so a target that never answers cannot hold the drag forever.
xcb_generic_event_t* X11Backend::WaitForEvent()
{
	while (true) {
		// Read anew on each turn, since the handling of a drop can change it between waits.
		bigtime_t deadline = DragDeadline();
		if (deadline == 0)
			return xcb_wait_for_event(fConnection);
		// Must come before poll(): an event xcb has already read sits in its queue, where the
		// descriptor no longer shows it as readable.
		if (xcb_generic_event_t* event = xcb_poll_for_event(fConnection))
			return event;
		// xcb_poll_for_event returns null both for "nothing yet" and for a broken connection. Only
		// the second may end EventLoop.
		if (xcb_connection_has_error(fConnection))
			return nullptr;
		bigtime_t left = deadline - MonotonicNow();
		pollfd descriptor = {xcb_get_file_descriptor(fConnection), POLLIN, 0};
		// The wait is rounded up to whole milliseconds: 2500 microseconds left give 3, and 400
		// give 1, so the loop does not spin with a timeout of 0. A result other than 0, such as
		// readable data or an interrupted call, just starts another turn.
		if (left <= 0 || poll(&descriptor, 1, int(left / 1000) + 1) == 0)
			ExpireDrag();
	}
}

// Returns false when the thread should stop.
bool X11Backend::HandleEvent(xcb_generic_event_t* event)
{
	// Masked as in NextEvent, so events sent by other clients, such as a window manager's
	// ConfigureNotify, reach the same cases.
	uint8 type = event->response_type & 0x7f;
	switch (type) {
	case 0:
		return true; // an error of an unchecked request: nothing waits for it
	case XCB_KEY_PRESS:
	case XCB_KEY_RELEASE:
		HandleKey(reinterpret_cast<xcb_key_press_event_t*>(event), type == XCB_KEY_PRESS);
		return true;
	case XCB_BUTTON_PRESS:
	case XCB_BUTTON_RELEASE:
		HandleButton(reinterpret_cast<xcb_button_press_event_t*>(event), type == XCB_BUTTON_PRESS);
		return true;
	case XCB_MOTION_NOTIFY:
		HandleMotion(reinterpret_cast<xcb_motion_notify_event_t*>(event));
		return true;
	case XCB_LEAVE_NOTIFY:
		HandleCrossing(reinterpret_cast<xcb_leave_notify_event_t*>(event));
		return true;
	case XCB_FOCUS_IN:
	case XCB_FOCUS_OUT:
		HandleFocus(reinterpret_cast<xcb_focus_in_event_t*>(event), type == XCB_FOCUS_IN);
		return true;
	case XCB_KEYMAP_NOTIFY:
		HandleKeymap(reinterpret_cast<xcb_keymap_notify_event_t*>(event));
		return true;
	case XCB_EXPOSE:
		HandleExpose(reinterpret_cast<xcb_expose_event_t*>(event));
		return true;
	case XCB_CONFIGURE_NOTIFY:
		HandleConfigure(reinterpret_cast<xcb_configure_notify_event_t*>(event));
		return true;
	case XCB_MAP_NOTIFY:
		HandleMap(reinterpret_cast<xcb_map_notify_event_t*>(event));
		return true;
	case XCB_CLIENT_MESSAGE: {
		auto message = reinterpret_cast<xcb_client_message_event_t*>(event);
		// Both the window and the type must match, so a client message to an ordinary window
		// cannot stop the thread.
		if (message->window == fUtilityWindow && message->type == fAtoms.quit)
			return false;
		// Drag messages get the first look; what HandleDragMessage does not claim goes on to the
		// general handler.
		if (!HandleDragMessage(message))
			HandleClientMessage(message);
		return true;
	}
	case XCB_SELECTION_REQUEST:
		HandleSelectionRequest(reinterpret_cast<xcb_selection_request_event_t*>(event));
		return true;
	case XCB_SELECTION_NOTIFY:
		HandleSelectionNotify(reinterpret_cast<xcb_selection_notify_event_t*>(event));
		return true;
	case XCB_SELECTION_CLEAR:
		HandleSelectionClear();
		return true;
	case XCB_PROPERTY_NOTIFY:
		HandlePropertyNotify(reinterpret_cast<xcb_property_notify_event_t*>(event));
		return true;
	default:
		break;
	}
	// Extension events have no fixed numbers and cannot be case labels. Each test needs its flag
	// or a base other than 0, because the base of an absent extension says nothing.
	if (fXkbEventBase != 0 && type == fXkbEventBase) {
		HandleXkb(event);
	} else if (fHasXfixes && type == fXfixesEventBase + XCB_XFIXES_SELECTION_NOTIFY) {
		HandleOwnerChange(event);
	} else if (fHasRandr && type == fRandrEventBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY) {
		// Asked before fLock is taken, because it waits for several replies and would hold up
		// callers on other threads. The lock covers only the store and the copy of the listener.
		IntRect frame = QueryScreenFrame();
		DisplayListener* listener;
		{
			std::lock_guard<std::mutex> locker(fLock);
			fScreenFrame = frame;
			listener = fListener;
		}
		if (listener != nullptr)
			listener->ScreenChanged(frame);
	}
	return true;
}

} // namespace Display
