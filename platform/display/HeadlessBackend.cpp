// The headless backend's windows, stacking, presenting, read-back and clipboard.
#include "HeadlessBackend.h"

#include "private/HeadlessWindow.h"

#include <algorithm>
#include <cstring>

namespace Display {

namespace {

// Resizes a row-by-row pixel store, keeping the overlapping top-left part.
void ResizePixels(std::vector<uint32>& pixels, int32& width, int32& height, int32 newWidth,
                  int32 newHeight, uint32 fill)
{
	// Returning early also keeps the old memory, so pointers into the store stay valid when the
	// size is unchanged.
	if (width == newWidth && height == newHeight)
		return;
	// The cast to size_t makes the multiplication wide enough for large sizes.
	std::vector<uint32> resized(size_t(newWidth) * newHeight, fill);
	int32 copyWidth = min_c(width, newWidth);
	// Rows are copied one by one because their starting offsets differ. Going from 4 x 2 to 3 x 5,
	// row 1 moves from index 4 to index 3, three pixels of each of the two rows survive, and the
	// last three rows keep the fill.
	for (int32 y = 0; y < min_c(height, newHeight); y++) {
		std::memcpy(&resized[size_t(y) * newWidth], &pixels[size_t(y) * width],
		            size_t(copyWidth) * 4);
	}
	pixels.swap(resized);
	width = newWidth;
	height = newHeight;
}

} // namespace

// A width or height below 1 is raised to 1, so the screen is never empty. The pointer starts in
// the middle, at 512, 384 for a 1024 x 768 screen.
HeadlessBackend::HeadlessBackend(int32 screenWidth, int32 screenHeight)
    : fScreen(IntRect::FromSize(0, 0, max_c(screenWidth, 1), max_c(screenHeight, 1)))
{
	fPointer.where = {fScreen.PixelWidth() / 2, fScreen.PixelHeight() / 2};
}

HeadlessBackend::~HeadlessBackend() = default;

HeadlessBackend* HeadlessBackend::From(Backend* backend)
{
	// The capability bit stands in for a type check before the static_cast, so no other kind of
	// backend may report kCanInjectInput.
	if (backend == nullptr || (backend->Capabilities() & kCanInjectInput) == 0)
		return nullptr;
	return static_cast<HeadlessBackend*>(backend);
}

uint32 HeadlessBackend::Capabilities() const
{
	return kCanReadBack | kCanClipboard | kCanDrag | kCanPopups | kCanFullScreen | kCanInjectInput;
}

IntRect HeadlessBackend::ScreenFrame()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fScreen;
}

// Call with fLock held. The pointer is good only while the lock is held, since DestroyWindow on
// another thread may free the window afterwards.
HeadlessBackend::Window* HeadlessBackend::Find(WindowId id)
{
	auto found = fWindows.find(id);
	return found == fWindows.end() ? nullptr : found->second.get();
}

// The window and both its pixel stores are built before fLock is taken, so other threads don't
// wait for the allocation. The new window goes on top of the stack, but it takes no part in
// stacking or focus until Show.
status_t HeadlessBackend::CreateWindow(const WindowSpec& request, EventSink* sink, WindowId* id)
{
	if (sink == nullptr || id == nullptr)
		return B_BAD_VALUE;
	if (!AcceptableSize(request.frame.PixelWidth(), request.frame.PixelHeight()))
		return B_BAD_VALUE;
	auto window = std::make_unique<Window>();
	window->frame = request.frame;
	window->title = request.title;
	window->flags = request.flags;
	window->parent = request.parent;
	window->limits = request.limits;
	int32 width = request.frame.PixelWidth();
	int32 height = request.frame.PixelHeight();
	// There are two stores: framebuffer is what the program draws into, presented is what the
	// screen shows. Present copies from the first to the second, and their sizes may differ for a
	// while after a resize.
	ResizePixels(window->framebuffer, window->bufferWidth, window->bufferHeight, width, height, 0);
	ResizePixels(window->presented, window->presentedWidth, window->presentedHeight, width, height,
	             0);

	std::lock_guard<std::mutex> locker(fLock);
	window->id = fNextId++;
	*id = window->id;
	fSinks.Add(window->id, sink);
	fStack.push_back(window->id);
	// The move comes last because the lines above still read window->id.
	fWindows[window->id] = std::move(window);
	return B_OK;
}

status_t HeadlessBackend::DestroyWindow(WindowId id)
{
	// Where both locks are needed, fDeliveryLock is taken before fLock; the reverse order could
	// deadlock. Taking it here waits for a delivery on another thread to finish, and because it is
	// recursive a sink may destroy its own window from inside an event.
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (Find(id) == nullptr)
			return B_BAD_VALUE;
		// The id must leave both the map and the stack before a new active window is chosen:
		// ShownInOrderLocked uses the result of Find for each stacked id without a null test.
		fWindows.erase(id);
		fStack.erase(std::remove(fStack.begin(), fStack.end(), id), fStack.end());
		if (fGrab == id)
			fGrab = kNoWindow;
		if (fExplicitGrab == id)
			fExplicitGrab = kNoWindow;
		if (fDrag != nullptr && fDrag->source == id)
			fDrag.reset();
		if (fHover == id)
			fHover = kNoWindow;
		if (fActive == id) {
			// Cleared first so that ActivateLocked queues no kDeactivated for the window that is
			// gone.
			fActive = kNoWindow;
			ActivateTopmostLocked(&events);
		}
	}
	// The sink is removed before the queued events go out; those concern only the window that
	// becomes active next.
	fSinks.Remove(id);
	Deliver(events);
	return B_OK;
}

status_t HeadlessBackend::SetTitle(WindowId id, const char* utf8Title)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	window->title = utf8Title != nullptr ? utf8Title : "";
	return B_OK;
}

status_t HeadlessBackend::SetFrame(WindowId id, const IntRect& frame)
{
	if (!AcceptableSize(frame.PixelWidth(), frame.PixelHeight()))
		return B_BAD_VALUE;
	// Program and user changes share one path, so kMoved and kResized are delivered on the calling
	// thread before this returns.
	UserSetFrame(id, frame);
	return B_OK;
}

status_t HeadlessBackend::SetSizeLimits(WindowId id, const SizeLimits& limits)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	window->limits = limits;
	return B_OK;
}

status_t HeadlessBackend::SetFlags(WindowId id, uint32 flags)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	window->flags = flags;
	return B_OK;
}

// Popups lie above floating and modal windows, which lie above ordinary ones. The popup test comes
// first, so a window with both kPopup and kFloating is in layer 2.
int32 HeadlessBackend::Layer(const Window& window) const
{
	if ((window.flags & kPopup) != 0)
		return 2;
	return (window.flags & (kFloating | kModal)) != 0 ? 1 : 0;
}

// The end of fStack is the top, but only within a layer. Raising 1 in the stack 1, 2, 3 gives 2,
// 3, 1; if 3 is floating, the order on screen is still 2, 1, 3.
void HeadlessBackend::Raise(Window& window)
{
	fStack.erase(std::remove(fStack.begin(), fStack.end(), window.id), fStack.end());
	fStack.push_back(window.id);
}

status_t HeadlessBackend::Show(WindowId id)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		// Showing a window that is already shown neither raises it nor sends events.
		if (window->shown)
			return B_OK;
		window->shown = true;
		Raise(*window);
		// A newly shown window has nothing on screen yet: ask for all of it.
		Event expose;
		expose.type = EventType::kExpose;
		expose.window = id;
		expose.when = MonotonicNow();
		expose.rect = IntRect::FromSize(0, 0, window->presentedWidth, window->presentedHeight);
		events.push_back(expose);
		// Queued after the expose, so the sink hears kExpose before kActivated.
		ActivateLocked(window, &events);
	}
	Deliver(events);
	return B_OK;
}

status_t HeadlessBackend::Hide(WindowId id)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		// Must precede the search for a new active window, or this one could be picked again.
		window->shown = false;
		if (fGrab == id)
			fGrab = kNoWindow;
		if (fExplicitGrab == id)
			fExplicitGrab = kNoWindow;
		if (fActive == id) {
			Event event;
			event.type = EventType::kDeactivated;
			event.window = id;
			events.push_back(event);
			// The kDeactivated is already queued above; leaving fActive set would make
			// ActivateLocked queue a second one.
			fActive = kNoWindow;
			ActivateTopmostLocked(&events);
		}
	}
	Deliver(events);
	return B_OK;
}

status_t HeadlessBackend::Activate(WindowId id)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		// A hidden window is neither raised nor activated, yet the call succeeds. A shown window
		// with kAvoidFocus is raised without getting the focus.
		if (window->shown)
			Raise(*window);
		ActivateLocked(window, &events);
	}
	Deliver(events);
	return B_OK;
}

// Makes window the active one if it can take the focus; queues the events.
void HeadlessBackend::ActivateLocked(Window* window, EventList* events)
{
	// Activating the window that is already active is a no-op, so sinks see no repeated
	// kActivated.
	if (!window->shown || (window->flags & (kPopup | kAvoidFocus)) != 0 || fActive == window->id)
		return;
	// The old window's kDeactivated is queued before the new window's kActivated, so listeners
	// never see two active windows at once.
	if (fActive != kNoWindow) {
		Event event;
		event.type = EventType::kDeactivated;
		event.window = fActive;
		events->push_back(event);
	}
	fActive = window->id;
	Event event;
	event.type = EventType::kActivated;
	event.window = window->id;
	events->push_back(event);
}

// Walks from the top down to the first window that may take the focus, so a floating window is
// preferred to an ordinary one. If none qualifies, fActive keeps the kNoWindow the callers set.
void HeadlessBackend::ActivateTopmostLocked(EventList* events)
{
	std::vector<WindowId> order = ShownInOrderLocked();
	for (auto it = order.rbegin(); it != order.rend(); ++it) {
		Window* window = Find(*it);
		if ((window->flags & (kPopup | kAvoidFocus)) == 0) {
			ActivateLocked(window, events);
			return;
		}
	}
}

// Returns the shown windows from bottom to top: one pass per layer, keeping the fStack order
// within each. Call with fLock held.
std::vector<WindowId> HeadlessBackend::ShownInOrderLocked()
{
	std::vector<WindowId> order;
	for (int32 layer = 0; layer <= 2; layer++) {
		for (WindowId id : fStack) {
			Window* window = Find(id);
			if (window->shown && Layer(*window) == layer)
				order.push_back(id);
		}
	}
	return order;
}

status_t HeadlessBackend::GetFramebuffer(WindowId id, int32 width, int32 height,
                                         Framebuffer* buffer)
{
	if (buffer == nullptr || !AcceptableSize(width, height))
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	// A change of size replaces the memory, so bits from an earlier call are then dangling. Asking
	// for the same size returns the same memory.
	ResizePixels(window->framebuffer, window->bufferWidth, window->bufferHeight, width, height, 0);
	buffer->bits = reinterpret_cast<uint8*>(window->framebuffer.data());
	buffer->width = width;
	buffer->height = height;
	// Rows are packed without padding, at four bytes a pixel.
	buffer->bytesPerRow = width * 4;
	return B_OK;
}

status_t HeadlessBackend::Present(WindowId id, const IntRect* rects, int32 count)
{
	if (count < 0 || (count > 0 && rects == nullptr))
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	// Only the area common to both stores can be copied. With a 100 x 80 framebuffer and a 120 x
	// 60 window it is 100 x 60, so neither store is overrun between a resize and the next
	// GetFramebuffer.
	IntRect bounds = IntRect::FromSize(0, 0, min_c(window->bufferWidth, window->presentedWidth),
	                                   min_c(window->bufferHeight, window->presentedHeight));
	for (int32 i = 0; i < count; i++) {
		IntRect rect = rects[i].Intersect(bounds);
		for (int32 y = rect.top; y <= rect.bottom; y++) {
			// Each side uses its own row width, as the two stores may differ in size.
			std::memcpy(&window->presented[size_t(y) * window->presentedWidth + rect.left],
			            &window->framebuffer[size_t(y) * window->bufferWidth + rect.left],
			            size_t(rect.PixelWidth()) * 4);
		}
	}
	// Counts calls, not rectangles: a Present with count 0 adds one too.
	window->presentCount++;
	return B_OK;
}

status_t HeadlessBackend::ReadPixels(WindowId id, const IntRect& rect, std::vector<uint32>* pixels)
{
	if (pixels == nullptr || !AcceptableSize(rect.PixelWidth(), rect.PixelHeight()))
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	int32 width = rect.PixelWidth();
	pixels->assign(size_t(width) * rect.PixelHeight(), 0);
	if (id != kNoWindow) {
		Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		// A rectangle that reaches outside the window is refused rather than clipped.
		if (!IntRect::FromSize(0, 0, window->presentedWidth, window->presentedHeight)
		             .Encloses(rect))
			return B_BAD_VALUE;
		for (int32 y = rect.top; y <= rect.bottom; y++) {
			for (int32 x = rect.left; x <= rect.right; x++) {
				(*pixels)[size_t(y - rect.top) * width + x - rect.left] =
				        window->presented[size_t(y) * window->presentedWidth + x] & 0x00ffffff;
			}
		}
		return B_OK;
	}
	if (!fScreen.Encloses(rect))
		return B_BAD_VALUE;
	std::fill(pixels->begin(), pixels->end(), kDesktopColor);
	// Painting from bottom to top lets higher windows overwrite lower ones, which gives the
	// overlap without any clipping between windows.
	for (WindowId shownId : ShownInOrderLocked()) {
		Window* window = Find(shownId);
		IntRect shownFrame = IntRect::FromSize(window->frame.left, window->frame.top,
		                                       window->presentedWidth, window->presentedHeight);
		// Limits the copy to the requested area, so a window that hangs off the screen is handled
		// too.
		IntRect part = shownFrame.Intersect(rect);
		for (int32 y = part.top; y <= part.bottom; y++) {
			// Screen positions become window positions by subtracting the frame's corner: with
			// frame.left 50, screen column 60 reads source[10].
			const uint32* source =
			        &window->presented[size_t(y - window->frame.top) * window->presentedWidth];
			for (int32 x = part.left; x <= part.right; x++) {
				(*pixels)[size_t(y - rect.top) * width + x - rect.left] =
				        source[x - window->frame.left] & 0x00ffffff;
			}
		}
	}
	return B_OK;
}

void HeadlessBackend::UserSetFrame(WindowId id, const IntRect& frame)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	EventList events;
	{
		std::lock_guard<std::mutex> locker(fLock);
		Window* window = Find(id);
		if (window == nullptr || !AcceptableSize(frame.PixelWidth(), frame.PixelHeight()))
			return;
		IntRect old = window->frame;
		window->frame = frame;
		// Only what the screen shows is resized here. The framebuffer keeps its size until
		// GetFramebuffer, so a thread that is drawing doesn't lose its memory.
		ResizePixels(window->presented, window->presentedWidth, window->presentedHeight,
		             frame.PixelWidth(), frame.PixelHeight(), 0);
		Event event;
		event.window = id;
		event.frame = frame;
		// One Event serves both cases, since each carries the full new frame. A change of position
		// and size sends kMoved, then kResized; an unchanged frame sends nothing.
		if (old.LeftTop() != frame.LeftTop()) {
			event.type = EventType::kMoved;
			events.push_back(event);
		}
		if (old.PixelWidth() != frame.PixelWidth() || old.PixelHeight() != frame.PixelHeight()) {
			event.type = EventType::kResized;
			events.push_back(event);
		}
	}
	Deliver(events);
}

// Only asks: the window stays open until its owner calls DestroyWindow.
void HeadlessBackend::RequestClose(WindowId id)
{
	Event event;
	event.type = EventType::kCloseRequested;
	event.window = id;
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	Deliver({event});
}

// Changes no pixels; it tells the sink that rect needs presenting again. The rectangle is passed
// on unclipped.
void HeadlessBackend::Expose(WindowId id, const IntRect& rect)
{
	Event event;
	event.type = EventType::kExpose;
	event.window = id;
	event.when = MonotonicNow();
	event.rect = rect;
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	Deliver({event});
}

// fDeliveryLock held, fLock not.
void HeadlessBackend::Deliver(const EventList& events)
{
	for (const Event& event : events)
		fSinks.Deliver(event);
}

WindowId HeadlessBackend::ActiveWindow()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fActive;
}

// The result is a copy, bottom window first, and may be out of date as soon as the lock is
// released.
std::vector<WindowId> HeadlessBackend::StackingOrder()
{
	std::lock_guard<std::mutex> locker(fLock);
	return ShownInOrderLocked();
}

bool HeadlessBackend::IsShown(WindowId id)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	return window != nullptr && window->shown;
}

// An unknown id gives a default IntRect; the getters below likewise answer with an empty or
// default value instead of an error.
IntRect HeadlessBackend::Frame(WindowId id)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->frame : IntRect();
}

std::string HeadlessBackend::Title(WindowId id)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->title : std::string();
}

uint32 HeadlessBackend::Flags(WindowId id)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->flags : 0;
}

SizeLimits HeadlessBackend::Limits(WindowId id)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->limits : SizeLimits();
}

int32 HeadlessBackend::PresentCount(WindowId id)
{
	std::lock_guard<std::mutex> locker(fLock);
	Window* window = Find(id);
	return window != nullptr ? window->presentCount : 0;
}

// ---- Clipboard ----

status_t HeadlessBackend::SetClipboard(ClipboardContent content)
{
	// Everything is checked before the old content is touched, so a refused call leaves the
	// clipboard as it was. A lazy entry needs a producer, because ReadClipboard calls it.
	for (const auto& representation : content.representations) {
		if (representation.mimeType.empty() || (representation.lazy && !content.producer))
			return B_BAD_VALUE;
	}
	{
		std::lock_guard<std::mutex> locker(fLock);
		fClipboard = std::move(content);
		fOwnsClipboard = true;
	}
	// Sent after fLock is released, so the listener may call back into the backend.
	NotifyClipboard(true);
	return B_OK;
}

void HeadlessBackend::SetForeignClipboard(ClipboardContent content)
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		fClipboard = std::move(content);
		fOwnsClipboard = false;
	}
	NotifyClipboard(false);
}

void HeadlessBackend::NotifyClipboard(bool ownedByUs)
{
	// Held during the call to the listener. SetListener takes the same lock, so once it returns no
	// other thread is still calling the old listener.
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	DisplayListener* listener;
	{
		std::lock_guard<std::mutex> locker(fLock);
		listener = fListener;
	}
	if (listener != nullptr)
		listener->ClipboardChanged(ownedByUs);
}

status_t HeadlessBackend::ClipboardTypes(std::vector<std::string>* mimeTypes)
{
	if (mimeTypes == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	mimeTypes->clear();
	for (const auto& representation : fClipboard.representations)
		mimeTypes->push_back(representation.mimeType);
	return B_OK;
}

status_t HeadlessBackend::ReadClipboard(const std::string& mimeType, std::vector<uint8>* data)
{
	if (data == nullptr)
		return B_BAD_VALUE;
	ClipboardProducer producer;
	{
		std::lock_guard<std::mutex> locker(fLock);
		auto found =
		        std::find_if(fClipboard.representations.begin(), fClipboard.representations.end(),
		                     [&](const auto& r) { return r.mimeType == mimeType; });
		if (found == fClipboard.representations.end())
			return B_NAME_NOT_FOUND;
		if (!found->lazy) {
			*data = found->data;
			return B_OK;
		}
		// Working on a copy keeps the producer alive if another thread replaces the clipboard
		// while it runs.
		producer = fClipboard.producer;
	}
	// The producer runs unlocked: it may be slow (encoding an image).
	data->clear();
	return producer(mimeType, data);
}

bool HeadlessBackend::OwnsClipboard()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fOwnsClipboard;
}

// ---- Drag and drop: the source side, with tests as the drop target ----

status_t HeadlessBackend::StartDrag(const DragRequest& request)
{
	// A drag must offer something: at least one type, or a file to write.
	if (request.mimeTypes.empty() && !request.writeFile)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	if (Find(request.source) == nullptr)
		return B_BAD_VALUE;
	if (fDrag != nullptr)
		return B_BUSY;
	// The request is copied, so the caller's object need not outlive the call.
	fDrag = std::make_unique<DragRequest>(request);
	return B_OK;
}

bool HeadlessBackend::DragInProgress(DragRequest* request)
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fDrag != nullptr && request != nullptr)
		*request = *fDrag;
	return fDrag != nullptr;
}

status_t HeadlessBackend::TakeDrop(const std::string& mimeType, std::vector<uint8>* data)
{
	ClipboardProducer producer;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fDrag == nullptr)
			return B_NO_INIT;
		auto& types = fDrag->mimeTypes;
		// An unknown type leaves the drag running, so the target can try another one.
		if (std::find(types.begin(), types.end(), mimeType) == types.end() || !fDrag->producer)
			return B_NAME_NOT_FOUND;
		producer = fDrag->producer;
	}
	data->clear();
	status_t status = producer(mimeType, data);
	// A producer that fails ends the drag as well, with dropAccepted false.
	EndDrag(status == B_OK);
	return status;
}

status_t HeadlessBackend::TakeDropAsFile(const std::string& directory)
{
	std::function<status_t(const std::string&, const std::string&)> writeFile;
	std::string fileName;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fDrag == nullptr)
			return B_NO_INIT;
		if (!fDrag->writeFile)
			return B_NOT_SUPPORTED;
		// Both are copied so that writeFile can run without fLock, even if the drag is cancelled
		// meanwhile.
		writeFile = fDrag->writeFile;
		fileName = fDrag->fileName;
	}
	status_t status = writeFile(directory, fileName);
	EndDrag(status == B_OK);
	return status;
}

void HeadlessBackend::CancelDrag()
{
	EndDrag(false);
}

void HeadlessBackend::EndDrag(bool accepted)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	Event event;
	{
		std::lock_guard<std::mutex> locker(fLock);
		// Ending a drag that is already over does nothing, so a drop and a CancelDrag that race
		// send a single kDragEnded.
		if (fDrag == nullptr)
			return;
		event.type = EventType::kDragEnded;
		event.window = fDrag->source;
		event.when = MonotonicNow();
		event.dropAccepted = accepted;
		// Cleared before delivery, so the sink may start another drag from its kDragEnded handler
		// without getting B_BUSY.
		fDrag.reset();
	}
	Deliver({event});
}

status_t HeadlessBackend::CompleteStartup(WindowId id, const std::string& startupId)
{
	std::lock_guard<std::mutex> locker(fLock);
	// kNoWindow is accepted and recorded as such; any other id must name an existing window.
	if (id != kNoWindow && Find(id) == nullptr)
		return B_BAD_VALUE;
	fStartups.emplace_back(startupId, id);
	return B_OK;
}

std::vector<std::pair<std::string, WindowId>> HeadlessBackend::CompletedStartups()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fStartups;
}

void HeadlessBackend::SetListener(DisplayListener* listener)
{
	std::lock_guard<std::recursive_mutex> delivery(fDeliveryLock);
	std::lock_guard<std::mutex> locker(fLock);
	fListener = listener;
}

} // namespace Display
