// Tests every display backend must pass: create, show, present, read back,
// resize, destroy. Included by one test program per backend, which defines
// MakeConformanceBackend().
#pragma once

#include "EventRecorder.h"

#include "display/Backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The backend under test, or nullptr to skip (no X server available).
std::unique_ptr<Display::Backend> MakeConformanceBackend();

namespace {

using Display::EventType;
using Display::Framebuffer;
using Display::IntRect;

// A pattern that differs in every channel from pixel to pixel and from seed to seed.
uint32 PatternPixel(int32 x, int32 y, uint32 seed)
{
	return ((uint32(x) * 7 + seed) & 0xff) | (((uint32(y) * 5 + seed * 3) & 0xff) << 8) |
	       (((uint32(x + y) * 3 + seed * 11) & 0xff) << 16);
}

void Fill(const Framebuffer& buffer, const IntRect& rect, uint32 seed)
{
	for (int32 y = rect.top; y <= rect.bottom; y++) {
		for (int32 x = rect.left; x <= rect.right; x++)
			buffer.Row(y)[x] = PatternPixel(x, y, seed) | 0xff000000;
	}
}

class BackendConformance : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fBackend = MakeConformanceBackend();
		if (fBackend == nullptr)
			GTEST_SKIP() << "no display for this backend";
	}

	// Creates and shows a window, waiting until it may be presented.
	Display::WindowId ShowWindow(const IntRect& frame, uint32 flags = 0)
	{
		Display::WindowSpec request;
		request.frame = frame;
		request.title = "Conformance \xc3\xa9t\xc3\xa9";
		request.flags = flags;
		Display::WindowId id = Display::kNoWindow;
		EXPECT_EQ(fBackend->CreateWindow(request, &fEvents, &id), B_OK);
		EXPECT_EQ(fBackend->Show(id), B_OK);
		EXPECT_TRUE(fEvents.Take(EventType::kExpose).has_value());
		return id;
	}

	EventRecorder fEvents; // declared first: a sink outlives the backend that calls it
	std::unique_ptr<Display::Backend> fBackend;
};

TEST_F(BackendConformance, ScreenIsTheAskedSize)
{
	EXPECT_EQ(fBackend->ScreenFrame(), IntRect::FromSize(0, 0, 1024, 768));
}

TEST_F(BackendConformance, PresentsAndReadsBackOnlyWhatWasPresented)
{
	IntRect frame = IntRect::FromSize(100, 80, 160, 120);
	Display::WindowId id = ShowWindow(frame);
	Framebuffer buffer;
	ASSERT_EQ(fBackend->GetFramebuffer(id, 160, 120, &buffer), B_OK);
	ASSERT_EQ(buffer.width, 160);
	ASSERT_EQ(buffer.height, 120);
	ASSERT_EQ(buffer.bytesPerRow % 4, 0);
	IntRect all = IntRect::FromSize(0, 0, 160, 120);
	Fill(buffer, all, 1);
	ASSERT_EQ(fBackend->Present(id, &all, 1), B_OK);

	// Draw everywhere, present two rectangles: only they change on screen.
	Fill(buffer, all, 2);
	IntRect dirty[] = {IntRect::FromSize(10, 10, 20, 5), IntRect::FromSize(150, 110, 40, 40)};
	ASSERT_EQ(fBackend->Present(id, dirty, 2), B_OK);

	std::vector<uint32> pixels;
	ASSERT_EQ(fBackend->ReadPixels(id, all, &pixels), B_OK);
	ASSERT_EQ(pixels.size(), size_t(160 * 120));
	int32 wrong = 0;
	for (int32 y = 0; y < 120; y++) {
		for (int32 x = 0; x < 160; x++) {
			bool presented = dirty[0].Contains({x, y}) || dirty[1].Contains({x, y});
			uint32 expected = PatternPixel(x, y, presented ? 2 : 1);
			wrong += pixels[size_t(y) * 160 + x] != expected;
		}
	}
	EXPECT_EQ(wrong, 0);

	// The screen shows the same pixels at the frame.
	std::vector<uint32> screen;
	ASSERT_EQ(fBackend->ReadPixels(Display::kNoWindow, frame, &screen), B_OK);
	EXPECT_EQ(screen, pixels);
	EXPECT_EQ(fBackend->DestroyWindow(id), B_OK);
}

TEST_F(BackendConformance, ResizeKeepsTheOverlapAndPresentsTheNewSize)
{
	Display::WindowId id = ShowWindow(IntRect::FromSize(50, 40, 64, 48));
	Framebuffer buffer;
	ASSERT_EQ(fBackend->GetFramebuffer(id, 64, 48, &buffer), B_OK);
	Fill(buffer, IntRect::FromSize(0, 0, 64, 48), 3);

	IntRect bigger = IntRect::FromSize(60, 45, 200, 150);
	ASSERT_EQ(fBackend->SetFrame(id, bigger), B_OK);
	auto resized = fEvents.Take(EventType::kResized);
	ASSERT_TRUE(resized.has_value());
	EXPECT_EQ(resized->frame, bigger);
	ASSERT_EQ(fBackend->GetFramebuffer(id, 200, 150, &buffer), B_OK);
	ASSERT_EQ(buffer.width, 200);
	EXPECT_EQ(buffer.Row(47)[63] & 0xffffff, PatternPixel(63, 47, 3));
	EXPECT_EQ(buffer.Row(100)[100], 0u);

	IntRect all = IntRect::FromSize(0, 0, 200, 150);
	Fill(buffer, all, 4);
	ASSERT_EQ(fBackend->Present(id, &all, 1), B_OK);
	std::vector<uint32> pixels;
	ASSERT_EQ(fBackend->ReadPixels(id, all, &pixels), B_OK);
	EXPECT_EQ(pixels[0], PatternPixel(0, 0, 4));
	EXPECT_EQ(pixels[size_t(149) * 200 + 199], PatternPixel(199, 149, 4));
	std::vector<uint32> screen;
	ASSERT_EQ(fBackend->ReadPixels(Display::kNoWindow, bigger, &screen), B_OK);
	EXPECT_EQ(screen, pixels);
	EXPECT_EQ(fBackend->DestroyWindow(id), B_OK);
}

TEST_F(BackendConformance, AWindowShownAgainAsksToBePresentedAgain)
{
	IntRect frame = IntRect::FromSize(300, 200, 80, 60);
	Display::WindowId id = ShowWindow(frame);
	ASSERT_EQ(fBackend->Hide(id), B_OK);
	fEvents.Clear();
	ASSERT_EQ(fBackend->Show(id), B_OK);
	auto expose = fEvents.Take(EventType::kExpose);
	ASSERT_TRUE(expose.has_value());
	EXPECT_TRUE(IntRect::FromSize(0, 0, 80, 60).Encloses(expose->rect));
	Framebuffer buffer;
	ASSERT_EQ(fBackend->GetFramebuffer(id, 80, 60, &buffer), B_OK);
	IntRect all = IntRect::FromSize(0, 0, 80, 60);
	Fill(buffer, all, 5);
	ASSERT_EQ(fBackend->Present(id, &all, 1), B_OK);
	std::vector<uint32> screen;
	ASSERT_EQ(fBackend->ReadPixels(Display::kNoWindow, frame, &screen), B_OK);
	EXPECT_EQ(screen.front(), PatternPixel(0, 0, 5));
	EXPECT_EQ(screen.back(), PatternPixel(79, 59, 5));
	EXPECT_EQ(fBackend->DestroyWindow(id), B_OK);
}

TEST_F(BackendConformance, RejectsBadWindowsAndCallsOnUnknownIds)
{
	Display::WindowSpec request;
	request.frame = IntRect{10, 10, 5, 5}; // empty
	Display::WindowId id = Display::kNoWindow;
	EXPECT_EQ(fBackend->CreateWindow(request, &fEvents, &id), B_BAD_VALUE);
	request.frame = IntRect::FromSize(0, 0, 100000, 10);
	EXPECT_EQ(fBackend->CreateWindow(request, &fEvents, &id), B_BAD_VALUE);
	EXPECT_EQ(fBackend->Show(12345), B_BAD_VALUE);
	EXPECT_EQ(fBackend->DestroyWindow(12345), B_BAD_VALUE);
	Framebuffer buffer;
	EXPECT_EQ(fBackend->GetFramebuffer(12345, 10, 10, &buffer), B_BAD_VALUE);
}

TEST_F(BackendConformance, NoEventsAfterDestroy)
{
	Display::WindowId id = ShowWindow(IntRect::FromSize(0, 0, 32, 32));
	EXPECT_EQ(fBackend->DestroyWindow(id), B_OK);
	fEvents.Clear();
	// A second window's traffic must not reach the first window's sink.
	EventRecorder other;
	Display::WindowSpec request;
	request.frame = IntRect::FromSize(0, 0, 32, 32);
	Display::WindowId second;
	ASSERT_EQ(fBackend->CreateWindow(request, &other, &second), B_OK);
	ASSERT_EQ(fBackend->Show(second), B_OK);
	EXPECT_TRUE(other.Take(EventType::kExpose).has_value());
	EXPECT_TRUE(fEvents.TakeAll().empty());
	EXPECT_EQ(fBackend->DestroyWindow(second), B_OK);
}

} // namespace
