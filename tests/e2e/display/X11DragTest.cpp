// The X11 backend as a drag source, against a drop target written here with
// plain xcb on a second connection: data drops, XDS file drops and refusals.
#include "X11Support.h"

#include <InterfaceDefs.h>

#include <xcb/xcb.h>

#include <deque>

using namespace Display;

namespace {

// Drags an image or a file out of a backend window and plays the receiving client by hand, message
// by message. X11DragTest prepares the source window and a complete DragRequest; Start presses the
// button and begins the drag, and xdotool then moves and releases the pointer. DropTarget takes
// the XDND messages from its own connection, asks for data with Convert and answers with Reply,
// after which the source's recorder gets kDragEnded with the outcome. A target has to be mapped
// before the pointer reaches it, and its status must be sent before the button goes up. The
// clients share one server session, started on first use.
XTest::Xvfb* SharedServer()
{
	static XTest::Session session(false);
	return session.Started() ? &session.Server() : nullptr;
}

// A top-level window of another client that speaks XDND version 5.
class DropTarget
{
public:
	explicit DropTarget(const IntRect& frame)
	{
		xcb_connection_t* c = fObserver.Connection();
		fWindow = xcb_generate_id(c);
		// Structure events are needed for the MapNotify that the constructor waits for below.
		uint32_t values[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
		xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fObserver.Root(), frame.left, frame.top,
		                  frame.PixelWidth(), frame.PixelHeight(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
		                  XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
		// A source finds out from this property that the window takes drops, and up to which
		// protocol version.
		uint32_t version = 5;
		xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, Atom("XdndAware"), XCB_ATOM_ATOM, 32,
		                    1, &version);
		xcb_map_window(c, fWindow);
		xcb_flush(c);
		xcb_generic_event_t* mapped = Wait(
		        [](xcb_generic_event_t* e) { return (e->response_type & 0x7f) == XCB_MAP_NOTIFY; });
		// Kept for the test to assert on, as a constructor cannot use the ASSERT macros. Until the
		// window is mapped the pointer cannot be over it.
		fMapped = mapped != nullptr;
		free(mapped);
	}

	bool Mapped() const { return fMapped; }
	xcb_atom_t Atom(const char* name) { return fObserver.Atom(name); }

	// The next client message of this type (others are skipped).
	std::unique_ptr<xcb_client_message_event_t, decltype(&free)> Message(const char* type)
	{
		// Skipped messages stay in fQueued, so a position that arrives while XdndDrop is awaited
		// can still be asked for later. Of several with the same type the oldest comes first; null
		// means that none came.
		xcb_atom_t atom = Atom(type);
		xcb_generic_event_t* event = Wait([atom](xcb_generic_event_t* e) {
			return (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
			       reinterpret_cast<xcb_client_message_event_t*>(e)->type == atom;
		});
		return {reinterpret_cast<xcb_client_message_event_t*>(event), &free};
	}

	void Reply(xcb_window_t source, const char* type, uint32_t data1, uint32_t action)
	{
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = source;
		message.type = Atom(type);
		message.data.data32[0] = fWindow;
		message.data.data32[1] = data1;
		message.data.data32[4] = action;
		// The two answers keep the action in different places: XdndStatus in slot 4, XdndFinished
		// in slot 2. Bit 0 of data1 says in both whether the target accepts.
		if (strcmp(type, "XdndFinished") == 0)
			message.data.data32[2] = action;
		xcb_send_event(fObserver.Connection(), 0, source, XCB_EVENT_MASK_NO_EVENT,
		               reinterpret_cast<const char*>(&message));
		xcb_flush(fObserver.Connection());
	}

	// Asks the source for one target of XdndSelection; the bytes it wrote.
	std::string Convert(const char* target, xcb_timestamp_t time)
	{
		xcb_connection_t* c = fObserver.Connection();
		xcb_atom_t property = Atom("_TEST_DROP");
		xcb_convert_selection(c, fWindow, Atom("XdndSelection"), Atom(target), property, time);
		xcb_flush(c);
		xcb_generic_event_t* event = Wait([](xcb_generic_event_t* e) {
			return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
		});
		// Silence and refusal give different marks, so a failed comparison shows which of them
		// happened.
		if (event == nullptr)
			return "<no answer>";
		// A source refuses by naming no property. This is read before the event is freed.
		bool refused =
		        reinterpret_cast<xcb_selection_notify_event_t*>(event)->property == XCB_ATOM_NONE;
		free(event);
		return refused ? "<refused>" : fObserver.Property(fWindow, "_TEST_DROP");
	}

	xcb_connection_t* Connection() { return fObserver.Connection(); }

private:
	// The first event that matches; the others stay queued for later waits.
	template <typename Match> xcb_generic_event_t* Wait(Match match)
	{
		// Events put aside by earlier waits are older than those still on the connection, so they
		// are searched first. The caller owns the returned event and has to free it.
		for (auto it = fQueued.begin(); it != fQueued.end(); ++it) {
			if (match(it->get()))
				return ReleaseQueued(it);
		}
		xcb_connection_t* c = fObserver.Connection();
		pollfd descriptor = {xcb_get_file_descriptor(c), POLLIN, 0};
		while (true) {
			while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
				if (match(event))
					return event;
				fQueued.emplace_back(event, &free);
			}
			// The five seconds start anew whenever something arrives, so they limit silence and
			// not the whole wait.
			if (poll(&descriptor, 1, 5000) <= 0)
				return nullptr;
		}
	}

	template <typename Iterator> xcb_generic_event_t* ReleaseQueued(Iterator it)
	{
		// Released before the entry is erased, since erasing it while it still owns the event
		// would free what is being returned.
		xcb_generic_event_t* event = it->release();
		fQueued.erase(it);
		return event;
	}

	std::deque<std::unique_ptr<xcb_generic_event_t, decltype(&free)>> fQueued;
	XTest::Observer fObserver;
	xcb_window_t fWindow = 0;
	bool fMapped = false;
};

class X11DragTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(SharedServer(), nullptr) << "no X session";
		ASSERT_TRUE(XTest::Installed({"xdotool"}));
		std::string error;
		fBackend = X11Backend::Create(Options(), &error);
		ASSERT_NE(fBackend, nullptr) << error;
		WindowSpec request;
		request.frame = IntRect::FromSize(0, 0, 200, 200);
		ASSERT_EQ(fBackend->CreateWindow(request, &fEvents, &fSource), B_OK);
		ASSERT_EQ(fBackend->Show(fSource), B_OK);
		ASSERT_TRUE(fEvents.Take(EventType::kExpose).has_value());

		fRequest.source = fSource;
		fRequest.mimeTypes = {"image/png", "application/x-vnd.vistel-message"};
		// Hands out the type's own name as its data, so the bytes a target receives prove which
		// type was asked for.
		fRequest.producer = [](const std::string& type, std::vector<uint8>* data) {
			data->assign(type.begin(), type.end());
			return status_t(B_OK);
		};
		fRequest.fileName = "photo.png";
		fRequest.imageWidth = 40;
		fRequest.imageHeight = 30;
		// The image is placed with this point under the pointer: at (450, 350) its corner is at
		// (445, 345), where the tests look for it.
		fRequest.hotSpot = {5, 5};
		for (int32 y = 0; y < 30; y++) {
			for (int32 x = 0; x < 40; x++)
				fRequest.image.push_back(XTest::Pattern(x, y));
		}
		// Writes nothing to disk and only notes where the file would go, as "directory|name". The
		// lock allows for the call coming on another thread.
		fRequest.writeFile = [this](const std::string& directory, const std::string& name) {
			std::lock_guard<std::mutex> locker(fLock);
			fWritten.push_back(directory + "|" + name);
			return status_t(B_OK);
		};
	}

	// Presses in the source window and starts the drag.
	void Start()
	{
		ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "50", "50", "mousedown", "1"}), 0);
		// The drag starts from a press the backend has already reported, so that event is awaited
		// first.
		ASSERT_TRUE(fEvents.Take(EventType::kMouseDown).has_value());
		ASSERT_EQ(fBackend->StartDrag(fRequest), B_OK);
		// A second drag is refused while one is running, and the refusal must leave the first
		// intact.
		EXPECT_EQ(fBackend->StartDrag(fRequest), B_BUSY);
	}

	EventRecorder fEvents;
	std::unique_ptr<Backend> fBackend;
	WindowId fSource = kNoWindow;
	DragRequest fRequest;
	std::mutex fLock;
	std::vector<std::string> fWritten;
};

TEST_F(X11DragTest, DropsDataOnATargetThatAccepts)
{
	DropTarget target(IntRect::FromSize(400, 300, 200, 200));
	ASSERT_TRUE(target.Mapped());
	Start();
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "450", "350"}), 0);
	auto enter = target.Message("XdndEnter");
	ASSERT_NE(enter, nullptr);
	// The first slot names the source's window, to which the answers have to be sent.
	xcb_window_t source = enter->data.data32[0];
	// The top byte of slot 1 is the protocol version; the types on offer begin in slot 2.
	EXPECT_EQ(enter->data.data32[1] >> 24, 5u);
	EXPECT_EQ(enter->data.data32[2], target.Atom("image/png"));
	// Four atoms of 4 bytes each, two more than the request has types. The data can be asked for
	// while the pointer is still hovering.
	EXPECT_EQ(target.Convert("TARGETS", XCB_CURRENT_TIME).size(), 4u * 4);
	auto position = target.Message("XdndPosition");
	ASSERT_NE(position, nullptr);
	// Both screen coordinates share one slot, x in the upper 16 bits and y in the lower.
	EXPECT_EQ(position->data.data32[2], (450u << 16) | 350u);
	// The drag image follows the pointer (and yet the target under it was found).
	std::vector<uint32> pixels;
	ASSERT_EQ(fBackend->ReadPixels(kNoWindow, IntRect::FromSize(445, 345, 40, 30), &pixels), B_OK);
	EXPECT_EQ(pixels[0], XTest::Pattern(0, 0));
	EXPECT_EQ(pixels.back(), XTest::Pattern(39, 29));
	// The source decides between dropping and leaving when the button goes up, so the acceptance
	// is sent before that.
	target.Reply(source, "XdndStatus", 1, target.Atom("XdndActionCopy"));

	ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	auto drop = target.Message("XdndDrop");
	ASSERT_NE(drop, nullptr);
	// Conversions after the drop use the timestamp that came with XdndDrop.
	EXPECT_EQ(target.Convert("image/png", drop->data.data32[2]), "image/png");
	EXPECT_EQ(target.Convert("image/gif", drop->data.data32[2]), "<refused>");
	target.Reply(source, "XdndFinished", 1, target.Atom("XdndActionCopy"));
	auto ended = fEvents.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	EXPECT_TRUE(ended->dropAccepted);
	// The source window still gets the release of the button it saw pressed, although the pointer
	// is over another client.
	EXPECT_TRUE(fEvents.Take(EventType::kMouseUp).has_value());
}

TEST_F(X11DragTest, WritesTheFileWhereAFileManagerAsks)
{
	DropTarget target(IntRect::FromSize(400, 300, 200, 200));
	ASSERT_TRUE(target.Mapped());
	Start();
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "460", "360"}), 0);
	auto enter = target.Message("XdndEnter");
	ASSERT_NE(enter, nullptr);
	xcb_window_t source = enter->data.data32[0];
	// A file manager sees it may ask for a file.
	EXPECT_EQ(enter->data.data32[4], target.Atom("XdndDirectSave0"));
	XTest::Observer observer;
	// The source proposes the request's file name in a property on its own window; the target
	// later overwrites it with the full destination.
	EXPECT_EQ(observer.Property(source, "XdndDirectSave0"), "photo.png");
	ASSERT_NE(target.Message("XdndPosition"), nullptr);
	target.Reply(source, "XdndStatus", 1, target.Atom("XdndActionCopy"));
	ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	auto drop = target.Message("XdndDrop");
	ASSERT_NE(drop, nullptr);

	std::string uri = "file:///tmp/Pictures%20here/chosen.png";
	// The destination must be in place before the conversion that asks for the file. Both go over
	// the same connection, so the server handles them in this order.
	xcb_change_property(target.Connection(), XCB_PROP_MODE_REPLACE, source,
	                    target.Atom("XdndDirectSave0"), target.Atom("text/plain"), 8, uri.size(),
	                    uri.data());
	EXPECT_EQ(target.Convert("XdndDirectSave0", drop->data.data32[2]), "S");
	{
		std::lock_guard<std::mutex> locker(fLock);
		// The path is decoded and split at its last slash, %20 becoming a space, and the name
		// chosen by the target replaces the proposed "photo.png".
		EXPECT_EQ(fWritten, (std::vector<std::string>{"/tmp/Pictures here|chosen.png"}));
	}
	// A folder on another machine is refused.
	uri = "file://elsewhere.example/tmp/x.png";
	xcb_change_property(target.Connection(), XCB_PROP_MODE_REPLACE, source,
	                    target.Atom("XdndDirectSave0"), target.Atom("text/plain"), 8, uri.size(),
	                    uri.data());
	EXPECT_EQ(target.Convert("XdndDirectSave0", drop->data.data32[2]), "E");
	target.Reply(source, "XdndFinished", 1, target.Atom("XdndActionCopy"));
	auto ended = fEvents.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	// The outcome follows what the target said in XdndFinished, even though the last save was
	// answered with "E".
	EXPECT_TRUE(ended->dropAccepted);
}

TEST_F(X11DragTest, ARefusingTargetOrNoTargetEndsTheDragRefused)
{
	fRequest.writeFile = nullptr;
	DropTarget target(IntRect::FromSize(400, 300, 200, 200));
	ASSERT_TRUE(target.Mapped());
	Start();
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "450", "350"}), 0);
	auto enter = target.Message("XdndEnter");
	ASSERT_NE(enter, nullptr);
	ASSERT_NE(target.Message("XdndPosition"), nullptr);
	// A zero in the accept bit and no action: the target does not want this drop.
	target.Reply(enter->data.data32[0], "XdndStatus", 0, XCB_NONE);
	ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	// Releasing over a target that refused must send it a leave and no drop.
	EXPECT_NE(target.Message("XdndLeave"), nullptr);
	auto ended = fEvents.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	EXPECT_FALSE(ended->dropAccepted);

	// Over the bare desktop nobody is asked.
	Start();
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "900", "100", "mouseup", "1"}), 0);
	ended = fEvents.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	EXPECT_FALSE(ended->dropAccepted);
}

TEST_F(X11DragTest, HidingTheSourceEndsItsDrag)
{
	Start();
	// The button is still down here, so it is the hiding alone that ends the drag.
	ASSERT_EQ(fBackend->Hide(fSource), B_OK);
	auto ended = fEvents.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	EXPECT_FALSE(ended->dropAccepted);
	// The shared server would otherwise keep the button pressed, and the next Start could not make
	// a new press.
	ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	ASSERT_EQ(fBackend->Show(fSource), B_OK);
	ASSERT_TRUE(fEvents.Take(EventType::kExpose).has_value());
	Start(); // a new drag may begin
	ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	EXPECT_TRUE(fEvents.Take(EventType::kDragEnded).has_value());
}

TEST_F(X11DragTest, AnImageWithAlphaIsShownAndASilentTargetIsGivenUp)
{
	fRequest.imageHasAlpha = true;
	// Full alpha lets nothing behind the image shine through, so the screen must show exactly the
	// pattern's colours.
	for (uint32& pixel : fRequest.image)
		pixel |= 0xff000000;
	DropTarget target(IntRect::FromSize(400, 300, 200, 200));
	ASSERT_TRUE(target.Mapped());
	Start();
	ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "450", "350"}), 0);
	ASSERT_NE(target.Message("XdndPosition"), nullptr); // the image has moved by now
	std::vector<uint32> pixels;
	ASSERT_EQ(fBackend->ReadPixels(kNoWindow, IntRect::FromSize(445, 345, 40, 30), &pixels), B_OK);
	EXPECT_EQ(pixels[0], XTest::Pattern(0, 0));
	EXPECT_EQ(pixels.back(), XTest::Pattern(39, 29));
	// This target never answers: the drop is given up on after a while.
	ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	auto ended = fEvents.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	EXPECT_FALSE(ended->dropAccepted);
	// A target that is given up on is still told that the drag has left it.
	EXPECT_NE(target.Message("XdndLeave"), nullptr);
}

} // namespace
