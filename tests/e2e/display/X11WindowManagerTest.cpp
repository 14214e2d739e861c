// The X11 backend under a real window manager (openbox on a private Xvfb):
// content placed at the asked frame with decorations around it, moves and
// resizes by the manager reported back, the close box, and full screen.
#include "X11Support.h"

#include <InterfaceDefs.h>

#include <fstream>

using namespace Display;

namespace {

XTest::Xvfb* ManagedServer()
{
	static XTest::Session session(true);
	return session.Started() ? &session.Server() : nullptr;
}

// The framebuffers this process has shared with the server now.
int SharedFramebuffers()
{
	std::ifstream maps("/proc/self/maps");
	int count = 0;
	for (std::string line; std::getline(maps, line);)
		count += line.find("memfd:vistel-framebuffer") != std::string::npos;
	return count;
}

class X11ManagedTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_NE(ManagedServer(), nullptr) << "no X session";
		std::string error;
		fBackend = X11Backend::Create(Options(), &error);
		ASSERT_NE(fBackend, nullptr) << error;
		fX11 = static_cast<X11Backend*>(fBackend.get());
	}

	WindowId ShowWindow(const IntRect& frame, uint32 flags = 0)
	{
		WindowSpec request;
		request.frame = frame;
		request.title = "managed";
		request.flags = flags;
		WindowId id = kNoWindow;
		EXPECT_EQ(fBackend->CreateWindow(request, &fEvents, &id), B_OK);
		EXPECT_EQ(fBackend->Show(id), B_OK);
		EXPECT_TRUE(fEvents.Take(EventType::kExpose).has_value());
		// The manager focuses new windows; once it has, it has placed the window too.
		EXPECT_TRUE(fEvents.Take(EventType::kActivated).has_value());
		return id;
	}

	EventRecorder fEvents; // declared first: a sink outlives the backend that calls it
	std::unique_ptr<Backend> fBackend;
	X11Backend* fX11 = nullptr;
};

TEST_F(X11ManagedTest, ContentSitsAtTheAskedFrameWithDecorationsOutside)
{
	IntRect frame = IntRect::FromSize(200, 150, 320, 240);
	WindowId id = ShowWindow(frame);
	XTest::Observer observer;
	xcb_window_t xid = fX11->NativeWindow(id);
	EXPECT_EQ(observer.ContentOnRoot(xid), frame);
	// The manager has wrapped the window in its frame.
	auto tree = xcb_query_tree_reply(observer.Connection(),
	                                 xcb_query_tree(observer.Connection(), xid), nullptr);
	ASSERT_NE(tree, nullptr);
	EXPECT_NE(tree->parent, observer.Root());
	free(tree);

	IntRect moved = IntRect::FromSize(260, 180, 320, 240);
	ASSERT_EQ(fBackend->SetFrame(id, moved), B_OK);
	EXPECT_TRUE(fEvents.Take(EventType::kMoved).has_value());
	EXPECT_TRUE(observer.WaitForPlacement(xid, moved)) << "content not moved";
}

TEST_F(X11ManagedTest, ResizeByTheManagerArrivesAsResized)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	IntRect frame = IntRect::FromSize(100, 100, 300, 200);
	WindowId id = ShowWindow(frame);
	fEvents.Clear();
	std::string xid = std::to_string(fX11->NativeWindow(id));
	ASSERT_EQ(XTest::Run({"xdotool", "windowsize", xid, "400", "250"}), 0);
	auto resized = fEvents.Take(EventType::kResized);
	ASSERT_TRUE(resized.has_value());
	EXPECT_EQ(resized->frame.PixelWidth(), 400);
	EXPECT_EQ(resized->frame.PixelHeight(), 250);
	EXPECT_EQ(resized->frame.LeftTop(), frame.LeftTop());
}

TEST_F(X11ManagedTest, TheManagersCloseAsksTheProgram)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	WindowId id = ShowWindow(IntRect::FromSize(50, 60, 200, 100));
	// openbox's own binding for closing the focused window.
	ASSERT_EQ(XTest::Run({"xdotool", "key", "alt+F4"}), 0);
	auto close = fEvents.Take(EventType::kCloseRequested);
	ASSERT_TRUE(close.has_value());
	EXPECT_EQ(close->window, id);
}

TEST_F(X11ManagedTest, FullScreenCoversTheScreenWithoutDecorations)
{
	IntRect frame{-8, -30, 1031, 790};
	WindowId id = ShowWindow(frame);
	XTest::PresentPattern(*fBackend, id, frame);
	XTest::Observer observer;
	xcb_window_t xid = fX11->NativeWindow(id);
	EXPECT_TRUE(observer.WaitForPlacement(xid, IntRect::FromSize(0, 0, 1024, 768)));
	XTest::PresentPattern(*fBackend, id, frame);
	std::string state = observer.Property(xid, "_NET_WM_STATE");
	xcb_atom_t fullScreen = observer.Atom("_NET_WM_STATE_FULLSCREEN");
	EXPECT_NE(state.find(std::string(reinterpret_cast<const char*>(&fullScreen), 4)),
	          std::string::npos);
	EXPECT_EQ(XTest::ScreenMismatches(*fBackend, frame), 0);
}

// The way the program enters and leaves full screen: flags first, then a
// move and a resize, each its own request.
TEST_F(X11ManagedTest, FullScreenIsEnteredAndLeftInSteps)
{
	IntRect saved = IntRect::FromSize(150, 120, 400, 300);
	WindowId id = ShowWindow(saved);
	XTest::Observer observer;
	xcb_window_t xid = fX11->NativeWindow(id);
	ASSERT_TRUE(observer.WaitForPlacement(xid, saved));

	IntRect full{-1, -21, 1024 + 14, 768 + 14};
	ASSERT_EQ(fBackend->SetFlags(id, kNotMovable | kNotResizable), B_OK);
	ASSERT_EQ(fBackend->SetFrame(id, IntRect::FromSize(full.left, full.top, 400, 300)), B_OK);
	ASSERT_EQ(fBackend->SetFrame(id, full), B_OK);
	ASSERT_TRUE(observer.WaitForPlacement(xid, IntRect::FromSize(0, 0, 1024, 768)));
	XTest::PresentPattern(*fBackend, id, full);
	EXPECT_EQ(XTest::ScreenMismatches(*fBackend, full), 0);

	ASSERT_EQ(fBackend->SetFlags(id, 0), B_OK);
	ASSERT_EQ(fBackend->SetFrame(id, IntRect::FromSize(saved.left, saved.top, full.PixelWidth(),
	                                                   full.PixelHeight())),
	          B_OK);
	ASSERT_EQ(fBackend->SetFrame(id, saved), B_OK);
	EXPECT_TRUE(observer.WaitForPlacement(xid, saved));
	xcb_atom_t fullScreen = observer.Atom("_NET_WM_STATE_FULLSCREEN");
	EXPECT_EQ(observer.Property(xid, "_NET_WM_STATE")
	                  .find(std::string(reinterpret_cast<const char*>(&fullScreen), 4)),
	          std::string::npos);
}

TEST_F(X11ManagedTest, ActivateGivesAnotherWindowTheFocus)
{
	WindowId first = ShowWindow(IntRect::FromSize(50, 50, 200, 150));
	EventRecorder secondEvents;
	WindowSpec request;
	request.frame = IntRect::FromSize(400, 50, 200, 150);
	WindowId second;
	ASSERT_EQ(fBackend->CreateWindow(request, &secondEvents, &second), B_OK);
	ASSERT_EQ(fBackend->Show(second), B_OK);
	ASSERT_TRUE(secondEvents.Take(EventType::kActivated).has_value());
	EXPECT_TRUE(fEvents.Take(EventType::kDeactivated).has_value());

	ASSERT_EQ(fBackend->Activate(first), B_OK);
	EXPECT_TRUE(fEvents.Take(EventType::kActivated).has_value());
	EXPECT_TRUE(secondEvents.Take(EventType::kDeactivated).has_value());
	EXPECT_EQ(fBackend->DestroyWindow(second), B_OK);
}

TEST_F(X11ManagedTest, PopUpsAreUnmanagedAndSitExactlyWhereAsked)
{
	WindowId owner = ShowWindow(IntRect::FromSize(100, 100, 300, 200));
	WindowSpec request;
	request.frame = IntRect::FromSize(150, 130, 120, 80);
	request.flags = kPopup;
	request.parent = owner;
	EventRecorder popupEvents;
	WindowId popup;
	ASSERT_EQ(fBackend->CreateWindow(request, &popupEvents, &popup), B_OK);
	ASSERT_EQ(fBackend->Show(popup), B_OK);
	ASSERT_TRUE(popupEvents.Take(EventType::kExpose).has_value());
	XTest::PresentPattern(*fBackend, popup, request.frame);
	XTest::Observer observer;
	xcb_window_t xid = fX11->NativeWindow(popup);
	auto tree = xcb_query_tree_reply(observer.Connection(),
	                                 xcb_query_tree(observer.Connection(), xid), nullptr);
	ASSERT_NE(tree, nullptr);
	EXPECT_EQ(tree->parent, observer.Root()); // not reparented: no decorations
	free(tree);
	EXPECT_EQ(observer.ContentOnRoot(xid), request.frame);
	// It lies above its owner on screen.
	std::vector<uint32> pixels;
	ASSERT_EQ(fBackend->ReadPixels(kNoWindow, request.frame, &pixels), B_OK);
	EXPECT_EQ(pixels[0], XTest::Pattern(0, 0));
	EXPECT_EQ(pixels.back(), XTest::Pattern(119, 79));
	EXPECT_FALSE(popupEvents.Take(EventType::kActivated, std::chrono::milliseconds(0)).has_value());
	EXPECT_EQ(fBackend->DestroyWindow(popup), B_OK);
}

// The first window gets a screen-sized framebuffer made ahead, for a manager
// that enlarges it: taken by the enlarged window, blank and shown like any
// other, or let go once the window shows at the size it was given.
TEST_F(X11ManagedTest, TheFirstWindowsSpareFramebufferIsTakenWhenEnlargedOrLetGo)
{
	ASSERT_TRUE(XTest::Installed({"xdotool"}));
	WindowId enlarged = ShowWindow(IntRect::FromSize(40, 40, 320, 240));
	EXPECT_EQ(SharedFramebuffers(), 2); // its own and the spare
	IntRect screen = fBackend->ScreenFrame();
	int32 width = screen.PixelWidth() - 100, height = screen.PixelHeight() - 100;
	fEvents.Clear();
	ASSERT_EQ(XTest::Run({"xdotool", "windowsize", std::to_string(fX11->NativeWindow(enlarged)),
	                      std::to_string(width), std::to_string(height)}),
	          0);
	auto resized = fEvents.Take(EventType::kResized);
	ASSERT_TRUE(resized.has_value());
	Framebuffer buffer;
	ASSERT_EQ(fBackend->GetFramebuffer(enlarged, width, height, &buffer), B_OK);
	EXPECT_EQ(SharedFramebuffers(), 1); // the spare became the window's
	int64 unblank = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++)
			unblank += buffer.Row(y)[x] != 0;
	}
	EXPECT_EQ(unblank, 0);
	XTest::PresentPattern(*fBackend, enlarged, IntRect::FromSize(0, 0, width, height));
	std::vector<uint32> pixels;
	ASSERT_EQ(fBackend->ReadPixels(enlarged, IntRect::FromSize(0, 0, width, height), &pixels),
	          B_OK);
	int64 wrong = 0;
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++)
			wrong += pixels[size_t(y) * width + x] != XTest::Pattern(x, y);
	}
	EXPECT_EQ(wrong, 0);
	EXPECT_EQ(fBackend->DestroyWindow(enlarged), B_OK);
	EXPECT_EQ(SharedFramebuffers(), 0);

	// A second backend's first window keeps its size: its first frame at that
	// size lets the spare go.
	fBackend.reset();
	std::string error;
	fBackend = X11Backend::Create(Options(), &error);
	ASSERT_NE(fBackend, nullptr) << error;
	fX11 = static_cast<X11Backend*>(fBackend.get());
	IntRect frame = IntRect::FromSize(40, 40, 320, 240);
	WindowId kept = ShowWindow(frame);
	EXPECT_EQ(SharedFramebuffers(), 2);
	XTest::PresentPattern(*fBackend, kept, frame);
	EXPECT_EQ(SharedFramebuffers(), 1);
}

} // namespace
