// The display backend without a screen: a virtual screen in memory that
// composes the shown windows, input that tests inject, pixels they read back,
// and an in-process clipboard. Every test but the end-to-end ones runs on it.
#pragma once

#include "Backend.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "private/InputHelpers.h"
#include "private/SinkRegistry.h"

namespace Display {

// A virtual screen (1024 x 768 unless asked otherwise) whose shown windows
// are stacked in layers: normal, then floating and modal, then pop-ups. The
// screen shows what each window last presented, over kDesktopColor.
//
// Threads: any thread. It has no thread of its own: injected input and the
// activation changes caused by Show, Hide, Activate and DestroyWindow are
// delivered synchronously, in order, on the calling thread (one delivery at a
// time, never under the state lock). Owns its windows, their framebuffers and
// presented copies, and the clipboard contents.
class HeadlessBackend : public Backend
{
public:
	static constexpr uint32 kDesktopColor = 0x00336699;

	explicit HeadlessBackend(int32 screenWidth = 1024, int32 screenHeight = 768);
	~HeadlessBackend() override;

	// The headless backend behind a Backend pointer, or nullptr.
	static HeadlessBackend* From(Backend* backend);

	const char* Name() const override { return "headless"; }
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
	status_t StartDrag(const DragRequest& request) override;
	status_t CompleteStartup(WindowId id, const std::string& startupId) override;
	void SetListener(DisplayListener* listener) override;

	// Input, as a user would give it. Pointer events go to the window under
	// the pointer, or, while a button is held, to the window where it was
	// pressed; keys go to the active window. `when` < 0 stamps the event now.
	void MoveMouse(IntPoint screenWhere, bigtime_t when = -1);
	void PressMouse(uint32 buttons, bigtime_t when = -1);
	void ReleaseMouse(uint32 buttons, bigtime_t when = -1);
	void Click(IntPoint screenWhere, uint32 buttons = 1, int32 times = 1);
	void Wheel(float deltaX, float deltaY, bigtime_t when = -1);
	// bytes as the key gives them (UTF-8, or a B_LEFT_ARROW... byte), key as in Event.
	// The keyboard is a US one: what the key gives unshifted comes from key
	// when it names a key of the main block or the keypad, else from bytes
	// and the Shift held (HeadlessKeyboard.h).
	void KeyDown(const char* bytes, int32 key = 0, bool repeat = false, bigtime_t when = -1);
	void KeyUp(const char* bytes, int32 key = 0, bigtime_t when = -1);
	void TypeKey(const char* bytes, int32 key = 0);
	// Modifier keys held from now on (B_SHIFT_KEY...); the active window hears of it.
	void SetModifiers(uint32 modifiers);

	// What a window manager would do.
	void RequestClose(WindowId id);
	void UserSetFrame(WindowId id, const IntRect& frame);
	void Expose(WindowId id, const IntRect& rect);
	// Another client takes the clipboard with this content.
	void SetForeignClipboard(ClipboardContent content);

	// A drop target elsewhere. The drag a window started, if one runs;
	// taking it as data or as a file in `directory` ends it accepted,
	// CancelDrag (or releasing the buttons) ends it refused.
	bool DragInProgress(DragRequest* request = nullptr);
	status_t TakeDrop(const std::string& mimeType, std::vector<uint8>* data);
	status_t TakeDropAsFile(const std::string& directory);
	void CancelDrag();

	// What the screen looks like now.
	WindowId WindowAt(IntPoint screenWhere);
	WindowId ActiveWindow();
	std::vector<WindowId> StackingOrder(); // shown windows, bottom first
	bool IsShown(WindowId id);
	IntRect Frame(WindowId id);
	std::string Title(WindowId id);
	uint32 Flags(WindowId id);
	SizeLimits Limits(WindowId id);
	int32 PresentCount(WindowId id);
	// The launches ended so far, oldest first, each with the window that
	// ended it (kNoWindow for one ended without a window).
	std::vector<std::pair<std::string, WindowId>> CompletedStartups();

private:
	struct Window;
	typedef std::vector<Event> EventList;

	Window* Find(WindowId id); // fLock held
	int32 Layer(const Window& window) const;
	void Raise(Window& window);
	void ActivateLocked(Window* window, EventList* events);
	void ActivateTopmostLocked(EventList* events);
	WindowId WindowAtLocked(IntPoint screenWhere);
	Event PointerEvent(EventType type, WindowId target, bigtime_t when);
	WindowId PointerTarget(); // fLock held
	void Deliver(const EventList& events);
	void NotifyClipboard(bool ownedByUs);
	void EndDrag(bool accepted);
	std::vector<WindowId> ShownInOrderLocked();

	std::recursive_mutex fDeliveryLock; // orders deliveries; taken before fLock
	std::mutex fLock;
	IntRect fScreen;
	std::map<WindowId, std::unique_ptr<Window>> fWindows;
	std::vector<WindowId> fStack; // every window, bottom first
	WindowId fNextId = 1;
	WindowId fActive = kNoWindow;
	WindowId fGrab = kNoWindow;         // where the held button went down
	WindowId fExplicitGrab = kNoWindow; // SetPointerGrab
	WindowId fHover = kNoWindow;
	PointerState fPointer;
	ClickCounter fClicks;
	int32 fLastClicks = 0;
	ClipboardContent fClipboard;
	bool fOwnsClipboard = false;
	DisplayListener* fListener = nullptr;
	std::unique_ptr<DragRequest> fDrag;
	SinkRegistry fSinks;
	std::vector<std::pair<std::string, WindowId>> fStartups;
};

} // namespace Display
