// BWindow's messages: display events turned into messages (on the display
// thread), then dispatched on the window's thread to the views: pointer
// routing with transit codes and event masks, keys to the focus view,
// shortcuts, activation, frame changes, pulses and updates.
#include "Window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Application.h"
#include "Button.h"
#include "LooperPrivate.h"
#include "MenuPrivate.h"
#include "ModalWindows.h"
#include "View.h"
#include "ViewPrivate.h"
#include "WindowCore.h"
#include "WindowPrivate.h"

using Interface::WindowCore;

namespace {

// Bound on fSamples, the pointer history kept beside the message queue. Once it is reached,
// DispatchEvent drops the oldest sample for each new one, so a window that is slow to read loses
// the earliest positions first.
constexpr size_t kMaxSamples = 256;
// Moves may be dropped when the queue is full; other input waits this long.
constexpr bigtime_t kInputTimeout = 1000000;
// The modifier bits that tell one shortcut from another. AddShortcut, RemoveShortcut and
// HasShortcut mask with this, so a bit outside it, such as B_CONTROL_KEY, makes no difference
// between two entries.
constexpr uint32 kShortcutModifiers = B_SHIFT_KEY | B_OPTION_KEY | B_COMMAND_KEY;

BPoint ToPoint(Display::IntPoint point)
{
	return BPoint(static_cast<float>(point.x), static_cast<float>(point.y));
}

void AddPointerFields(BMessage* message, const Display::Event& event)
{
	message->AddInt64("when", event.when);
	message->AddPoint("where", ToPoint(event.where));
	message->AddPoint("screen_where", ToPoint(event.screenWhere));
	message->AddInt32("buttons", static_cast<int32>(event.buttons));
	message->AddInt32("modifiers", static_cast<int32>(event.modifiers));
}

} // namespace

namespace Interface {

// ---- The sink: display thread ----

void WindowCore::DispatchEvent(const Display::Event& event)
{
	using Display::EventType;
	BMessage message;
	bigtime_t timeout = kInputTimeout;
	switch (event.type) {
	case EventType::kMouseDown:
	case EventType::kMouseUp:
	case EventType::kMouseMoved: {
		message.what = event.type == EventType::kMouseDown ? B_MOUSE_DOWN
		               : event.type == EventType::kMouseUp ? B_MOUSE_UP
		                                                   : B_MOUSE_MOVED;
		AddPointerFields(&message, event);
		if (event.type == EventType::kMouseDown)
			message.AddInt32("clicks", event.clicks);
		if (event.type == EventType::kMouseMoved)
			timeout = 0;
		// The same number goes into the message and the sample. HandleMouse uses it to discard
		// samples a message has overtaken, and to recognise a move whose sample was taken already.
		int64 sequence = fNextSequence++;
		message.AddInt64("vistel:sequence", sequence);
		// The window's thread reads fSamples too. The lock ends with this case block, before the
		// send below, which can wait up to kInputTimeout and would otherwise hold up
		// TakePointerSample for as long.
		std::lock_guard<std::mutex> lock(fSampleLock);
		if (fSamples.size() >= kMaxSamples)
			fSamples.pop_front();
		fSamples.push_back({sequence, ToPoint(event.where), event.buttons});
		break;
	}
	case EventType::kMouseExited:
		message.what = kMsgMouseExited;
		break;
	case EventType::kMouseWheel:
		message.what = B_MOUSE_WHEEL_CHANGED;
		AddPointerFields(&message, event);
		message.AddFloat("be:wheel_delta_x", event.wheelDeltaX);
		message.AddFloat("be:wheel_delta_y", event.wheelDeltaY);
		break;
	case EventType::kKeyDown:
	case EventType::kKeyUp:
		message.what = event.type == EventType::kKeyDown ? B_KEY_DOWN : B_KEY_UP;
		message.AddInt64("when", event.when);
		message.AddInt32("modifiers", static_cast<int32>(event.modifiers));
		message.AddInt32("key", event.key);
		message.AddString("bytes", event.bytes);
		// Just the first byte of the key's text; a character of several bytes is complete only in
		// "bytes".
		message.AddInt8("byte", static_cast<int8>(event.bytes[0]));
		message.AddInt32("raw_char", static_cast<int32>(event.rawChar));
		if (event.repeat)
			message.AddInt32("be:key_repeat", 1);
		break;
	case EventType::kModifiersChanged:
		message.what = B_MODIFIERS_CHANGED;
		message.AddInt64("when", event.when);
		message.AddInt32("modifiers", static_cast<int32>(event.modifiers));
		break;
	case EventType::kActivated:
	case EventType::kDeactivated:
		message.what = B_WINDOW_ACTIVATED;
		message.AddBool("active", event.type == EventType::kActivated);
		break;
	case EventType::kMoved:
	case EventType::kResized:
		message.what = event.type == EventType::kMoved ? B_WINDOW_MOVED : B_WINDOW_RESIZED;
		// The whole frame travels even for a plain move or resize, so HandleFrame can notice a
		// corner that moved along with a size.
		message.AddRect("vistel:frame", BRect(event.frame.left, event.frame.top, event.frame.right,
		                                      event.frame.bottom));
		break;
	case EventType::kCloseRequested:
		message.what = B_QUIT_REQUESTED;
		break;
	case EventType::kExpose:
		message.what = kMsgExpose;
		message.AddRect("rect", BRect(event.rect.left, event.rect.top, event.rect.right,
		                              event.rect.bottom));
		// HandleExpose compares this time with that of the last whole present.
		message.AddInt64("when", event.when);
		break;
	case EventType::kDragEnded:
		message.what = kMsgDragEnded;
		message.AddBool("accepted", event.dropAccepted);
		break;
	}
	fSelf.SendMessage(&message, static_cast<BHandler*>(nullptr), timeout);
}

// ---- Pointer ----

void WindowCore::DropSamplesUpTo(int64 sequence)
{
	// Samples are queued in rising order, so looking at the front is enough: with 5, 6 and 7
	// waiting, a message numbered 6 leaves 7. Without this, a later TakePointerSample could step
	// back to a position the views were already told about.
	std::lock_guard<std::mutex> lock(fSampleLock);
	while (!fSamples.empty() && fSamples.front().sequence <= sequence)
		fSamples.pop_front();
}

// Hands out the oldest waiting sample without going through the message queue. Recording its
// number makes HandleMouse skip the B_MOUSE_MOVED still queued for it; presses and releases are
// delivered all the same.
bool WindowCore::TakePointerSample(PointerSample* sample)
{
	std::lock_guard<std::mutex> lock(fSampleLock);
	if (fSamples.empty())
		return false;
	*sample = fSamples.front();
	fSamples.pop_front();
	fConsumedSequence = std::max(fConsumedSequence, sample->sequence);
	return true;
}

void WindowCore::SetMouseMask(BView* view, uint32 mask, bool untilMouseUp)
{
	auto it = std::find_if(fMasked.begin(), fMasked.end(),
	                       [view](const MaskedView& masked) { return masked.view == view; });
	if ((mask & B_POINTER_EVENTS) == 0) {
		// A clear removes only the kind of mask it names: ending a mask that lasts until mouse up
		// leaves a lasting one in place, and the other way round.
		if (it != fMasked.end() && it->untilMouseUp == untilMouseUp)
			fMasked.erase(it);
		return;
	}
	// Each view has at most one entry. A lasting request upgrades a temporary entry, but a
	// temporary request does not downgrade a lasting one, so the cleanup on mouse up cannot take
	// it away.
	if (it == fMasked.end())
		fMasked.push_back({view, untilMouseUp});
	else if (!untilMouseUp)
		it->untilMouseUp = false;
}

void WindowCore::DeliverMouse(BView* view, BMessage* message, BPoint where, uint32 transit)
{
	// The hooks before may have removed the view.
	if (view == nullptr || view->Window() != fWindow)
		return;
	BPoint local = BView::Private(view).FromWindow(where);
	// One message visits several views in turn, so the previous view's point has to go first;
	// adding alone would leave it in front of the new one.
	message->RemoveName("be:view_where");
	message->AddPoint("be:view_where", local);
	message->ReplacePoint("where", local);
	switch (message->what) {
	case B_MOUSE_DOWN:
		view->MouseDown(local);
		break;
	case B_MOUSE_UP:
		view->MouseUp(local);
		break;
	default:
		view->MouseMoved(local, transit, nullptr);
		break;
	}
	// Back to window coordinates, so that whoever reads the message after the hook does not find
	// one view's local point in it.
	message->ReplacePoint("where", where);
}

// Sends a pointer message to the view under the pointer first, then to the other views with an
// event mask, each at most once. Moves also tell the view the pointer has left.
void WindowCore::HandleMouse(BMessage* message)
{
	// Stays 0 for a message without the field, which turns off the check for consumed moves, so
	// such a message is still delivered.
	int64 sequence = 0;
	message->FindInt64("vistel:sequence", &sequence);
	DropSamplesUpTo(sequence);
	// A movement GetMouse has taken already was seen by the tracking view.
	if (message->what == B_MOUSE_MOVED && sequence != 0 && sequence <= fConsumedSequence)
		return;
	BPoint where;
	int32 buttons = 0;
	message->FindPoint("where", &where);
	message->FindInt32("buttons", &buttons);
	fButtons = static_cast<uint32>(buttons);
	// The top view counts as empty window area: it is turned into null here, and DeliverMouse does
	// nothing for null.
	BView* under = ViewAt(where);
	if (under == fTopView)
		under = nullptr;
	// A hook may set or clear masks or remove views, which changes fMasked during the loops. They
	// walk this copy and ask the live list through stillMasked before touching a view, since
	// ViewDetached takes a removed view out of that list.
	std::vector<MaskedView> masked = fMasked;
	auto stillMasked = [this](BView* view) {
		return std::any_of(fMasked.begin(), fMasked.end(),
		                   [view](const MaskedView& entry) { return entry.view == view; });
	};
	if (message->what == B_MOUSE_MOVED) {
		BView* last = fLastMouseView;
		// Set before any hook runs: if a hook removes this view, ViewDetached can then clear the
		// field. Storing it afterwards would put the removed view back.
		fLastMouseView = under;
		if (under != last) {
			DeliverMouse(last, message, where, B_EXITED_VIEW);
			DeliverMouse(under, message, where, B_ENTERED_VIEW);
		} else
			DeliverMouse(under, message, where, B_INSIDE_VIEW);
		for (const MaskedView& entry : masked) {
			// The views left and entered have had this move already, with their own transit code.
			if (entry.view == under || entry.view == last || !stillMasked(entry.view))
				continue;
			BPoint local = BView::Private(entry.view).FromWindow(where);
			// A masked view can be inside without being the one under the pointer, for example
			// when the pointer is over one of its children.
			uint32 transit = entry.view->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW;
			DeliverMouse(entry.view, message, where, transit);
		}
		return;
	}
	DeliverMouse(under, message, where, B_INSIDE_VIEW);
	for (const MaskedView& entry : masked) {
		if (entry.view != under && stillMasked(entry.view))
			DeliverMouse(entry.view, message, where, B_INSIDE_VIEW);
	}
	// Temporary masks end only after the release was delivered, so their views still see it, and
	// only when no button is left down: releasing one of two held buttons keeps them.
	if (message->what == B_MOUSE_UP && fButtons == 0) {
		fMasked.erase(std::remove_if(fMasked.begin(), fMasked.end(),
		                             [](const MaskedView& entry) { return entry.untilMouseUp; }),
		              fMasked.end());
	}
}

void WindowCore::HandleWheel(BMessage* message)
{
	BPoint where;
	message->FindPoint("where", &where);
	// The focus view gets the wheel wherever the pointer is. Without a focus the view under the
	// pointer gets it, and over empty window area the window itself does.
	BView* target = fFocus;
	if (target == nullptr) {
		target = ViewAt(where);
		if (target == fTopView)
			target = nullptr;
	}
	if (target != nullptr)
		target->MessageReceived(message);
	else
		fWindow->MessageReceived(message);
}

// ---- Keyboard ----

void WindowCore::AddDefaultShortcuts()
{
	struct Default
	{
		uint32 key;
		uint32 what;
	};
	// The modifiers are 0 because Command is implied for shortcuts. AddShortcut takes ownership of
	// each new message.
	for (Default entry : {Default{'x', B_CUT}, Default{'c', B_COPY}, Default{'v', B_PASTE},
	                      Default{'a', B_SELECT_ALL}, Default{'z', B_UNDO}})
		fWindow->AddShortcut(entry.key, 0, new BMessage(entry.what));
	if (be_app != nullptr)
		fWindow->AddShortcut('q', 0, new BMessage(B_QUIT_REQUESTED), be_app);
	// The same message as for 'q', but aimed at the window, so it asks this window alone to close.
	// A window that is not closable gets no such key.
	if ((fFlags & B_NOT_CLOSABLE) == 0)
		fWindow->AddShortcut('w', 0, new BMessage(B_QUIT_REQUESTED), fWindow);
}

// Returns true when the key is used up, in which case HandleKey passes it to nobody else.
bool WindowCore::HandleShortcut(BMessage* message)
{
	Interface::ShortcutKey key;
	if (!Interface::ShortcutKey::FromMessage(message, &key))
		return false;
	// The key menu bar's items come first (a disabled item still uses its
	// key up); keys no item has fall to the window's own table.
	if (fKeyMenuBar != nullptr && Menus::DispatchShortcut(fKeyMenuBar, key))
		return true;
	for (const Shortcut& shortcut : fShortcuts) {
		if (!key.Matches(shortcut.key, shortcut.modifiers))
			continue;
		// The stored message must stay unchanged for the next press, so the time is added to a
		// copy.
		BMessage copy(*shortcut.message);
		copy.AddInt64("when", system_time());
		// A handler belonging to this window can be posted to through the window's own queue. Any
		// other target lives in another looper and needs a messenger, which waits up to
		// kInputTimeout if that looper's queue is full.
		if (shortcut.target == nullptr)
			fWindow->PostMessage(&copy);
		else if (shortcut.target == fWindow || shortcut.target->Looper() == fWindow)
			fWindow->PostMessage(&copy, shortcut.target);
		else
			BMessenger(shortcut.target)
			        .SendMessage(&copy, static_cast<BHandler*>(nullptr), kInputTimeout);
		return true;
	}
	return false;
}

void WindowCore::HandleExpose(BMessage* message)
{
	BRect rect;
	if (message->FindRect("rect", &rect) != B_OK)
		return;
	clipping_rect exposed = {int32(rect.left), int32(rect.top), int32(rect.right),
	                         int32(rect.bottom)};
	// A present of the whole window that began after the expose arrived
	// went to the server after it made the expose: those pixels are back.
	bigtime_t when = 0;
	// With a whole present at time 5000, an expose from 4000 inside these bounds is skipped and
	// one from 6000 is not. The bounds matter after a resize: an expose reaching beyond the
	// framebuffer presented then was not covered by it.
	const clipping_rect& put = fWholePresentBounds;
	if (message->FindInt64("when", &when) == B_OK && when > 0 && when < fWholePresentTime &&
	    exposed.left >= put.left && exposed.top >= put.top && exposed.right <= put.right &&
	    exposed.bottom <= put.bottom)
		return;
	// No view has to draw again: the pixels are still in the framebuffer, and the PresentDirty
	// that follows in AfterDispatch sends them out.
	AddDirty(exposed);
}

bool WindowCore::PressDefaultButton()
{
	BButton* button = fDefaultButton;
	// With no button or a disabled one, false lets HandleKey pass Enter on to the window's
	// MessageReceived.
	if (button == nullptr || !button->IsEnabled())
		return false;
	button->Invoke();
	return true;
}

// Keys are offered in a fixed order: shortcuts, then Escape for windows that close on it, then the
// focus view. The default button gets Enter only when no view has the focus.
void WindowCore::HandleKey(BMessage* message)
{
	if (message->what == B_KEY_DOWN && HandleShortcut(message))
		return;
	const char* bytes = "";
	message->FindString("bytes", &bytes);
	// The second byte must be the terminator, so longer key text that merely starts with an escape
	// byte is not taken. This runs before the focus view is asked, which therefore does not see
	// Escape in such a window.
	if (message->what == B_KEY_DOWN && bytes[0] == B_ESCAPE && bytes[1] == '\0' &&
	    (fFlags & B_CLOSE_ON_ESCAPE) != 0) {
		fWindow->PostMessage(B_QUIT_REQUESTED);
		return;
	}
	BView* focus = fFocus;
	if (focus == nullptr) {
		if (message->what == B_KEY_DOWN && bytes[0] == B_ENTER && bytes[1] == '\0' &&
		    PressDefaultButton())
			return;
		fWindow->MessageReceived(message);
		return;
	}
	// Counted in bytes, not characters: a two-byte UTF-8 letter arrives as one KeyDown with length
	// 2.
	int32 length = static_cast<int32>(std::strlen(bytes));
	if (message->what == B_KEY_DOWN)
		focus->KeyDown(bytes, length);
	else
		focus->KeyUp(bytes, length);
}

// Lists the whole tree before calling any hook, so hooks may add or remove views. The order is
// parents first, then children from first to last, and NavigateFocus relies on it.
template <typename Hook> void WindowCore::ForEachView(Hook hook)
{
	std::vector<BView*> views;
	std::vector<BView*> pending{fTopView};
	while (!pending.empty()) {
		BView* view = pending.back();
		pending.pop_back();
		views.push_back(view);
		// The stack gives back the last view pushed, so children go on in reverse. A top view with
		// A (holding A1 and A2) and B is visited as top, A, A1, A2, B.
		for (auto it = view->fChildren.rbegin(); it != view->fChildren.rend(); ++it)
			pending.push_back(*it);
	}
	for (BView* view : views) {
		// A view that an earlier hook removed is no handler of ours any more.
		if (fWindow->IndexOf(view) >= 0)
			hook(view);
	}
}

void WindowCore::NavigateFocus(bool backwards)
{
	std::vector<BView*> navigable;
	ForEachView([&](BView* view) {
		if ((view->Flags() & B_NAVIGABLE) != 0 && !view->IsHidden())
			navigable.push_back(view);
	});
	if (navigable.empty())
		return;
	auto current = std::find(navigable.begin(), navigable.end(), fFocus);
	size_t index = current == navigable.end() ? 0 : size_t(current - navigable.begin());
	size_t count = navigable.size();
	// Wraps at both ends. With three views, forwards from index 2 gives 3 % 3 = 0, and backwards
	// from 0 gives (0 + 3 - 1) % 3 = 2; adding count first keeps the unsigned index from going
	// below zero. With no current view, forwards starts at the first and backwards at the last.
	if (current != navigable.end())
		index = backwards ? (index + count - 1) % count : (index + 1) % count;
	else if (backwards)
		index = count - 1;
	navigable[index]->MakeFocus(true);
}

// ---- Window state ----

void WindowCore::HandleActivated(BMessage* message)
{
	bool active = false;
	message->FindBool("active", &active);
	// Repeated notices stop here, so the hooks run only on a real change.
	if (active == fActive)
		return;
	// Stored before the hooks, so that code they call already finds the new state; the window's
	// hook comes before the views'.
	fActive = active;
	fWindow->WindowActivated(active);
	ForEachView([active](BView* view) { view->WindowActivated(active); });
}

void WindowCore::HandlePulse()
{
	ForEachView([](BView* view) {
		if ((view->Flags() & B_PULSE_NEEDED) != 0)
			view->Pulse();
	});
}

void WindowCore::HandleFrame(BMessage* message)
{
	BRect frame;
	if (message->FindRect("vistel:frame", &frame) != B_OK || !frame.IsValid())
		return;
	// Dragging the left or top edge is a resize that also moves the corner: from left 100 to left
	// 80, both FrameMoved and FrameResized are called. The comparison has to come before
	// ApplyFrame, which overwrites fFrame.
	bool moved = message->what == B_WINDOW_MOVED || frame.LeftTop() != fFrame.LeftTop();
	bool resized = message->what == B_WINDOW_RESIZED;
	ApplyFrame(frame, moved, resized, true);
}

} // namespace Interface

// ---- BWindow's side ----

void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	WindowCore& core = *fCore;
	if (handler != this) {
		// Input posted to a view (the focus view, as the preferred handler).
		BView* view = dynamic_cast<BView*>(handler);
		// SetFocus makes the focus view the preferred handler, so keys can arrive addressed to it.
		// They go straight to its hooks, past the shortcuts and the modal check below, which apply
		// to messages for the window itself.
		if (view != nullptr && (message->what == B_KEY_DOWN || message->what == B_KEY_UP)) {
			const char* bytes = "";
			message->FindString("bytes", &bytes);
			if (message->what == B_KEY_DOWN)
				view->KeyDown(bytes, static_cast<int32>(std::strlen(bytes)));
			else
				view->KeyUp(bytes, static_cast<int32>(std::strlen(bytes)));
			return;
		}
		BLooper::DispatchMessage(message, handler);
		return;
	}
	// Pop-ups (menus) are never blocked: a dialog may open them itself.
	bool popup =
	        core.fPopup || (core.fLook == B_NO_BORDER_WINDOW_LOOK && (core.fFlags & B_AVOID_FOCUS));
	if (!popup && Interface::IsBlockedInput(message->what)) {
		// Under a modal dialog, clicks and keys raise the dialog instead.
		if (Display::WindowId modal = Interface::BlockingModal(this)) {
			// Only a click brings the dialog forward; other blocked input is dropped without
			// effect.
			if (message->what == B_MOUSE_DOWN && core.fBackend != nullptr)
				core.fBackend->Activate(modal);
			return;
		}
	}
	if (message->WasDropped() && core.DeliverDrop(message))
		return;
	switch (message->what) {
	case B_MOUSE_DOWN:
	case B_MOUSE_UP:
	case B_MOUSE_MOVED:
		core.HandleMouse(message);
		break;
	case Interface::kMsgDragEnded:
		core.HandleDragEnded(message);
		break;
	case Interface::kMsgMouseExited: {
		BView* last = core.fLastMouseView;
		// Cleared before the hook runs, so the next move into the same view counts as entering it
		// again.
		core.fLastMouseView = nullptr;
		if (last != nullptr) {
			// The exit event carries no position, so one just outside the view's top left corner
			// is made up: for bounds starting at (0, 0) the view is told (-1, -1), which its
			// bounds do not contain.
			BPoint where = BView::Private(last).ToWindow(last->Bounds().LeftTop() - BPoint(1, 1));
			BMessage exited(B_MOUSE_MOVED);
			// DeliverMouse replaces "where" rather than adding it, so the field must exist.
			exited.AddPoint("where", where);
			core.DeliverMouse(last, &exited, where, B_EXITED_VIEW);
		}
		break;
	}
	case B_MOUSE_WHEEL_CHANGED:
		core.HandleWheel(message);
		break;
	case B_KEY_DOWN:
	case B_KEY_UP:
		core.HandleKey(message);
		break;
	case B_MODIFIERS_CHANGED:
		if (core.fFocus != nullptr)
			core.fFocus->MessageReceived(message);
		break;
	case B_WINDOW_ACTIVATED:
		core.HandleActivated(message);
		break;
	case B_WINDOW_MOVED:
	case B_WINDOW_RESIZED:
		core.HandleFrame(message);
		break;
	case B_PULSE:
		core.HandlePulse();
		break;
	case Interface::kMsgUpdate:
		core.Update();
		break;
	case Interface::kMsgExpose:
		core.HandleExpose(message);
		break;
	case B_ZOOM:
		Zoom(Frame().LeftTop(), Frame().Width(), Frame().Height());
		break;
	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::AfterDispatch()
{
	// True when ScheduleUpdate could not queue its message, because the queue was full or the
	// window had no thread yet. Otherwise the queued kMsgUpdate does the drawing, which gathers
	// later invalidations into one update.
	if (fCore->fUpdatePending && !fCore->fUpdateQueued)
		fCore->Update();
	// Whatever the handled message drew goes to the screen together here. After an Update that has
	// presented already, the dirty region is empty and this returns at once.
	fCore->PresentDirty();
}

// Takes ownership of message and replaces an entry with the same key and modifiers, so a later
// call overrides a default shortcut.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	key = static_cast<uint32>(std::tolower(static_cast<int>(key)));
	RemoveShortcut(key, modifiers);
	Interface::Shortcut shortcut;
	shortcut.key = key;
	shortcut.modifiers = modifiers & kShortcutModifiers;
	shortcut.message.reset(message);
	shortcut.target = target;
	fCore->fShortcuts.push_back(std::move(shortcut));
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = static_cast<uint32>(std::tolower(static_cast<int>(key)));
	// Command is added on both sides of the comparison, so a shortcut added with modifiers 0 is
	// also found with B_COMMAND_KEY. HasShortcut must compare in the same way.
	uint32 wanted = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	auto& shortcuts = fCore->fShortcuts;
	shortcuts.erase(std::remove_if(shortcuts.begin(), shortcuts.end(),
	                               [&](const Interface::Shortcut& shortcut) {
		                               return shortcut.key == key &&
		                                      ((shortcut.modifiers | B_COMMAND_KEY) &
		                                       kShortcutModifiers) == wanted;
	                               }),
	                shortcuts.end());
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	key = static_cast<uint32>(std::tolower(static_cast<int>(key)));
	uint32 wanted = (modifiers | B_COMMAND_KEY) & kShortcutModifiers;
	return std::any_of(fCore->fShortcuts.begin(), fCore->fShortcuts.end(),
	                   [&](const Interface::Shortcut& shortcut) {
		                   return shortcut.key == key && ((shortcut.modifiers | B_COMMAND_KEY) &
		                                                  kShortcutModifiers) == wanted;
	                   });
}

void BWindow::SetDefaultButton(BButton* button)
{
	fCore->fDefaultButton = button;
}

BButton* BWindow::DefaultButton() const
{
	return fCore->fDefaultButton;
}

void BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fCore->fKeyMenuBar = bar;
}

BMenuBar* BWindow::KeyMenuBar() const
{
	return fCore->fKeyMenuBar;
}

void BWindow::UpdateIfNeeded()
{
	// Draws now instead of waiting for the queue. The kMsgUpdate already queued then finds nothing
	// invalid and draws nothing, unless more was invalidated in between.
	if (fCore->fUpdatePending)
		fCore->Update();
}

bool BWindow::NeedsUpdate() const
{
	return fCore->fUpdatePending;
}

void BWindow::DisableUpdates()
{
	// A count, so calls nest: after two of these, the first EnableUpdates only brings it to 1 and
	// drawing resumes with the second.
	fCore->fUpdatesDisabled++;
}

void BWindow::EnableUpdates()
{
	// The test for a positive count comes before the decrement, so a surplus call cannot push it
	// below zero.
	if (fCore->fUpdatesDisabled > 0 && --fCore->fUpdatesDisabled == 0 &&
	    fCore->fInvalid.CountRects() > 0) {
		// ScheduleUpdate returns early while this flag is set, so it is cleared to make sure an
		// update is asked for the region kept while updates were off.
		fCore->fUpdatePending = false;
		fCore->ScheduleUpdate();
	}
}

void BWindow::Flush() const
{
	// Sends out what has been drawn but runs no update; areas still waiting for one are left out
	// by PresentDirty.
	fCore->PresentDirty();
}

void BWindow::Sync() const
{
	fCore->PresentDirty();
}

void BWindow::Private::FlushWhileWaiting()
{
	WindowCore& core = *fWindow->fCore;
	// Takes only these two kinds out of the queue, so the window can be repainted from inside a
	// running hook while input and other messages keep their place until normal dispatch resumes.
	auto pending =
	        BLooper::Private(fWindow).TakeQueued({Interface::kMsgExpose, Interface::kMsgUpdate});
	for (const std::unique_ptr<BMessage>& message : pending) {
		if (message->what == Interface::kMsgExpose)
			core.HandleExpose(message.get());
		else
			core.Update();
	}
	FlushNow();
}
