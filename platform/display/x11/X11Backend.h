// The X11 display backend: real top-level windows through xcb, presenting
// through MIT-SHM, keys through xkbcommon, the CLIPBOARD selection.
#pragma once

#include "../Backend.h"
#include "../Display.h"
#include "../private/InputHelpers.h"
#include "../private/SinkRegistry.h"
#include "X11SpareFramebuffer.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <bitset>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace Display {

struct X11Window;

// Atoms the backend uses, interned once at start.
struct X11Atoms
{
	xcb_atom_t wmProtocols, wmDeleteWindow, wmState, utf8String, netWmName, netWmState,
	        netWmStateFullscreen, netWmStateModal, netWmStateAbove, netWmWindowType,
	        netWmWindowTypeNormal, netWmWindowTypeDialog, netWmWindowTypeUtility,
	        netWmWindowTypePopupMenu, netActiveWindow, netSupportingWmCheck, motifWmHints,
	        clipboard, targets, timestamp, multiple, incr, text, string, atomPair,
	        selectionProperty, quit, netWmPid, xdndAware, xdndEnter, xdndPosition, xdndStatus,
	        xdndLeave, xdndDrop, xdndFinished, xdndSelection, xdndTypeList, xdndActionCopy,
	        xdndDirectSave, textPlain, clipboardManager, saveTargets;
};

// A connection to an X server.
//
// Threads: requests come from any thread and are serialised by fLock (xcb
// itself is thread-safe); the event thread, started at creation and stopped
// in the destructor, reads every X event, keeps the pointer, keyboard and
// window state and calls the sinks and the listener with fLock released.
// Owns the connection, its windows with their framebuffers (shared memory
// segments when the server supports MIT-SHM), the keymap and the clipboard
// contents it serves.
class X11Backend : public Backend
{
public:
	static std::unique_ptr<Backend> Create(const Options& options, std::string* error);
	~X11Backend() override;

	const char* Name() const override { return "x11"; }
	uint32 Capabilities() const override;
	IntRect ScreenFrame() override;

	status_t CreateWindow(const WindowSpec& request, EventSink* sink, WindowId* id) override;
	status_t DestroyWindow(WindowId id) override;
	status_t SetTitle(WindowId id, const char* utf8Title) override;
	status_t SetFrame(WindowId id, const IntRect& frame) override;
	status_t SetSizeLimits(WindowId id, const SizeLimits& limits) override;
	status_t SetFlags(WindowId id, uint32 flags) override;
	status_t Show(WindowId id) override;
	status_t Hide(WindowId id) override;
	status_t Activate(WindowId id) override;

	status_t GetFramebuffer(WindowId id, int32 width, int32 height, Framebuffer* buffer) override;
	status_t Present(WindowId id, const IntRect* rects, int32 count) override;
	status_t ReadPixels(WindowId id, const IntRect& rect, std::vector<uint32>* pixels) override;

	PointerState Pointer() override;
	status_t SetPointerGrab(WindowId id, bool grab) override;

	status_t SetClipboard(ClipboardContent content) override;
	status_t ClipboardTypes(std::vector<std::string>* mimeTypes) override;
	status_t ReadClipboard(const std::string& mimeType, std::vector<uint8>* data) override;
	bool OwnsClipboard() override;
	void HandOverClipboard() override;
	status_t StartDrag(const DragRequest& request) override;
	status_t CompleteStartup(WindowId id, const std::string& startupId) override;
	void SetListener(DisplayListener* listener) override;

	// The X window of a backend window (for tests that check it from outside).
	xcb_window_t NativeWindow(WindowId id);
	bool UsesSharedMemory() const { return fHasShm; }

private:
	X11Backend() = default;
	status_t Init(const Options& options, std::string* error);
	status_t Connect(const Options& options, std::string* error);
	bool AwaitConnection();
	void ReleaseEventThread(bool connected);
	void InternAtoms();
	bool FindVisual();
	void FindAlphaVisual();
	void PrefetchExtensions();
	void PrefetchKeyboard();
	void QueryExtensions();
	IntRect QueryScreenFrame();

	// Event thread.
	void EventLoop();
	xcb_generic_event_t* NextEvent();
	xcb_generic_event_t* WaitForEvent();
	bool HandleEvent(xcb_generic_event_t* event);
	void HandleConfigure(const xcb_configure_notify_event_t* event);
	void HandleButton(const xcb_button_press_event_t* event, bool press);
	void HandleMotion(const xcb_motion_notify_event_t* event);
	void HandleCrossing(const xcb_leave_notify_event_t* event);
	void HandleKey(const xcb_key_press_event_t* event, bool press);
	void HandleFocus(const xcb_focus_in_event_t* event, bool in);
	void HandleKeymap(const xcb_keymap_notify_event_t* event);
	void HandleClientMessage(const xcb_client_message_event_t* event);
	void HandleExpose(const xcb_expose_event_t* event);
	void HandleMap(const xcb_map_notify_event_t* event);
	void HandleXkb(xcb_generic_event_t* event);
	void Deliver(const Event& event) { fSinks.Deliver(event); }

	// Windows (fLock held).
	X11Window* Find(WindowId id);
	X11Window* FindNative(xcb_window_t xid);
	bool IsFullScreen(const X11Window& window) const;
	IntRect NativeGeometry(const X11Window& window) const;
	void ApplyHints(X11Window& window);
	void ApplyNetState(X11Window& window, bool fullScreen);
	void ApplyMotifHints(const X11Window& window, bool fullScreen);
	void ApplyTitle(const X11Window& window);
	xcb_get_property_cookie_t AskWindowManager();
	bool WindowManagerRunning(xcb_get_property_cookie_t asked);
	void Unmap(X11Window& window);

	// Icon, client machine and startup notification (X11Startup.cpp; fLock
	// held but for InitDesktopIdentity).
	void InitDesktopIdentity(const Options& options);
	void ApplyDesktopIdentity(const X11Window& window);
	void SendStartupRemove(const std::string& startupId);
	void EndStartupOnMap(X11Window& window);

	// Framebuffers (fLock held).
	status_t AllocatePixels(X11Window& window, int32 width, int32 height);
	uint8* ShareFile(size_t bytes, xcb_shm_seg_t* segment);
	uint8* ShareSegment(size_t bytes, xcb_shm_seg_t* segment);
	bool Attached(xcb_void_cookie_t attach, void* pixels, size_t bytes);
	void PrepareSpare(const X11Window& window);
	bool TakeSpare(size_t bytes, uint8** pixels, xcb_shm_seg_t* segment, size_t* mapped);
	void DropSpare();
	bool SettleSpare();
	void ReleaseSpare(bool attached);
	void FreePixels(X11Window& window);
	void PutImage(X11Window& window, const IntRect& source, int32 x, int32 y);
	void PutRows(xcb_drawable_t drawable, xcb_gcontext_t gc, const uint8* pixels, int32 bytesPerRow,
	             const IntRect& source, int32 x, int32 y, uint8 depth);

	// Keyboard.
	bool HasKeyboardExtension();
	void LoadKeyboard();
	bool InitKeyboard(std::string* error);
	void ReloadKeymap();
	void FreeKeyboard();
	uint32 Modifiers(uint16 state) const;
	void TrackModifierKey(uint32 keysym, bool press);
	bool TranslateKey(uint8 keycode, uint16 state, Event* event);
	uint32 RawCharacter(uint8 keycode, uint16 state);

	// Clipboard (event thread unless said otherwise).
	void HandleSelectionRequest(const xcb_selection_request_event_t* event);
	bool AnswerRequest(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
	bool AnswerMultiple(xcb_window_t requestor, xcb_atom_t property);
	void AskManagerToSave();
	void WriteReply(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
	                std::vector<uint8> data);

	// Drag source (X11Drag.cpp; event thread unless said otherwise).
	bool AnswerDragRequest(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property);
	std::string WriteDroppedFile();
	bool DragMotion(IntPoint screenWhere, xcb_timestamp_t time);
	bool DragRelease(xcb_timestamp_t time);
	void CancelDragFromKey();
	bool HandleDragMessage(const xcb_client_message_event_t* event);
	xcb_window_t FindDropTarget(IntPoint screenWhere, uint32* version);
	void SendDragMessage(xcb_window_t target, xcb_atom_t type, uint32 data1, uint32 data2,
	                     uint32 data3, uint32 data4);              // fLock held
	void SendPosition(IntPoint screenWhere, xcb_timestamp_t time); // fLock held
	Event FinishDrag(bool accepted);               // fLock held; the kDragEnded to deliver
	void ShowDragImage(IntPoint screenWhere);      // fLock held
	bool AbandonDragOf(WindowId id, Event* ended); // fLock held
	bigtime_t DragDeadline();                      // 0: no drop is waiting for its target
	void ExpireDrag();
	void DrawDragImage(); // fLock held
	void HandleSelectionNotify(const xcb_selection_notify_event_t* event);
	void HandleSelectionClear();
	void HandleOwnerChange(xcb_generic_event_t* event);
	void HandlePropertyNotify(const xcb_property_notify_event_t* event);
	void ContinueIncrSend(const xcb_property_notify_event_t* event);
	void ReadIncomingProperty(bool incrPart);
	status_t ProduceTarget(xcb_atom_t target, xcb_atom_t* type, std::vector<uint8>* data);
	status_t ConvertSelection(xcb_atom_t target, std::vector<uint8>* data, xcb_atom_t* type);
	std::string AtomName(xcb_atom_t atom);
	xcb_atom_t Atom(const std::string& name);
	void NotifyClipboard(bool ownedByUs);

	xcb_connection_t* fConnection = nullptr;
	xcb_screen_t* fScreen = nullptr;
	xcb_visualid_t fVisual = 0;
	uint8 fDepth = 24;
	xcb_colormap_t fColormap = 0;
	xcb_visualid_t fAlphaVisual = 0; // 32-bit ARGB, for a translucent drag image
	xcb_colormap_t fAlphaColormap = 0;
	X11Atoms fAtoms = {};
	struct
	{
		xcb_atom_t netWmIcon, netStartupId, startupInfoBegin, startupInfo;
	} fStartupAtoms = {};
	std::vector<uint32> fIcon; // _NET_WM_ICON of every window
	std::string fAppName;
	bool fHasShm = false;
	bool fShmFiles = false; // the server maps descriptors (MIT-SHM 1.2)
	X11SpareFramebuffer fSpare;
	bool fSpareMade = false; // only the first window gets one
	bool fHasRandr = false;
	uint8 fRandrEventBase = 0;
	bool fHasXfixes = false;
	uint8 fXfixesEventBase = 0;
	uint8 fXkbEventBase = 0;
	xcb_window_t fUtilityWindow = 0; // owns the clipboard, receives the stop message
	uint32 fMaxRequestBytes = 0;
	std::thread fEventThread;
	std::thread::id fEventThreadId;
	// Whether the event thread may run: it is made before the connection.
	enum class Start
	{
		kWaiting,
		kConnected,
		kFailed
	};
	std::mutex fStartLock;
	std::condition_variable fStartChanged;
	Start fStart = Start::kWaiting;
	xcb_generic_event_t* fHeldEvent = nullptr; // event thread only

	std::mutex fLock;
	std::map<WindowId, std::unique_ptr<X11Window>> fWindows;
	WindowId fNextId = 1;
	IntRect fScreenFrame;
	PointerState fPointer;
	ClickCounter fClicks;
	xcb_timestamp_t fLastTime = XCB_CURRENT_TIME;
	WindowId fActive = kNoWindow;
	bool fLost = false; // the connection broke
	WindowId fPointerGrab = kNoWindow;
	DisplayListener* fListener = nullptr;
	SinkRegistry fSinks;

	// Keyboard state: event thread only (fSideModifiers also under fLock).
	xkb_context* fXkbContext = nullptr;
	xkb_keymap* fKeymap = nullptr;
	xkb_state* fTextState = nullptr;
	int32 fKeyboardDevice = -1;
	uint32 fSideModifiers = 0; // B_LEFT_SHIFT_KEY... of modifier keys held (fLock)
	std::map<uint8, bool> fKeysDown;
	// Keys already down when a window of ours got the focus: their presses
	// happened elsewhere (another program, a test tool that died holding
	// them), so their autorepeats are no key presses of ours.
	std::bitset<256> fStaleKeys;
	bool fAwaitKeymap = false; // the keymap that follows a focus-in is due

	// Clipboard. fLock guards the content and ownership; fReadLock makes
	// reads one at a time; fRead is shared with the event thread under fLock.
	ClipboardContent fClipboard;
	bool fOwnsClipboard = false;
	bool fHandedOver = false;   // the clipboard manager answered SAVE_TARGETS
	bool fHandOverDone = false; // HandOverClipboard ran: nothing is produced any more
	xcb_timestamp_t fOwnerTime = XCB_CURRENT_TIME;
	std::map<xcb_atom_t, std::string> fAtomNames;
	struct IncomingRead
	{
		bool active = false;
		bool done = false;
		bool incr = false;
		status_t status = B_OK;
		xcb_atom_t type = 0;
		std::vector<uint8> data;
		bigtime_t lastProgress = 0;
	} fRead;
	std::mutex fReadLock;
	std::condition_variable fReadDone;
	struct OutgoingTransfer
	{
		xcb_window_t requestor;
		xcb_atom_t property;
		xcb_atom_t type;
		std::vector<uint8> data;
		size_t offset;
	};
	std::vector<OutgoingTransfer> fTransfers; // event thread only

	// The drag we are the source of (fLock).
	struct OutgoingDrag
	{
		bool active = false;
		DragRequest request;
		xcb_window_t grabWindow = 0;
		std::vector<xcb_atom_t> types;
		xcb_window_t target = 0;
		uint32 version = 0;
		bool accepted = false;         // the target's last status
		bool waitingForStatus = false; // XDND: one position at a time
		bool positionPending = false;
		IntPoint pendingWhere;
		bool dropPending = false; // released while a status was due
		bool dropped = false;     // XdndDrop sent, waiting for XdndFinished
		bigtime_t droppedAt = 0;  // when the button went up
		xcb_timestamp_t dropTime = 0;
		xcb_window_t imageWindow = 0; // follows the pointer, takes no input
		xcb_gcontext_t imageGc = 0;
		uint8 imageDepth = 24;
	} fDrag;
	bool fHasShape = false;
};

} // namespace Display
