// The view tree without a screen: adding and removing, frames and bounds,
// resizing modes, scrolling and coordinate conversion, hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Canvas.h"

namespace {

// Builds small view trees on a Canvas or in a BBitmap and checks hook order, frames after
// resizing, coordinate conversion under scrolling and the bitmap flag. Recorder turns its hooks
// into lines of text in a vector that the test owns, so one comparison covers both which hooks ran
// and in what order. Several Recorders can share a vector, which shows how parent and child hooks
// interleave. The scrolling and bitmap tests use plain views and check geometry, ownership and
// pixels directly.
struct Recorder : BView
{
	Recorder(BRect frame, const char* name, uint32 mode, uint32 flags,
	         std::vector<std::string>* log)
	    : BView(frame, name, mode, flags), fLog(log)
	{
	}
	void AttachedToWindow() override { fLog->push_back(std::string("attached ") + Name()); }
	void AllAttached() override { fLog->push_back(std::string("all attached ") + Name()); }
	void DetachedFromWindow() override { fLog->push_back(std::string("detached ") + Name()); }
	void FrameResized(float width, float height) override
	{
		// Sizes are floats; the casts keep decimals out of the text that tests compare.
		fLog->push_back(std::string("resized ") + Name() + " " + std::to_string(int(width)) + "x" +
		                std::to_string(int(height)));
	}
	void FrameMoved(BPoint where) override
	{
		fLog->push_back(std::string("moved ") + Name() + " " + std::to_string(int(where.x)) + "," +
		                std::to_string(int(where.y)));
	}
	// Not owned: the vector has to outlive every view that writes to it.
	std::vector<std::string>* fLog;
};

TEST(ViewTreeTest, AttachingCallsHooksParentsFirstAndAllAttachedChildrenFirst)
{
	// Declared before the canvas and so destroyed after it, which keeps it valid for hooks that
	// run during the canvas's destruction.
	std::vector<std::string> log;
	Canvas canvas(50, 50);
	auto* parent = new Recorder(BRect(0, 0, 20, 20), "parent", B_FOLLOW_NONE, 0, &log);
	// The parent has no window yet, so this logs nothing; the whole subtree attaches when the
	// parent joins the canvas.
	parent->AddChild(new Recorder(BRect(1, 1, 5, 5), "child", B_FOLLOW_NONE, 0, &log));
	canvas.View()->AddChild(parent);
	EXPECT_EQ(log, (std::vector<std::string>{"attached parent", "attached child",
	                                         "all attached child", "all attached parent"}));
	EXPECT_EQ(parent->Window(), canvas.View()->Window());
	EXPECT_EQ(parent->FindView("child")->Parent(), parent);
	EXPECT_EQ(canvas.View()->FindView("child"), parent->ChildAt(0));
	log.clear();
	// RemoveSelf detaches the subtree but leaves the child in its parent. The test owns the parent
	// again and has to delete it.
	EXPECT_TRUE(parent->RemoveSelf());
	EXPECT_EQ(log, (std::vector<std::string>{"detached parent", "detached child"}));
	EXPECT_EQ(parent->Window(), nullptr);
	EXPECT_EQ(parent->ChildAt(0)->Window(), nullptr);
	delete parent;
}

TEST(ViewTreeTest, ResizingModesFollowTheParentsEdges)
{
	std::vector<std::string> log;
	Canvas canvas(200, 200);
	// B_FRAME_EVENTS asks for FrameResized and FrameMoved; the log checks below rely on it.
	auto* parent = new Recorder(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, B_FRAME_EVENTS, &log);
	canvas.View()->AddChild(parent);
	struct ModeCase
	{
		uint32 mode;
		BRect expected;
	};
	// Each child starts at (10, 10, 29, 29) and the parent grows by 20 x 40. Following right and
	// bottom shifts both edges: 10 + 20 = 30 and 29 + 40 = 69. Following both sides moves only the
	// far edge, and centring shifts by half the growth, 10 and 20.
	const ModeCase cases[] = {
	        {B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
	        {B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
	        {B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(30, 50, 49, 69)},
	        {B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 49, 29)},
	        {B_FOLLOW_ALL, BRect(10, 10, 49, 69)},
	        {B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(20, 30, 39, 49)},
	        {B_FOLLOW_TOP_BOTTOM | B_FOLLOW_LEFT, BRect(10, 10, 29, 69)},
	};
	std::vector<BView*> children;
	for (const ModeCase& test : cases) {
		children.push_back(new BView(BRect(10, 10, 29, 29), "child", test.mode, 0));
		parent->AddChild(children.back());
	}
	parent->ResizeBy(20, 40);
	// Rectangle edges are inclusive, so a right edge of 99 + 20 = 119 means 120 pixels;
	// FrameResized reports 119 as well.
	EXPECT_EQ(parent->Bounds(), BRect(0, 0, 119, 139));
	for (size_t i = 0; i < children.size(); i++)
		EXPECT_EQ(children[i]->Frame(), cases[i].expected) << "case " << i;
	EXPECT_EQ(log.back(), "resized parent 119x139");
	parent->MoveTo(5, 6);
	EXPECT_EQ(log.back(), "moved parent 5,6");
}

TEST(ViewTreeTest, ScrollingMovesTheBoundsAndConversionsFollow)
{
	Canvas canvas(100, 100);
	BView* outer = new BView(BRect(10, 20, 59, 69), "outer", B_FOLLOW_NONE, 0);
	BView* inner = new BView(BRect(5, 5, 24, 24), "inner", B_FOLLOW_NONE, 0);
	canvas.View()->AddChild(outer);
	outer->AddChild(inner);
	EXPECT_EQ(outer->Bounds(), BRect(0, 0, 49, 49));
	outer->ScrollBy(3, 4);
	EXPECT_EQ(outer->Bounds(), BRect(3, 4, 52, 53));
	EXPECT_EQ(outer->LeftTop(), BPoint(3, 4));
	EXPECT_EQ(outer->Frame(), BRect(10, 20, 59, 69));
	// Conversion takes off the bounds origin and adds the frame origin: 3 - 3 + 10 = 10 and 4 - 4
	// + 20 = 20.
	EXPECT_EQ(outer->ConvertToParent(BPoint(3, 4)), BPoint(10, 20));
	EXPECT_EQ(outer->ConvertFromParent(BPoint(10, 20)), BPoint(3, 4));
	// inner's (0, 0) is outer's (5, 5), which is scrolled to parent (12, 21).
	EXPECT_EQ(inner->ConvertToParent(BPoint(0, 0)), BPoint(5, 5));
	EXPECT_EQ(outer->ConvertToParent(inner->ConvertToParent(BPoint(0, 0))), BPoint(12, 21));
	EXPECT_EQ(outer->ConvertToParent(BRect(3, 4, 5, 6)), BRect(10, 20, 12, 22));
	outer->ScrollTo(BPoint(0, 0));
	EXPECT_EQ(outer->Bounds().LeftTop(), BPoint(0, 0));
	EXPECT_EQ(outer->ScrollBar(B_VERTICAL), nullptr);
	// Drawing follows the scroll: inner's pixel (0, 0) sits at (15, 25).
	outer->ScrollTo(2, 2);
	inner->SetHighColor(255, 0, 0);
	inner->FillRect(BRect(0, 0, 0, 0));
	// The scroll is now (2, 2), so the pixel lands at 10 + 5 - 2 = 13 and 20 + 5 - 2 = 23.
	EXPECT_EQ(canvas.Rgb(13, 23), 0xff0000u);
}

TEST(ViewTreeTest, BitmapViewsNeedTheFlag)
{
	BBitmap plain(BRect(0, 0, 9, 9), B_RGB32);
	EXPECT_FALSE(plain.Lock());
	BView* view = new BView(BRect(0, 0, 9, 9), "v", B_FOLLOW_ALL, 0);
	// Without the flag the bitmap refuses the child, so the view still belongs to the test, which
	// deletes it.
	plain.AddChild(view);
	EXPECT_EQ(plain.CountChildren(), 0);
	delete view;
	BBitmap gray(BRect(0, 0, 9, 9), B_GRAY8, true);
	BView* child = new BView(BRect(0, 0, 9, 9), "v", B_FOLLOW_ALL, 0);
	gray.AddChild(child);
	ASSERT_TRUE(gray.Lock());
	child->FillRect(child->Bounds()); // not a drawable target: nothing happens
	EXPECT_EQ(static_cast<uint8*>(gray.Bits())[0], 0);
	EXPECT_EQ(gray.FindView("v"), child);
	gray.Unlock();
}

} // namespace
