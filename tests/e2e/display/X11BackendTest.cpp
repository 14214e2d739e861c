// The X11 backend against a private Xvfb without a window manager: window
// properties, the close box, keys and buttons through XTEST (xdotool), full
// screen and the clipboard between two clients.
#include "X11Support.h"

#include <InterfaceDefs.h>

#include <map>
#include <thread>

using namespace Display;

namespace {

// Drives an X11 display backend against a real X server and checks both what the backend reports
// and what other clients see. The X11Test fixture makes a fresh backend for each of its tests,
// while the server session behind SharedServer is started on first use and then kept. Events
// travel from the server through the backend into an EventRecorder, where a test waits for them
// with Take; input comes from running xdotool, and properties and geometry are read back over an
// Observer's own connection. Clipboard tests add a second backend or a hand-written manager as the
// peer. Small sink and listener classes hand callbacks over to the test thread under a lock. The
// test that ends its server starts a session of its own, since the shared one must survive for the
// others.
XTest::Xvfb* SharedServer()
{
	static XTest::Session session(false);
	return session.Started() ? &session.Server() : nullptr;
}

class X11Test : public ::testing::Test
{
protected:
	// A fatal failure in here makes GoogleTest skip the test body, so the tests may use fBackend
	// and fX11 without checking them.
	void SetUp() override
	{
		ASSERT_NE(SharedServer(), nullptr) << "no X session";
		std::string error;
		Options options;
		options.appName = "vistel";
		// The application's warm-ups start from here.
		int started = 0;
		// The lambda refers to a local of SetUp, so it may run only before SetUp returns. The
		// check after Create expects exactly that: called once, and already done when Create is
		// back.
		options.started = [&started] { started++; };
		fBackend = X11Backend::Create(options, &error);
		ASSERT_NE(fBackend, nullptr) << error;
		EXPECT_EQ(started, 1);
		// A borrowed pointer to the object fBackend owns, kept for calls that need the concrete
		// type, such as NativeWindow. It is valid only while fBackend holds that same backend.
		fX11 = static_cast<X11Backend*>(fBackend.get());
	}

	// Creates and shows a window that reports to fEvents, then takes its first expose, so that the
	// caller starts with a window already on the screen. The checks are EXPECT because the ASSERT
	// macros cannot be used in a function that returns a value.
	WindowId ShowWindow(const IntRect& frame, const char* title = "Vistel", uint32 flags = 0)
	{
		WindowSpec request;
		request.frame = frame;
		request.title = title;
		request.flags = flags;
		// Gives the caller a defined id to work with even when CreateWindow fails.
		WindowId id = kNoWindow;
		EXPECT_EQ(fBackend->CreateWindow(request, &fEvents, &id), B_OK);
		EXPECT_EQ(fBackend->Show(id), B_OK);
		EXPECT_TRUE(fEvents.Take(EventType::kExpose).has_value());
		return id;
	}

	EventRecorder fEvents; // declared first: a sink outlives the backend that calls it
	std::unique_ptr<Backend> fBackend;
	X11Backend* fX11 = nullptr;
};

TEST_F(X11Test, WindowCarriesTitleClassProtocolsAndExactPlacementHints)
{
	IntRect frame = IntRect::FromSize(120, 90, 300, 200);
	WindowId id = ShowWindow(frame, "Caf\xc3\xa9 \xe2\x80\x94 photo.png");
	xcb_window_t xid = fX11->NativeWindow(id);
	XTest::Observer observer;
	// Both the modern and the old title property must carry the same UTF-8 bytes; the title mixes
	// a two-byte letter and a three-byte dash to show any conversion.
	EXPECT_EQ(observer.Property(xid, "_NET_WM_NAME"), "Caf\xc3\xa9 \xe2\x80\x94 photo.png");
	EXPECT_EQ(observer.Property(xid, "WM_NAME"), "Caf\xc3\xa9 \xe2\x80\x94 photo.png");
	// WM_CLASS holds two strings, each ended by a NUL. The length is given because a std::string
	// made from the bare literal would stop at the first NUL: 6 + 1 + 6 + 1 = 14 bytes. The first
	// string is the appName from SetUp, the second the same with a capital.
	EXPECT_EQ(observer.Property(xid, "WM_CLASS"), std::string("vistel\0Vistel\0", 14));
	std::string protocols = observer.Property(xid, "WM_PROTOCOLS");
	xcb_atom_t deleteWindow = observer.Atom("WM_DELETE_WINDOW");
	// Exactly one atom of 4 bytes is expected. The size is asserted first so that memcmp stays
	// inside the string.
	ASSERT_EQ(protocols.size(), 4u);
	EXPECT_EQ(memcmp(protocols.data(), &deleteWindow, 4), 0);

	xcb_size_hints_t hints;
	ASSERT_TRUE(xcb_icccm_get_wm_normal_hints_reply(
	        observer.Connection(), xcb_icccm_get_wm_normal_hints(observer.Connection(), xid),
	        &hints, nullptr));
	// These two flags tell a window manager that place and size were chosen by the user, so it
	// should not pick its own.
	EXPECT_TRUE(hints.flags & XCB_ICCCM_SIZE_HINT_US_POSITION);
	EXPECT_TRUE(hints.flags & XCB_ICCCM_SIZE_HINT_US_SIZE);
	// With static gravity the position means that of the content itself, so a frame added by a
	// window manager does not move the content.
	EXPECT_EQ(hints.win_gravity, uint32(XCB_GRAVITY_STATIC));
	EXPECT_EQ(observer.ContentOnRoot(xid), frame);

	ASSERT_EQ(fBackend->SetTitle(id, "second"), B_OK);
	// The observer reads over another connection, so SetTitle returning does not prove that the
	// server has handled the change yet; hence the wait instead of a single read.
	EXPECT_TRUE(observer.WaitForProperty(xid, "_NET_WM_NAME", "second"));
}

TEST_F(X11Test, ActivateMovesTheFocusWithoutAWindowManager)
{
	WindowId first = ShowWindow(IntRect::FromSize(10, 10, 50, 50));
	// Takes the activation that came with showing the window. Left in the recorder, it would
	// satisfy the later check after Activate without any focus having moved.
	ASSERT_TRUE(fEvents.Take(EventType::kActivated).has_value());
	// A recorder of its own for the second window lets the test tell which window was activated
	// and which one lost the focus.
	EventRecorder secondEvents;
	WindowSpec request;
	request.frame = IntRect::FromSize(100, 10, 50, 50);
	WindowId second;
	ASSERT_EQ(fBackend->CreateWindow(request, &secondEvents, &second), B_OK);
	ASSERT_EQ(fBackend->Show(second), B_OK);
	ASSERT_TRUE(secondEvents.Take(EventType::kActivated).has_value());
	ASSERT_EQ(fBackend->Activate(first), B_OK);
	EXPECT_TRUE(fEvents.Take(EventType::kActivated).has_value());
	EXPECT_TRUE(secondEvents.Take(EventType::kDeactivated).has_value());
	// secondEvents goes away at the end of this test while fBackend lives on until the fixture
	// does, so the window that reports to it has to go first.
	EXPECT_EQ(fBackend->DestroyWindow(second), B_OK);
}

TEST_F(X11Test, CloseBoxMessageRequestsClose)
{
	WindowId id = ShowWindow(IntRect::FromSize(10, 10, 50, 50));
	XTest::Observer observer;
	// Plays the window manager: this is the message a manager sends when the user clicks the close
	// box. The backend has to recognise it by the WM_PROTOCOLS type together with WM_DELETE_WINDOW
	// in the first data slot.
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = fX11->NativeWindow(id);
	message.type = observer.Atom("WM_PROTOCOLS");
	message.data.data32[0] = observer.Atom("WM_DELETE_WINDOW");
	message.data.data32[1] = XCB_CURRENT_TIME;
	// With an empty event mask the server delivers the message to the client that created the
	// window, which is the backend.
	xcb_send_event(observer.Connection(), 0, message.window, XCB_EVENT_MASK_NO_EVENT,
	               reinterpret_cast<const char*>(&message));
	xcb_flush(observer.Connection());
	auto close = fEvents.Take(EventType::kCloseRequested);
	ASSERT_TRUE(close.has_value());
	EXPECT_EQ(close->window, id);
}

TEST_F(X11Test, KeysArriveAsBytesKeyCodesAndModifiers)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	ShowWindow(IntRect::FromSize(0, 0, 200, 200));
	ASSERT_TRUE(fEvents.Take(EventType::kActivated).has_value());
	// A left Control press counts as both the command and the control modifier, each with its
	// general bit and its left-side bit, so four bits are expected together.
	constexpr uint32 kCtrl =
	        B_COMMAND_KEY | B_CONTROL_KEY | B_LEFT_COMMAND_KEY | B_LEFT_CONTROL_KEY;
	// Each row is a key for xdotool with the bytes, key code and modifiers that must arrive.
	// Modifiers other than Shift leave the bytes alone: ctrl+q gives a plain "q" and no control
	// character, and ctrl+shift+z gives "Z" with the four Control bits plus the two Shift bits.
	// For "plus" Shift is expected although the name does not mention it, since the character
	// needs it.
	struct Case
	{
		const char* keys;
		const char* bytes;
		int32 key; // -1: not checked
		uint32 modifiers;
	} cases[] = {
	        {"a", "a", 0x3c, 0},
	        {"shift+a", "A", 0x3c, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
	        {"ctrl+q", "q", 0x27, kCtrl},
	        {"ctrl+shift+z", "Z", 0x4c, kCtrl | B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
	        {"alt+x", "x", 0x4d, B_OPTION_KEY | B_LEFT_OPTION_KEY},
	        {"Left", "\x1c", 0x61, 0},
	        {"Right", "\x1d", 0x63, 0},
	        {"Up", "\x1e", 0x57, 0},
	        {"Down", "\x1f", 0x62, 0},
	        {"Return", "\x0a", 0x47, 0},
	        {"KP_Enter", "\x0a", 0x5b, 0},
	        {"BackSpace", "\x08", 0x1e, 0},
	        {"Tab", "\x09", 0x26, 0},
	        {"Escape", "\x1b", 0x01, 0},
	        {"space", " ", 0x5e, 0},
	        {"Delete", "\x7f", 0x34, 0},
	        {"Home", "\x01", 0x20, 0},
	        {"End", "\x04", 0x35, 0},
	        {"Prior", "\x0b", 0x21, 0},
	        {"Next", "\x0c", 0x36, 0},
	        {"Insert", "\x05", 0x1f, 0},
	        {"F1", "\x10", B_F1_KEY, 0},
	        {"F5", "\x10", B_F5_KEY, 0},
	        {"F12", "\x10", B_F12_KEY, 0},
	        {"plus", "+", -1, B_SHIFT_KEY | B_LEFT_SHIFT_KEY},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.keys);
		// Drops what the previous case left behind, such as the modifier changes around shift+a,
		// so that the events taken next belong to this key.
		fEvents.Clear();
		ASSERT_EQ(XTest::Run({"xdotool", "key", c.keys}), 0);
		auto down = fEvents.Take(EventType::kKeyDown);
		ASSERT_TRUE(down.has_value());
		EXPECT_STREQ(down->bytes, c.bytes);
		// strlen is enough here because none of the expected byte strings contains a NUL.
		EXPECT_EQ(down->byteCount, int32(strlen(c.bytes)));
		if (c.key >= 0) {
			EXPECT_EQ(down->key, c.key);
		}
		// Num Lock is masked out, so its state on the server does not decide the result.
		EXPECT_EQ(down->modifiers & ~uint32(B_NUM_LOCK), c.modifiers);
		EXPECT_FALSE(down->repeat);
		EXPECT_TRUE(fEvents.Take(EventType::kKeyUp).has_value());
	}
	// A held key repeats as presses marked repeat, without releases between.
	fEvents.Clear();
	ASSERT_EQ(XTest::Run({"xdotool", "keydown", "b"}), 0);
	// The first press has repeat unset and is passed over; this waits until the server's
	// auto-repeat delivers a later one.
	auto repeated =
	        fEvents.Take([](const Event& e) { return e.type == EventType::kKeyDown && e.repeat; });
	// The key is released before the result is asserted. A failing assert leaves the test, and the
	// shared server would otherwise keep "b" pressed for the tests that follow.
	ASSERT_EQ(XTest::Run({"xdotool", "keyup", "b"}), 0);
	ASSERT_TRUE(repeated.has_value());
	EXPECT_STREQ(repeated->bytes, "b");
	// By default X reports auto-repeat as pairs of release and press. Had the backend passed such
	// a release on, the oldest recorded kKeyUp would not be later than the repeat, and the
	// comparison of times below would fail.
	auto firstUp = fEvents.Take(EventType::kKeyUp);
	ASSERT_TRUE(firstUp.has_value());
	EXPECT_GT(firstUp->when, repeated->when); // no release came before the repeat

	// Modifier keys alone change the modifiers, they type nothing.
	fEvents.Clear();
	ASSERT_EQ(XTest::Run({"xdotool", "keydown", "shift"}), 0);
	auto changed = fEvents.Take(EventType::kModifiersChanged);
	ASSERT_TRUE(changed.has_value());
	EXPECT_EQ(changed->modifiers & ~uint32(B_NUM_LOCK), uint32(B_SHIFT_KEY | B_LEFT_SHIFT_KEY));
	ASSERT_EQ(XTest::Run({"xdotool", "keyup", "shift"}), 0);
	changed = fEvents.Take(EventType::kModifiersChanged);
	ASSERT_TRUE(changed.has_value());
	EXPECT_EQ(changed->modifiers & ~uint32(B_NUM_LOCK), 0u);
	// The state that can be asked for at any time must agree with the last event sent.
	EXPECT_EQ(fBackend->Pointer().modifiers & ~uint32(B_NUM_LOCK), 0u);
}

// Shortcuts tell a Shift that typed the character from an added one by
// what the key gives with no modifier held.
TEST_F(X11Test, KeysTellWhatTheyGiveUnshifted)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	ShowWindow(IntRect::FromSize(0, 0, 200, 200));
	ASSERT_TRUE(fEvents.Take(EventType::kActivated).has_value());
	// The rows come in contrasts. Both "equal" and "shift+equal" have raw '=', so a "+" with raw
	// '=' shows that Shift typed it; "shift+KP_Add" has "+" for both, so there Shift was an extra.
	// Arrows keep their own code in raw whatever is held.
	struct Case
	{
		const char* keys;
		const char* bytes;
		uint32 raw;
	} cases[] = {
	        {"equal", "=", '='},
	        {"shift+equal", "+", '='},
	        {"ctrl+shift+equal", "+", '='},
	        {"KP_Add", "+", '+'},
	        {"shift+KP_Add", "+", '+'},
	        {"shift+minus", "_", '-'},
	        {"shift+a", "A", 'a'},
	        {"shift+Left", "\x1c", B_LEFT_ARROW},
	        {"ctrl+Right", "\x1d", B_RIGHT_ARROW},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.keys);
		fEvents.Clear();
		ASSERT_EQ(XTest::Run({"xdotool", "key", c.keys}), 0);
		auto down = fEvents.Take(EventType::kKeyDown);
		ASSERT_TRUE(down.has_value());
		EXPECT_STREQ(down->bytes, c.bytes);
		EXPECT_EQ(down->rawChar, c.raw);
	}
}

TEST_F(X11Test, ButtonsAndWheelArriveInContentAndScreenCoordinates)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	IntRect frame = IntRect::FromSize(300, 200, 200, 150);
	ShowWindow(frame);
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "350", "260"}), 0);
	// Waits for the move that ends exactly at the target, as moves to other places may be recorded
	// before it.
	auto moved = fEvents.Take([](const Event& e) {
		return e.type == EventType::kMouseMoved && e.screenWhere == IntPoint{350, 260};
	});
	ASSERT_TRUE(moved.has_value());
	// Content coordinates are the screen position less the frame's origin: 350 - 300 = 50 and 260
	// - 200 = 60.
	EXPECT_EQ(moved->where, (IntPoint{50, 60}));
	EXPECT_EQ(fBackend->Pointer().where, (IntPoint{350, 260}));

	// X numbers the middle button 2 and the right button 3, so 3 has to become the secondary and 2
	// the tertiary button.
	struct Case
	{
		const char* button;
		uint32 bit;
	} cases[] = {{"1", B_PRIMARY_MOUSE_BUTTON},
	             {"3", B_SECONDARY_MOUSE_BUTTON},
	             {"2", B_TERTIARY_MOUSE_BUTTON}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.button);
		ASSERT_EQ(XTest::Run({"xdotool", "click", c.button}), 0);
		auto down = fEvents.Take(EventType::kMouseDown);
		ASSERT_TRUE(down.has_value());
		// The buttons field gives the state after the event: the pressed bit on the way down, and
		// 0 on the way up once nothing is held.
		EXPECT_EQ(down->buttons, c.bit);
		EXPECT_EQ(down->where, (IntPoint{50, 60}));
		auto up = fEvents.Take(EventType::kMouseUp);
		ASSERT_TRUE(up.has_value());
		EXPECT_EQ(up->buttons, 0u);
	}
	// No delay between the clicks keeps them close enough to count as a double click. The first
	// press is only taken out of the way; the second must carry the count of 2.
	ASSERT_EQ(XTest::Run({"xdotool", "click", "--repeat", "2", "--delay", "0", "1"}), 0);
	fEvents.Take(EventType::kMouseDown);
	auto second = fEvents.Take(EventType::kMouseDown);
	ASSERT_TRUE(second.has_value());
	EXPECT_EQ(second->clicks, 2);

	// X has no wheel events in its core protocol: a step down is a click of button 5 and a step up
	// one of button 4. They must arrive as deltas of +1 and -1.
	ASSERT_EQ(XTest::Run({"xdotool", "click", "5"}), 0);
	auto wheel = fEvents.Take(EventType::kMouseWheel);
	ASSERT_TRUE(wheel.has_value());
	EXPECT_EQ(wheel->wheelDeltaY, 1.0f);
	ASSERT_EQ(XTest::Run({"xdotool", "click", "4"}), 0);
	wheel = fEvents.Take(EventType::kMouseWheel);
	ASSERT_TRUE(wheel.has_value());
	EXPECT_EQ(wheel->wheelDeltaY, -1.0f);
	// All presses of the real buttons were taken above, so one found now would mean that a wheel
	// step was also reported as a button. A wait of zero looks only at what is already recorded.
	EXPECT_FALSE(fEvents.Take(EventType::kMouseDown, std::chrono::milliseconds(0)).has_value());
}

TEST_F(X11Test, AGrabbingPopUpGetsThePointerEverywhere)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	ShowWindow(IntRect::FromSize(0, 0, 200, 200));
	WindowSpec request;
	request.frame = IntRect::FromSize(500, 400, 100, 150);
	request.flags = kPopup;
	EventRecorder menuEvents;
	WindowId menu;
	ASSERT_EQ(fBackend->CreateWindow(request, &menuEvents, &menu), B_OK);
	ASSERT_EQ(fBackend->Show(menu), B_OK);
	ASSERT_TRUE(menuEvents.Take(EventType::kExpose).has_value());
	ASSERT_EQ(fBackend->SetPointerGrab(menu, true), B_OK);
	// From here on the main window's recorder must stay free of presses while the menu holds the
	// pointer, so older events are dropped first.
	fEvents.Clear();

	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "50", "60", "click", "1"}), 0);
	auto down = menuEvents.Take(EventType::kMouseDown);
	ASSERT_TRUE(down.has_value());
	// The click lies over the main window but is reported relative to the menu at (500, 400): 50 -
	// 500 = -450 and 60 - 400 = -340. Negative positions are therefore normal during a grab.
	EXPECT_EQ(down->where, (IntPoint{-450, -340}));
	EXPECT_EQ(down->screenWhere, (IntPoint{50, 60}));
	EXPECT_FALSE(fEvents.Take(EventType::kMouseDown, std::chrono::milliseconds(0)).has_value());

	// Outside every window of ours the pointer is still known.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "900", "700"}), 0);
	EXPECT_EQ(fBackend->Pointer().where, (IntPoint{900, 700}));

	ASSERT_EQ(fBackend->SetPointerGrab(menu, false), B_OK);
	// The same click as before, now without the grab, must reach the window that lies under the
	// pointer.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "50", "60", "click", "1"}), 0);
	EXPECT_TRUE(fEvents.Take(EventType::kMouseDown).has_value());
	EXPECT_EQ(fBackend->DestroyWindow(menu), B_OK);
}

TEST_F(X11Test, FullScreenFrameShowsItsOnScreenPartOverTheWholeScreen)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	IntRect frame{-10, -20, 1033, 787}; // past every edge
	WindowId id = ShowWindow(frame);
	XTest::PresentPattern(*fBackend, id, frame);
	EXPECT_EQ(XTest::ScreenMismatches(*fBackend, frame), 0);
	XTest::Observer observer;
	// The native window covers just the 1024 by 768 screen although the backend's frame is larger;
	// the parts outside exist only in the backend's coordinates.
	EXPECT_EQ(observer.ContentOnRoot(fX11->NativeWindow(id)), IntRect::FromSize(0, 0, 1024, 768));

	// Pointer positions are in the whole frame's coordinates.
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "5", "6", "click", "1"}), 0);
	auto down = fEvents.Take(EventType::kMouseDown);
	ASSERT_TRUE(down.has_value());
	// The click at (5, 6) is counted from the frame's corner, not the native window's: 5 + 10 = 15
	// and 6 + 20 = 26.
	EXPECT_EQ(down->where, (IntPoint{15, 26}));

	// Back to a plain window.
	IntRect plain = IntRect::FromSize(100, 100, 320, 240);
	// Leaving full screen must make the native window match the frame again, with no offset or
	// clipping left over.
	ASSERT_EQ(fBackend->SetFrame(id, plain), B_OK);
	XTest::PresentPattern(*fBackend, id, plain);
	EXPECT_EQ(observer.ContentOnRoot(fX11->NativeWindow(id)), plain);
}

// Records each clipboard notice so that a test can wait for one that arrives on another thread;
// fLock guards the list.
class ClipboardWatcher : public DisplayListener
{
public:
	void ClipboardChanged(bool ownedByUs) override
	{
		std::lock_guard<std::mutex> locker(fLock);
		fChanges.push_back(ownedByUs);
		fChanged.notify_all();
	}

	// Searches the whole history, so a notice that came before the call counts too and none is
	// used up: after one true, every later WaitFor(true) returns at once. Returns false if no such
	// notice comes within five seconds.
	bool WaitFor(bool ownedByUs)
	{
		std::unique_lock<std::mutex> locker(fLock);
		return fChanged.wait_for(locker, std::chrono::seconds(5), [&] {
			return std::find(fChanges.begin(), fChanges.end(), ownedByUs) != fChanges.end();
		});
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<bool> fChanges;
};

TEST_F(X11Test, ClipboardTravelsBetweenClientsIncludingLargeData)
{
	std::string error;
	std::unique_ptr<Backend> other = X11Backend::Create(Options(), &error);
	ASSERT_NE(other, nullptr) << error;
	ClipboardWatcher watcher;
	fBackend->SetListener(&watcher);

	// The odd 17 bytes make the size no multiple of a round piece size. The pattern moves on by
	// one every 4096 bytes, byte 0 being 0 and byte 4096 being 1, so neighbouring blocks differ
	// and a swapped or missing piece shows.
	std::vector<uint8> big(3 * 1024 * 1024 + 17);
	for (size_t i = 0; i < big.size(); i++)
		big[i] = uint8(i * 31 + (i >> 12));
	ClipboardContent content;
	content.Add("text/plain;charset=utf-8", {'c', 'a', 'f', 0xc3, 0xa9});
	content.AddLazy("image/png");
	// AddLazy names a type without its data, which the producer supplies. It refers to big, so big
	// has to stay alive for as long as the type may be asked for.
	content.producer = [&](const std::string&, std::vector<uint8>* data) {
		*data = big;
		return status_t(B_OK);
	};
	ASSERT_EQ(fBackend->SetClipboard(std::move(content)), B_OK);
	EXPECT_TRUE(watcher.WaitFor(true));

	std::vector<std::string> types;
	ASSERT_EQ(other->ClipboardTypes(&types), B_OK);
	EXPECT_NE(std::find(types.begin(), types.end(), "image/png"), types.end());
	EXPECT_NE(std::find(types.begin(), types.end(), "text/plain;charset=utf-8"), types.end());
	std::vector<uint8> data;
	ASSERT_EQ(other->ReadClipboard("text/plain;charset=utf-8", &data), B_OK);
	EXPECT_EQ(data, (std::vector<uint8>{'c', 'a', 'f', 0xc3, 0xa9}));
	ASSERT_EQ(other->ReadClipboard("image/png", &data), B_OK); // INCR
	EXPECT_EQ(data.size(), big.size());
	EXPECT_TRUE(data == big);
	// A type that is not on offer is an error of its own, not a success with empty data.
	EXPECT_EQ(other->ReadClipboard("image/gif", &data), B_NAME_NOT_FOUND);

	// The other client takes the clipboard: we hear of it and read its data.
	ClipboardContent theirs;
	theirs.Add("text/uri-list", {'f', 'i', 'l', 'e'});
	ASSERT_EQ(other->SetClipboard(std::move(theirs)), B_OK);
	// The change of owner reaches our backend through the server, so the notice is awaited before
	// OwnsClipboard is asked.
	EXPECT_TRUE(watcher.WaitFor(false));
	EXPECT_FALSE(fBackend->OwnsClipboard());
	ASSERT_EQ(fBackend->ReadClipboard("text/uri-list", &data), B_OK);
	EXPECT_EQ(data, (std::vector<uint8>{'f', 'i', 'l', 'e'}));
	// The watcher is a local and dies before fBackend does, so the backend must let go of it
	// first.
	fBackend->SetListener(nullptr);
}

// A clipboard manager written here: it takes the selection CLIPBOARD_MANAGER
// and, asked to SAVE_TARGETS, fetches the types with one MULTIPLE request.
class ClipboardManager
{
public:
	// Needs a window only to own the selection and to receive properties, so it is input-only and
	// never mapped. It has to exist before the clipboard owner quits, or there is no manager to
	// hand the data to.
	ClipboardManager()
	{
		xcb_connection_t* c = fObserver.Connection();
		fWindow = xcb_generate_id(c);
		xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fObserver.Root(), 0, 0, 1, 1, 0,
		                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
		xcb_set_selection_owner(c, fWindow, fObserver.Atom("CLIPBOARD_MANAGER"), XCB_CURRENT_TIME);
		xcb_flush(c);
	}

	xcb_atom_t Atom(const char* name) { return fObserver.Atom(name); }

	// Serves one SAVE_TARGETS request; the saved bytes by property name.
	std::map<std::string, std::string> ServeSave()
	{
		// Waits for the quitting client's request, fetches the data from it with a request in the
		// other direction, and then tells it that the saving is done. The map stays empty if no
		// request comes.
		std::map<std::string, std::string> saved;
		auto request = Wait(XCB_SELECTION_REQUEST);
		if (request == nullptr)
			return saved;
		auto save = reinterpret_cast<xcb_selection_request_event_t*>(request.get());
		EXPECT_EQ(save->target, Atom("SAVE_TARGETS"));
		xcb_connection_t* c = fObserver.Connection();
		// Targets and the properties to store them in alternate. The last pair asks for image/gif,
		// which the test does not offer, to see how a refusal inside MULTIPLE is marked.
		xcb_atom_t pairs[] = {
		        Atom("image/png"), Atom("_P1"),       Atom("text/plain;charset=utf-8"),
		        Atom("_P2"),       Atom("image/gif"), Atom("_P3")};
		xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, Atom("_PAIRS"), Atom("ATOM_PAIR"),
		                    32, 6, pairs);
		xcb_convert_selection(c, fWindow, Atom("CLIPBOARD"), Atom("MULTIPLE"), Atom("_PAIRS"),
		                      XCB_CURRENT_TIME);
		xcb_flush(c);
		if (Wait(XCB_SELECTION_NOTIFY) != nullptr) {
			// The owner answers in the pair list itself, replacing the property of a target it
			// cannot deliver by None, so the list is read back along with the data.
			std::string answer = fObserver.Property(fWindow, "_PAIRS");
			saved["pairs"] = answer;
			saved["_P1"] = fObserver.Property(fWindow, "_P1");
			saved["_P2"] = fObserver.Property(fWindow, "_P2");
		}
		// Sent even when the MULTIPLE request got no answer, because the quitting client waits for
		// this notice. It repeats the fields of the request so that the client can match the two.
		xcb_selection_notify_event_t notify = {};
		notify.response_type = XCB_SELECTION_NOTIFY;
		notify.requestor = save->requestor;
		notify.selection = save->selection;
		notify.target = save->target;
		notify.property = save->property;
		xcb_send_event(c, 0, save->requestor, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&notify));
		xcb_flush(c);
		return saved;
	}

private:
	// Returns the next event of the type, owned by the caller, and throws away others that come
	// before it, so events must be awaited in their order of arrival. Gives null after five
	// seconds without anything to read.
	std::unique_ptr<xcb_generic_event_t, decltype(&free)> Wait(uint8 type)
	{
		xcb_connection_t* c = fObserver.Connection();
		pollfd descriptor = {xcb_get_file_descriptor(c), POLLIN, 0};
		while (true) {
			// Events that xcb has already read into memory do not make the descriptor readable, so
			// its queue is emptied before each poll.
			while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
				// The top bit only marks events made by another client with SendEvent; it is
				// masked so that sent and genuine ones match alike.
				if ((event->response_type & 0x7f) == type)
					return {event, &free};
				free(event);
			}
			if (poll(&descriptor, 1, 5000) <= 0)
				return {nullptr, &free};
		}
	}

	XTest::Observer fObserver;
	xcb_window_t fWindow = 0;
};

TEST_F(X11Test, AtExitTheClipboardManagerKeepsCopies)
{
	ClipboardManager manager;
	std::string error;
	std::unique_ptr<Backend> owner = X11Backend::Create(Options(), &error);
	ASSERT_NE(owner, nullptr) << error;
	ClipboardContent content;
	content.Add("text/plain;charset=utf-8", {'h', 'i'});
	content.AddLazy("image/png");
	content.producer = [](const std::string&, std::vector<uint8>* data) {
		*data = {0x89, 'P', 'N', 'G'};
		return status_t(B_OK);
	};
	ASSERT_EQ(owner->SetClipboard(std::move(content)), B_OK);
	// Quitting waits for the manager, which this thread plays.
	std::thread quit([&owner] { owner.reset(); });
	std::map<std::string, std::string> saved = manager.ServeSave();
	// Joined before the asserts: leaving the test early with the thread still joinable would end
	// the whole program.
	quit.join();
	EXPECT_EQ(saved["_P1"], "\x89PNG");
	EXPECT_EQ(saved["_P2"], "hi");
	// Three pairs make six atoms of 4 bytes, 24 in all, which is exactly what the memcpy below
	// reads.
	ASSERT_EQ(saved["pairs"].size(), 6u * 4);
	xcb_atom_t answered[6];
	memcpy(answered, saved["pairs"].data(), sizeof(answered));
	// A delivered target keeps its property in the list; index 5 is the property of the third
	// pair.
	EXPECT_EQ(answered[1], manager.Atom("_P1"));
	EXPECT_EQ(answered[5], xcb_atom_t(XCB_ATOM_NONE)); // image/gif was not on offer
}

TEST_F(X11Test, AnUnownedClipboardOffersNothing)
{
	// Owners go when their connections close; make sure there is none.
	{
		std::string error;
		std::unique_ptr<Backend> owner = X11Backend::Create(Options(), &error);
		ASSERT_NE(owner, nullptr) << error;
		ClipboardContent content;
		content.Add("text/plain;charset=utf-8", {'x'});
		// Taking the clipboard displaces whichever client owned it before, so when this owner goes
		// at the end of the block nobody is left.
		ASSERT_EQ(owner->SetClipboard(std::move(content)), B_OK);
	}
	// Starts with an entry so that a call which succeeds without clearing the list is noticed.
	std::vector<std::string> types = {"stale"};
	ASSERT_EQ(fBackend->ClipboardTypes(&types), B_OK);
	EXPECT_TRUE(types.empty());
	std::vector<uint8> data;
	EXPECT_EQ(fBackend->ReadClipboard("text/plain;charset=utf-8", &data), B_NAME_NOT_FOUND);
}

// Holds the event thread in the first expose it delivers until released.
class HoldingSink : public EventSink
{
public:
	void DispatchEvent(const Event& event) override
	{
		if (event.type != EventType::kExpose)
			return;
		std::unique_lock<std::mutex> locker(fLock);
		// The wait below gives up fLock while it sleeps, which lets the test thread see fHeld and
		// call Release. fReleased stays set, so later exposes pass without stopping.
		fHeld = true;
		fChanged.notify_all();
		fChanged.wait(locker, [this] { return fReleased; });
	}

	// Has no time limit, so it belongs after a Show that brings this sink an expose.
	void WaitUntilHeld()
	{
		std::unique_lock<std::mutex> locker(fLock);
		fChanged.wait(locker, [this] { return fHeld; });
	}

	void Release()
	{
		std::lock_guard<std::mutex> locker(fLock);
		fReleased = true;
		fChanged.notify_all();
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fHeld = false;
	bool fReleased = false;
};

TEST_F(X11Test, AnExposeMadeBeforeAWholeWindowPresentIsNotPassedOn)
{
	// With the event thread held, the window's map expose waits while the
	// program presents the whole window after it, as a first window does
	// while the window manager maps it.
	HoldingSink holder;
	WindowSpec request;
	request.frame = IntRect::FromSize(0, 0, 40, 40);
	WindowId first;
	ASSERT_EQ(fBackend->CreateWindow(request, &holder, &first), B_OK);
	ASSERT_EQ(fBackend->Show(first), B_OK);
	// From here the event thread is stuck in the sink, so what the server sends for the next
	// window waits unhandled until Release.
	holder.WaitUntilHeld();

	IntRect frame = IntRect::FromSize(200, 150, 60, 40);
	request.frame = frame;
	WindowId id;
	ASSERT_EQ(fBackend->CreateWindow(request, &fEvents, &id), B_OK);
	Framebuffer buffer;
	ASSERT_EQ(fBackend->GetFramebuffer(id, 60, 40, &buffer), B_OK);
	// Red grows with x and green with y, giving every pixel its own colour. The largest values, 59
	// * 4 = 236 and 39 * 6 = 234, still fit in a byte.
	for (int32 y = 0; y < 40; y++) {
		for (int32 x = 0; x < 60; x++)
			buffer.Row(y)[x] = uint32(x * 4 << 16 | y * 6 << 8 | 0x80);
	}
	// The order is the point of the test: Show causes the map expose, and the Present that follows
	// covers the whole window, which makes that expose out of date.
	ASSERT_EQ(fBackend->Show(id), B_OK);
	IntRect all = IntRect::FromSize(0, 0, 60, 40);
	ASSERT_EQ(fBackend->Present(id, &all, 1), B_OK);
	holder.Release();

	// An expose the server makes after the present still comes, and it is
	// the first: the map's went unsaid, its pixels already on the screen.
	XTest::Observer observer;
	// The second argument asks the server to send an expose for the cleared area, which gives the
	// test an expose known to be newer than the present.
	xcb_clear_area(observer.Connection(), 1, fX11->NativeWindow(id), 5, 6, 10, 12);
	xcb_flush(observer.Connection());
	auto expose = fEvents.Take(EventType::kExpose);
	ASSERT_TRUE(expose.has_value());
	// Had the map expose been passed on, it would have come first and covered the window, not this
	// small rectangle.
	EXPECT_EQ(expose->rect, IntRect::FromSize(5, 6, 10, 12));
	std::vector<uint32> screen;
	ASSERT_EQ(fBackend->ReadPixels(kNoWindow, frame, &screen), B_OK);
	// Both corners lie outside the cleared area, so they still show the presented pixels: 0x80 at
	// the first and 0xecea80 at the last. The top byte is masked because it holds no colour.
	EXPECT_EQ(screen.front() & 0xffffff, 0x80u);
	EXPECT_EQ(screen.back() & 0xffffff, uint32(59 * 4 << 16 | 39 * 6 << 8 | 0x80));
	EXPECT_EQ(fBackend->DestroyWindow(id), B_OK);
	EXPECT_EQ(fBackend->DestroyWindow(first), B_OK);
}

TEST_F(X11Test, PresentsWithoutSharedMemoryToo)
{
	Options options;
	options.sharedMemory = false; // as for a server on another machine
	std::string error;
	std::unique_ptr<Backend> backend = X11Backend::Create(options, &error);
	ASSERT_NE(backend, nullptr) << error;
	EXPECT_FALSE(static_cast<X11Backend*>(backend.get())->UsesSharedMemory());
	EventRecorder events;
	WindowSpec request;
	request.frame = IntRect::FromSize(0, 0, 1024, 700); // several requests' worth of rows
	WindowId id;
	ASSERT_EQ(backend->CreateWindow(request, &events, &id), B_OK);
	ASSERT_EQ(backend->Show(id), B_OK);
	ASSERT_TRUE(events.Take(EventType::kExpose).has_value());
	XTest::PresentPattern(*backend, id, request.frame);
	std::vector<uint32> pixels;
	ASSERT_EQ(backend->ReadPixels(id, request.frame, &pixels), B_OK);
	// Counting gives one failure with a number instead of up to 716,800 separate ones.
	int64 wrong = 0;
	for (int32 y = 0; y < 700; y++) {
		for (int32 x = 0; x < 1024; x++)
			wrong += pixels[size_t(y) * 1024 + x] != XTest::Pattern(x, y);
	}
	EXPECT_EQ(wrong, 0);
}

// Keeps the loss as a flag that is never reset, so a loss reported before WaitForLoss is called is
// still seen. The wait gives up after five seconds.
class LossWatcher : public DisplayListener
{
public:
	void ClipboardChanged(bool) override {}
	void DisplayLost() override
	{
		std::lock_guard<std::mutex> locker(fLock);
		fLost = true;
		fChanged.notify_all();
	}
	bool WaitForLoss()
	{
		std::unique_lock<std::mutex> locker(fLock);
		return fChanged.wait_for(locker, std::chrono::seconds(5), [&] { return fLost; });
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fLost = false;
};

TEST(X11Lost, TheServerEndingIsReportedAndNothingHangs)
{
	XTest::Session session(false, {}, false);
	ASSERT_TRUE(session.Started());
	XTest::Xvfb& server = session.Server();
	Options options;
	// Names the server explicitly so that the backend connects to the one that is about to be
	// stopped.
	options.displayName = server.Display();
	std::string error;
	std::unique_ptr<Backend> backend = X11Backend::Create(options, &error);
	ASSERT_NE(backend, nullptr) << error;
	LossWatcher watcher;
	backend->SetListener(&watcher);
	EventRecorder events;
	WindowSpec request;
	request.frame = IntRect::FromSize(0, 0, 64, 64);
	WindowId id;
	ASSERT_EQ(backend->CreateWindow(request, &events, &id), B_OK);

	server.StopServer();
	// Waits until the backend has noticed the loss, so that the calls below run against a
	// connection known to be gone.
	EXPECT_TRUE(watcher.WaitForLoss());
	IntRect all = IntRect::FromSize(0, 0, 64, 64);
	EXPECT_EQ(backend->Present(id, &all, 1), B_IO_ERROR);
	std::vector<uint8> data;
	EXPECT_NE(backend->ReadClipboard("text/plain", &data), B_OK);
	// Destroying a window still succeeds without a server, so a program can clean up in its usual
	// way.
	EXPECT_EQ(backend->DestroyWindow(id), B_OK);
	backend->SetListener(nullptr);
}

} // namespace
