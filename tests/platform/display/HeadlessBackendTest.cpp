// The headless backend: composition and stacking, input routing with the
// button grab, activation, the in-process clipboard, and choosing a backend.
#include "EventRecorder.h"

#include "display/Display.h"
#include "display/HeadlessBackend.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace Display;

namespace {

class HeadlessTest : public ::testing::Test
{
protected:
	// A shown window filled with one colour and presented.
	WindowId Shown(const IntRect& frame, uint32 colour, EventRecorder* sink, uint32 flags = 0)
	{
		WindowSpec request;
		request.frame = frame;
		request.flags = flags;
		WindowId id;
		EXPECT_EQ(fBackend.CreateWindow(request, sink, &id), B_OK);
		Paint(id, frame, colour);
		EXPECT_EQ(fBackend.Show(id), B_OK);
		return id;
	}

	void Paint(WindowId id, const IntRect& frame, uint32 colour)
	{
		Framebuffer buffer;
		ASSERT_EQ(fBackend.GetFramebuffer(id, frame.PixelWidth(), frame.PixelHeight(), &buffer),
		          B_OK);
		for (int32 y = 0; y < buffer.height; y++) {
			for (int32 x = 0; x < buffer.width; x++)
				buffer.Row(y)[x] = colour;
		}
		IntRect all = IntRect::FromSize(0, 0, buffer.width, buffer.height);
		ASSERT_EQ(fBackend.Present(id, &all, 1), B_OK);
	}

	uint32 ScreenPixel(int32 x, int32 y)
	{
		std::vector<uint32> pixels;
		EXPECT_EQ(fBackend.ReadPixels(kNoWindow, IntRect{x, y, x, y}, &pixels), B_OK);
		return pixels.empty() ? 0xdeadbeef : pixels[0];
	}

	// True when the recorder got no pointer event (activation may come and go).
	static bool NoPointerEvents(EventRecorder& recorder)
	{
		for (const Event& event : recorder.TakeAll()) {
			if (event.type != EventType::kActivated && event.type != EventType::kDeactivated) {
				ADD_FAILURE() << "unexpected event " << int(event.type);
				return false;
			}
		}
		return true;
	}

	EventRecorder fA, fB, fC; // declared first: sinks outlive the backend
	HeadlessBackend fBackend;
};

TEST_F(HeadlessTest, ComposesShownWindowsInStackingOrderWithPopUpsOnTop)
{
	WindowId popup = Shown(IntRect::FromSize(40, 40, 20, 20), 0x0000ff, &fC, kPopup);
	WindowId a = Shown(IntRect::FromSize(0, 0, 50, 50), 0xff0000, &fA);
	WindowId b = Shown(IntRect::FromSize(30, 30, 50, 50), 0x00ff00, &fB);
	EXPECT_EQ(ScreenPixel(10, 10), 0xff0000u);
	EXPECT_EQ(ScreenPixel(35, 35), 0x00ff00u); // b shown later, above a
	EXPECT_EQ(ScreenPixel(45, 45), 0x0000ffu); // the pop-up above both
	EXPECT_EQ(ScreenPixel(100, 100), HeadlessBackend::kDesktopColor);
	EXPECT_EQ(fBackend.StackingOrder(), (std::vector<WindowId>{a, b, popup}));

	ASSERT_EQ(fBackend.Activate(a), B_OK);
	EXPECT_EQ(ScreenPixel(35, 35), 0xff0000u);
	EXPECT_EQ(fBackend.ActiveWindow(), a);
	EXPECT_EQ(ScreenPixel(45, 45), 0x0000ffu);

	ASSERT_EQ(fBackend.Hide(a), B_OK);
	EXPECT_EQ(ScreenPixel(35, 35), 0x00ff00u);
	EXPECT_EQ(ScreenPixel(10, 10), HeadlessBackend::kDesktopColor);
	EXPECT_EQ(fBackend.ActiveWindow(), b); // focus falls to the next window

	// A frame past the screen edges: the on-screen part shows.
	EventRecorder full;
	WindowId fullScreen = Shown(IntRect{-5, -5, 1030, 775}, 0x123456, &full);
	EXPECT_EQ(ScreenPixel(0, 0), 0x123456u);
	EXPECT_EQ(ScreenPixel(1023, 767), 0x123456u);
	EXPECT_EQ(fBackend.WindowAt({0, 0}), popup == fBackend.WindowAt({45, 45}) ? fullScreen : 0);
}

TEST_F(HeadlessTest, ActivationEventsFollowShowActivateAndDestroy)
{
	WindowId a = Shown(IntRect::FromSize(0, 0, 10, 10), 0, &fA);
	EXPECT_TRUE(fA.Take(EventType::kActivated).has_value());
	WindowId b = Shown(IntRect::FromSize(20, 0, 10, 10), 0, &fB);
	EXPECT_TRUE(fA.Take(EventType::kDeactivated).has_value());
	EXPECT_TRUE(fB.Take(EventType::kActivated).has_value());
	Shown(IntRect::FromSize(40, 0, 10, 10), 0, &fC, kAvoidFocus);
	EXPECT_FALSE(fC.Take(EventType::kActivated, std::chrono::milliseconds(0)).has_value());
	EXPECT_EQ(fBackend.ActiveWindow(), b);
	ASSERT_EQ(fBackend.DestroyWindow(b), B_OK);
	EXPECT_TRUE(fA.Take(EventType::kActivated).has_value());
	EXPECT_EQ(fBackend.ActiveWindow(), a);
}

TEST_F(HeadlessTest, PointerEventsGoUnderThePointerAndStayWithTheButtonGrab)
{
	WindowId a = Shown(IntRect::FromSize(0, 0, 100, 100), 0, &fA);
	WindowId b = Shown(IntRect::FromSize(200, 0, 100, 100), 0, &fB);
	fA.Clear();
	fB.Clear();

	fBackend.MoveMouse({10, 20});
	auto moved = fA.Take(EventType::kMouseMoved);
	ASSERT_TRUE(moved.has_value());
	EXPECT_EQ(moved->where, (IntPoint{10, 20}));

	fBackend.PressMouse(B_PRIMARY_MOUSE_BUTTON);
	auto down = fA.Take(EventType::kMouseDown);
	ASSERT_TRUE(down.has_value());
	EXPECT_EQ(down->buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
	EXPECT_EQ(down->clicks, 1);
	EXPECT_EQ(fBackend.ActiveWindow(), a); // click to focus

	// Dragging over b: a keeps getting the events, in its own coordinates.
	fBackend.MoveMouse({250, 30});
	moved = fA.Take(EventType::kMouseMoved);
	ASSERT_TRUE(moved.has_value());
	EXPECT_EQ(moved->where, (IntPoint{250, 30}));
	EXPECT_EQ(moved->buttons, uint32(B_PRIMARY_MOUSE_BUTTON));
	EXPECT_TRUE(NoPointerEvents(fB));
	EXPECT_EQ(fBackend.Pointer().buttons, uint32(B_PRIMARY_MOUSE_BUTTON));

	fBackend.ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	auto up = fA.Take(EventType::kMouseUp);
	ASSERT_TRUE(up.has_value());
	EXPECT_EQ(up->buttons, 0u);
	EXPECT_TRUE(fA.Take(EventType::kMouseExited).has_value());
	moved = fB.Take(EventType::kMouseMoved);
	ASSERT_TRUE(moved.has_value());
	EXPECT_EQ(moved->where, (IntPoint{50, 30}));

	// Now the pointer belongs to b again.
	fBackend.Wheel(0, 1);
	auto wheel = fB.Take(EventType::kMouseWheel);
	ASSERT_TRUE(wheel.has_value());
	EXPECT_EQ(wheel->wheelDeltaY, 1.0f);
	EXPECT_EQ(wheel->screenWhere, (IntPoint{250, 30}));

	// Nothing under the pointer: no one hears of it.
	fBackend.MoveMouse({150, 500});
	EXPECT_TRUE(fB.Take(EventType::kMouseExited).has_value());
	fBackend.PressMouse(B_SECONDARY_MOUSE_BUTTON);
	fBackend.ReleaseMouse(B_SECONDARY_MOUSE_BUTTON);
	EXPECT_TRUE(NoPointerEvents(fA));
	EXPECT_TRUE(NoPointerEvents(fB));
	(void)b;
}

TEST_F(HeadlessTest, AnExplicitGrabTakesEveryPointerEventUntilReleased)
{
	Shown(IntRect::FromSize(0, 0, 100, 100), 0, &fA);
	WindowId menu = Shown(IntRect::FromSize(300, 300, 50, 80), 0, &fB, kPopup);
	EXPECT_EQ(fBackend.SetPointerGrab(12345, true), B_BAD_VALUE);
	ASSERT_EQ(fBackend.SetPointerGrab(menu, true), B_OK);
	fA.Clear();
	fB.Clear();
	fBackend.Click({10, 10});
	auto down = fB.Take(EventType::kMouseDown);
	ASSERT_TRUE(down.has_value());
	EXPECT_EQ(down->where, (IntPoint{-290, -290})); // outside the menu: it closes itself
	EXPECT_TRUE(fB.Take(EventType::kMouseUp).has_value());
	EXPECT_TRUE(NoPointerEvents(fA));
	fBackend.MoveMouse({500, 10});
	EXPECT_TRUE(fB.Take(EventType::kMouseMoved).has_value());

	ASSERT_EQ(fBackend.SetPointerGrab(menu, false), B_OK);
	fB.Clear();
	fBackend.Click({10, 10});
	EXPECT_TRUE(fA.Take(EventType::kMouseDown).has_value());
	EXPECT_TRUE(NoPointerEvents(fB));

	// Hiding the grabbing window ends the grab.
	ASSERT_EQ(fBackend.SetPointerGrab(menu, true), B_OK);
	ASSERT_EQ(fBackend.Hide(menu), B_OK);
	fBackend.Click({20, 20});
	EXPECT_TRUE(fA.Take(EventType::kMouseDown).has_value());
}

TEST_F(HeadlessTest, CountsMultipleClicksCloseInTimeAndPlace)
{
	Shown(IntRect::FromSize(0, 0, 100, 100), 0, &fA);
	struct Case
	{
		IntPoint where;
		bigtime_t when;
		uint32 button;
		int32 clicks;
	} cases[] = {
	        {{10, 10}, 1000000, 1, 1}, {{11, 12}, 1200000, 1, 2}, // near and soon: a double click
	        {{11, 12}, 1400000, 1, 3}, {{11, 12}, 2000000, 1, 1}, // too late
	        {{40, 40}, 2100000, 1, 1},                            // too far
	        {{40, 40}, 2200000, 2, 1},                            // another button
	};
	for (const Case& c : cases) {
		fBackend.MoveMouse(c.where, c.when);
		fBackend.PressMouse(c.button, c.when);
		fBackend.ReleaseMouse(c.button, c.when);
		auto down = fA.Take(EventType::kMouseDown);
		ASSERT_TRUE(down.has_value());
		EXPECT_EQ(down->clicks, c.clicks) << c.when;
	}
}

TEST_F(HeadlessTest, KeysGoToTheActiveWindowWithModifiers)
{
	WindowId a = Shown(IntRect::FromSize(0, 0, 10, 10), 0, &fA);
	Shown(IntRect::FromSize(20, 0, 10, 10), 0, &fB);
	ASSERT_EQ(fBackend.Activate(a), B_OK);
	fA.Clear();
	fB.Clear();
	fBackend.SetModifiers(B_COMMAND_KEY | B_CONTROL_KEY | B_LEFT_COMMAND_KEY | B_LEFT_CONTROL_KEY);
	EXPECT_TRUE(fA.Take(EventType::kModifiersChanged).has_value());
	fBackend.TypeKey("q", 0x27);
	auto down = fA.Take(EventType::kKeyDown);
	ASSERT_TRUE(down.has_value());
	EXPECT_STREQ(down->bytes, "q");
	EXPECT_EQ(down->byteCount, 1);
	EXPECT_EQ(down->key, 0x27);
	EXPECT_NE(down->modifiers & B_COMMAND_KEY, 0u);
	EXPECT_TRUE(fA.Take(EventType::kKeyUp).has_value());
	EXPECT_TRUE(fB.TakeAll().empty());
	EXPECT_EQ(fBackend.Pointer().modifiers & B_CONTROL_KEY, uint32(B_CONTROL_KEY));

	// Over-long byte strings are cut, never overrun.
	fBackend.KeyDown("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");
	down = fA.Take(EventType::kKeyDown);
	ASSERT_TRUE(down.has_value());
	EXPECT_EQ(down->byteCount, 7);
	EXPECT_EQ(down->bytes[7], '\0');
}

TEST_F(HeadlessTest, WindowManagerActionsArriveAsEvents)
{
	WindowId a = Shown(IntRect::FromSize(10, 10, 100, 80), 0, &fA);
	fA.Clear();
	fBackend.RequestClose(a);
	EXPECT_TRUE(fA.Take(EventType::kCloseRequested).has_value());
	fBackend.UserSetFrame(a, IntRect::FromSize(20, 10, 100, 80));
	auto moved = fA.Take(EventType::kMoved);
	ASSERT_TRUE(moved.has_value());
	EXPECT_EQ(moved->frame.left, 20);
	EXPECT_FALSE(fA.Take(EventType::kResized, std::chrono::milliseconds(0)).has_value());
	ASSERT_EQ(fBackend.SetTitle(a, "caf\xc3\xa9"), B_OK);
	EXPECT_EQ(fBackend.Title(a), "caf\xc3\xa9");
	SizeLimits limits{50, 500, 40, 400};
	ASSERT_EQ(fBackend.SetSizeLimits(a, limits), B_OK);
	EXPECT_EQ(fBackend.Limits(a).maxWidth, 500);
}

TEST_F(HeadlessTest, WindowThreadsPresentWhileInputArrivesAndTheScreenIsRead)
{
	WindowId a = Shown(IntRect::FromSize(0, 0, 64, 64), 0, &fA);
	WindowId b = Shown(IntRect::FromSize(100, 0, 64, 64), 0, &fB);
	auto drawer = [this](WindowId id, uint32 base) {
		for (uint32 round = 0; round < 200; round++) {
			Framebuffer buffer;
			int32 size = 64 + int32(round % 3); // resizing now and then
			ASSERT_EQ(fBackend.GetFramebuffer(id, size, size, &buffer), B_OK);
			for (int32 y = 0; y < buffer.height; y++) {
				for (int32 x = 0; x < buffer.width; x++)
					buffer.Row(y)[x] = base + round;
			}
			IntRect all = IntRect::FromSize(0, 0, buffer.width, buffer.height);
			ASSERT_EQ(fBackend.Present(id, &all, 1), B_OK);
		}
	};
	std::thread first(drawer, a, 0x100000);
	std::thread second(drawer, b, 0x200000);
	std::vector<uint32> pixels;
	for (int32 i = 0; i < 200; i++) {
		fBackend.MoveMouse({i % 170, 10});
		if (i % 20 == 0)
			fBackend.Click({i % 170, 20});
		ASSERT_EQ(fBackend.ReadPixels(kNoWindow, IntRect::FromSize(0, 0, 200, 64), &pixels), B_OK);
	}
	first.join();
	second.join();
	EXPECT_EQ(ScreenPixel(10, 10), 0x100000u + 199);
	EXPECT_EQ(ScreenPixel(110, 10), 0x200000u + 199);
	EXPECT_FALSE(fA.TakeAll().empty());
}

class ClipboardListener : public DisplayListener
{
public:
	void ClipboardChanged(bool ownedByUs) override { changes.push_back(ownedByUs); }
	std::vector<bool> changes;
};

TEST_F(HeadlessTest, ClipboardStoresTypedRepresentationsAndProducesLazyOnes)
{
	ClipboardListener listener;
	fBackend.SetListener(&listener);
	int32 produced = 0;
	ClipboardContent content;
	content.Add("application/x-vnd.vistel-message", {1, 2, 3});
	content.AddLazy("image/png");
	content.producer = [&](const std::string& type, std::vector<uint8>* data) {
		produced++;
		if (type != "image/png")
			return status_t(B_BAD_TYPE);
		*data = {0x89, 'P', 'N', 'G'};
		return status_t(B_OK);
	};
	ASSERT_EQ(fBackend.SetClipboard(std::move(content)), B_OK);
	EXPECT_TRUE(fBackend.OwnsClipboard());
	std::vector<std::string> types;
	ASSERT_EQ(fBackend.ClipboardTypes(&types), B_OK);
	EXPECT_EQ(types, (std::vector<std::string>{"application/x-vnd.vistel-message", "image/png"}));
	std::vector<uint8> data;
	ASSERT_EQ(fBackend.ReadClipboard("application/x-vnd.vistel-message", &data), B_OK);
	EXPECT_EQ(data, (std::vector<uint8>{1, 2, 3}));
	EXPECT_EQ(produced, 0);
	ASSERT_EQ(fBackend.ReadClipboard("image/png", &data), B_OK);
	EXPECT_EQ(data.size(), 4u);
	EXPECT_EQ(produced, 1);
	EXPECT_EQ(fBackend.ReadClipboard("text/plain", &data), B_NAME_NOT_FOUND);

	ClipboardContent foreign;
	foreign.Add("text/plain;charset=utf-8", {'h', 'i'});
	fBackend.SetForeignClipboard(std::move(foreign));
	EXPECT_FALSE(fBackend.OwnsClipboard());
	ASSERT_EQ(fBackend.ReadClipboard("text/plain;charset=utf-8", &data), B_OK);
	EXPECT_EQ(data, (std::vector<uint8>{'h', 'i'}));
	EXPECT_EQ(listener.changes, (std::vector<bool>{true, false}));

	ClipboardContent broken;
	broken.AddLazy("image/png"); // lazy without a producer
	EXPECT_EQ(fBackend.SetClipboard(std::move(broken)), B_BAD_VALUE);
	fBackend.SetListener(nullptr);
}

TEST_F(HeadlessTest, DragsOfferDataOrAFileAndTellTheSourceHowTheyEnded)
{
	EXPECT_NE(fBackend.Capabilities() & kCanDrag, 0u);
	WindowId source = Shown(IntRect::FromSize(0, 0, 100, 100), 0, &fA);
	std::vector<std::string> written;
	DragRequest request;
	request.source = source;
	request.mimeTypes = {"image/png"};
	request.producer = [](const std::string&, std::vector<uint8>* data) {
		*data = {1, 2};
		return status_t(B_OK);
	};
	request.fileName = "photo.png";
	request.writeFile = [&](const std::string& directory, const std::string& name) {
		written.push_back(directory + "/" + name);
		return status_t(B_OK);
	};
	DragRequest noSource = request;
	noSource.source = 999;
	EXPECT_EQ(fBackend.StartDrag(noSource), B_BAD_VALUE);

	// Taken as data.
	fBackend.MoveMouse({10, 10});
	fBackend.PressMouse(B_PRIMARY_MOUSE_BUTTON);
	ASSERT_EQ(fBackend.StartDrag(request), B_OK);
	EXPECT_EQ(fBackend.StartDrag(request), B_BUSY);
	DragRequest seen;
	ASSERT_TRUE(fBackend.DragInProgress(&seen));
	EXPECT_EQ(seen.mimeTypes, request.mimeTypes);
	std::vector<uint8> data;
	EXPECT_EQ(fBackend.TakeDrop("image/gif", &data), B_NAME_NOT_FOUND);
	ASSERT_EQ(fBackend.TakeDrop("image/png", &data), B_OK);
	EXPECT_EQ(data, (std::vector<uint8>{1, 2}));
	auto ended = fA.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	EXPECT_TRUE(ended->dropAccepted);
	fBackend.ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	EXPECT_FALSE(fA.Take(EventType::kDragEnded, std::chrono::milliseconds(0)).has_value());

	// Taken as a file by a file manager.
	ASSERT_EQ(fBackend.StartDrag(request), B_OK);
	ASSERT_EQ(fBackend.TakeDropAsFile("/home/user/Pictures"), B_OK);
	EXPECT_EQ(written, (std::vector<std::string>{"/home/user/Pictures/photo.png"}));
	EXPECT_TRUE(fA.Take(EventType::kDragEnded).has_value());

	// Let go over nothing: refused.
	fBackend.PressMouse(B_PRIMARY_MOUSE_BUTTON);
	ASSERT_EQ(fBackend.StartDrag(request), B_OK);
	fBackend.ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	ended = fA.Take(EventType::kDragEnded);
	ASSERT_TRUE(ended.has_value());
	EXPECT_FALSE(ended->dropAccepted);
	EXPECT_FALSE(fBackend.DragInProgress());
	EXPECT_EQ(HeadlessBackend::From(&fBackend), &fBackend);
}

TEST(DisplaySelection, TestsChooseHeadlessWithTheirScreenSize)
{
	Options options;
	options.screenWidth = 640;
	options.screenHeight = 480;
	ASSERT_EQ(UseBackend("headless", &options), B_OK);
	std::string error;
	std::unique_ptr<Backend> backend = Open(Options(), &error);
	ASSERT_NE(backend, nullptr) << error;
	EXPECT_STREQ(backend->Name(), "headless");
	EXPECT_EQ(backend->ScreenFrame(), IntRect::FromSize(0, 0, 640, 480));
	ASSERT_NE(HeadlessBackend::From(backend.get()), nullptr);
	EXPECT_EQ(UseBackend("no-such-driver"), B_NAME_NOT_FOUND);
	EXPECT_EQ(UseBackend(nullptr), B_OK);
}

TEST(DisplaySelection, WithoutADisplayTheProgramStopsWithOneLine)
{
	ASSERT_EQ(UseBackend(nullptr), B_OK);
	EXPECT_EXIT(
	        {
		        unsetenv("DISPLAY");
		        Options options;
		        options.appName = "vistel";
		        OpenOrExit(options);
	        },
	        ::testing::ExitedWithCode(1), "^vistel: cannot open the display: .*DISPLAY.*\n$");
}

TEST(DisplaySelection, AnUnreachableXServerStopsTheProgramWithOneLine)
{
	bool hasX11 = false;
	for (const BackendRecord* record = Backends(); record->name != nullptr; record++)
		hasX11 = hasX11 || std::string(record->name) == "x11";
	ASSERT_TRUE(hasX11) << "the x11 backend is always built";
	ASSERT_EQ(UseBackend(nullptr), B_OK);
	EXPECT_EXIT(
	        {
		        setenv("DISPLAY", "/nonexistent/socket:0", 1);
		        OpenOrExit(Options());
	        },
	        ::testing::ExitedWithCode(1),
	        "^vistel: cannot open the display: cannot connect to the X server "
	        "/nonexistent/socket:0\n$");
}

} // namespace
