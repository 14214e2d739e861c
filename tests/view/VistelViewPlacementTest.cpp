// Placement of the image in the view: the worked placements, fit modes,
// zoom steps, the scroll bars' ranges, restricted scrolling, flushing to the
// left-top corner and the image-to-view mapping.
#include "ViewTestSupport.h"

#include <Bitmap.h>
#include <Message.h>

using namespace ViewTest;

namespace {

// Any colour would do: these tests look at positions, not at pixels.
constexpr rgb_color kGrey = {90, 90, 90, 255};

struct PlacementCase
{
	const char* name;
	int32 width, height;
	float zoom;
	// When centred is false the image is aligned left and top.
	bool border, shrink, zoomToBounds, centred;
	BRect expected;
};

class PlacementTest : public ViewFixture
{
protected:
	// Returns with the window locked, so that the caller can ask for the placement at once; the
	// caller has to unlock it. Every property is set on each call, as the cases of a loop share
	// one view and would otherwise inherit from the one before.
	void Place(const PlacementCase& test)
	{
		Load(SolidBmp(test.width, test.height, kGrey));
		Lock();
		fView->SetZoom(test.zoom);
		fView->SetBorder(test.border);
		fView->SetShrinkToBounds(test.shrink);
		fView->SetZoomToBounds(test.zoomToBounds);
		if (test.centred)
			fView->SetAlignment(B_ALIGN_CENTER, B_ALIGN_MIDDLE);
		else
			fView->SetAlignment(B_ALIGN_LEFT, B_ALIGN_TOP);
	}
};

} // namespace

TEST_F(PlacementTest, AlignBitmapGivesTheWorkedPlacements)
{
	// The view is 400 by 300 pixels. With the border on, a margin of 16 and the frame's one pixel
	// put the image at 17; without it only the frame remains, at 1. At zoom 0.75 a height of 37.5
	// becomes 37 rows, 17 to 53. A fitted image leaves one pixel for the frame on each side: 800
	// by 400 becomes 398 by 199. For 400 by 300 the height decides: 298 rows allow 397 columns, 2
	// to 398.
	const PlacementCase cases[] = {
	        {"zoom 1, left/top", 100, 50, 1, true, false, false, false, BRect(17, 17, 116, 66)},
	        {"centred", 100, 50, 1, true, false, false, true,
	         BRect(150.5f, 125.5f, 249.5f, 174.5f)},
	        {"zoom 0.75", 100, 50, 0.75f, true, false, false, false, BRect(17, 17, 91, 53)},
	        {"zoom 2", 100, 50, 2, true, false, false, false, BRect(17, 17, 216, 116)},
	        {"border off", 100, 50, 1, false, false, false, false, BRect(1, 1, 100, 50)},
	        {"shrunk, width-limited", 800, 400, 1, true, true, false, false,
	         BRect(1, 51, 398, 249)},
	        {"shrunk, exactly the view's size", 400, 300, 1, true, true, false, false,
	         BRect(2, 1, 398, 298)},
	        {"zoomed to bounds", 100, 50, 1, true, false, true, false, BRect(1, 51, 398, 249)},
	        // Fewer pixels across but not down: not fitted, shown at the zoom.
	        {"zoom to bounds, taller than the view", 100, 400, 1, true, false, true, false,
	         BRect(17, 17, 116, 416)},
	        {"both modes fit a small image", 100, 50, 3, true, true, true, false,
	         BRect(1, 51, 398, 249)},
	        {"both modes fit a large image", 800, 400, 1, true, true, true, false,
	         BRect(1, 51, 398, 249)},
	        {"fitted ignores the zoom", 800, 400, 2, true, true, false, true,
	         BRect(1, 51, 398, 249)},
	        // Centred but wider than the view: margin across, centred down.
	        {"centred, wider than the view", 500, 50, 1, true, false, false, true,
	         BRect(17, 125.5f, 516, 174.5f)},
	        {"centred, lower than the view", 100, 500, 1, true, false, false, true,
	         BRect(150.5f, 17, 249.5f, 516)},
	        {"right and bottom place like left and top", 100, 50, 1, true, false, false, false,
	         BRect(17, 17, 116, 66)},
	};
	for (const PlacementCase& test : cases) {
		SCOPED_TRACE(test.name);
		Place(test);
		// PlacementCase has no field for right and bottom, so the case is recognised by the start
		// of its name, which must stay as it is for this alignment to be set.
		if (std::string(test.name).rfind("right and bottom", 0) == 0)
			fView->SetAlignment(B_ALIGN_RIGHT, B_ALIGN_BOTTOM);
		BRect placed = fView->AlignBitmap();
		// Releases the lock that Place() left held.
		Unlock();
		EXPECT_EQ(placed, test.expected) << placed.left << ", " << placed.top << ", "
		                                 << placed.right << ", " << placed.bottom;
	}
}

TEST_F(PlacementTest, AViewWithoutRoomPlacesTheImageAtItsOwnBounds)
{
	Load(SolidBmp(100, 50, kGrey));
	// The points serve as width and height. A size of 1 means two pixels, which the frame uses up,
	// so nothing is left for the image, first across and then down.
	for (BPoint size : {BPoint(1, 200), BPoint(200, 1)}) {
		Lock();
		fView->ResizeTo(size.x, size.y);
		BRect placed = fView->AlignBitmap();
		Unlock();
		EXPECT_EQ(placed, BRect(0, 0, 99, 49));
	}
}

TEST_F(PlacementTest, ZoomStepsHaveAFloorButNoCeiling)
{
	Load(SolidBmp(100, 50, kGrey));
	Lock();
	std::vector<float> zooms;
	for (int i = 0; i < 5; i++) {
		fView->ZoomOut();
		zooms.push_back(fView->Zoom());
	}
	// Steps of a quarter are exact in binary, so they can be compared for equality. At 0.25
	// another step would reach 0 and is not taken.
	EXPECT_EQ(zooms, (std::vector<float>{0.75f, 0.5f, 0.25f, 0.25f, 0.25f}));
	fView->SetZoom(0.3f);
	fView->ZoomOut();
	// The floor is not a fixed 0.25: from 0.3 a step still leaves 0.05 and is taken, while the
	// next would fall below 0. The value 0.3 is not exact, hence the tolerance.
	EXPECT_NEAR(fView->Zoom(), 0.05f, 1e-6);
	fView->ZoomOut();
	EXPECT_NEAR(fView->Zoom(), 0.05f, 1e-6);
	fView->SetZoom(1);
	for (float expected : {1.25f, 1.5f, 1.75f, 2.0f}) {
		fView->ZoomIn();
		EXPECT_EQ(fView->Zoom(), expected);
	}
	fView->SetZoom(40);
	fView->ZoomIn();
	EXPECT_EQ(fView->Zoom(), 40.25f);
	Unlock();
}

TEST_F(PlacementTest, FitSwitchesWriteTheirSettingOncePerChange)
{
	Load(SolidBmp(100, 50, kGrey));
	Lock();
	fView->SetShrinkToBounds(true);
	EXPECT_TRUE(fSettings->GetBool("ShrinkToBounds", false));
	// A second call with the same value leaves the store alone.
	fSettings->SetBool("ShrinkToBounds", false);
	// The store was changed behind the view's back. If the view wrote its unchanged value again,
	// the entry would turn true.
	fView->SetShrinkToBounds(true);
	// The fallback passed to GetBool() is the opposite of the expected value in these checks, so a
	// missing entry fails them too.
	EXPECT_FALSE(fSettings->GetBool("ShrinkToBounds", true));
	fView->SetZoomToBounds(true);
	EXPECT_TRUE(fSettings->GetBool("ZoomToBounds", false));
	fView->SetZoomToBounds(false);
	EXPECT_FALSE(fSettings->GetBool("ZoomToBounds", true));
	EXPECT_TRUE(fView->GetShrinkToBounds());
	EXPECT_FALSE(fView->GetZoomToBounds());
	Unlock();
}

TEST_F(PlacementTest, ANewViewStartsWithTheStoredPreferences)
{
	// Stored before the view is built, because the constructor is what reads them. Each value
	// differs from the default checked further down.
	fSettings->SetBool("ShrinkToBounds", true);
	fSettings->SetBool("ZoomToBounds", true);
	fSettings->SetInt32("SlideShowDelay", 70);
	fSettings->SetBool("ScaleBilinear", true);
	VistelView view(BRect(0, 0, 99, 99), "image_view", B_FOLLOW_ALL, B_WILL_DRAW);
	EXPECT_TRUE(view.GetShrinkToBounds());
	EXPECT_TRUE(view.GetZoomToBounds());
	EXPECT_EQ(view.SlideShowDelay(), 70);
	EXPECT_TRUE(view.GetScaleBilinear());
	EXPECT_EQ(view.Zoom(), 1.0f);
	EXPECT_EQ(view.HighColor(), kborderColor);
	EXPECT_EQ(view.ViewColor(), B_TRANSPARENT_COLOR);
	EXPECT_EQ(view.LowColor(), ui_color(B_PANEL_BACKGROUND_COLOR));

	// The application now has no settings to offer. The store still holds true and 70, so the
	// values below can only be the view's own defaults.
	static_cast<RecordingApp*>(be_app)->Provide(nullptr);
	VistelView defaults(BRect(0, 0, 99, 99), "image_view", B_FOLLOW_ALL, B_WILL_DRAW);
	EXPECT_FALSE(defaults.GetShrinkToBounds());
	EXPECT_EQ(defaults.SlideShowDelay(), 30);
	EXPECT_FALSE(defaults.GetScaleBilinear());
}

TEST_F(PlacementTest, ScrollBarsCoverTheImageWithItsMargin)
{
	Load(SolidBmp(1000, 1000, kGrey));
	Lock();
	float min = -1, max = -1;
	fHorizontal->GetRange(&min, &max);
	EXPECT_EQ(min, 0);
	// The image spans 999, the margins add 32 and the view shows 399 of it: 999 + 32 - 399 = 632.
	// Down, with 299 shown, it is 732. The proportion is the shown part of the same 1031.
	EXPECT_EQ(max, 632);
	EXPECT_FLOAT_EQ(fHorizontal->Proportion(), 399.0f / 1031.0f);
	fVertical->GetRange(&min, &max);
	EXPECT_EQ(max, 732);
	EXPECT_FLOAT_EQ(fVertical->Proportion(), 299.0f / 1031.0f);

	// A fitted image stays scrollable by the margin while the border is on.
	// Height-limited: placed (50.5, 1, 347.5, 298), 297 pixels down.
	fView->SetShrinkToBounds(true);
	fVertical->GetRange(&min, &max);
	EXPECT_EQ(max, 297 + 32 - 299);
	fHorizontal->GetRange(&min, &max);
	// Across, 297 + 32 is less than 399, so there is nothing to scroll and the proportion is full.
	EXPECT_EQ(max, 0);
	EXPECT_EQ(fHorizontal->Proportion(), 1.0f);
	fView->SetBorder(false);
	fVertical->GetRange(&min, &max);
	// Without the margin the 297 fit into 299.
	EXPECT_EQ(max, 0);
	Unlock();
}

TEST_F(PlacementTest, RestrictedScrollingStopsAtTheEnds)
{
	Load(SolidBmp(1000, 1000, kGrey));
	Lock();
	fView->ScrollRestricted(500, 0);
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(500, 0));
	fView->ScrollRestricted(500, 1000);
	// The arguments are distances, not positions: of the second 500 only 132 are left before the
	// end at 632.
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(632, 732));
	EXPECT_EQ(fHorizontal->Value(), 632);
	fView->ScrollRestricted(10, 10);
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(632, 732));
	// LimitToRange() returns the part of a distance that can still be scrolled: nothing forward
	// from the end, and at most 632 back.
	EXPECT_EQ(fView->LimitToRange(10, B_HORIZONTAL), 0);
	EXPECT_EQ(fView->LimitToRange(-700, B_HORIZONTAL), -632);
	fView->ScrollRestrictedBy(-1000, -20);
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(0, 712));

	BMessage wheel(B_MOUSE_WHEEL_CHANGED);
	// One wheel step scrolls 40 pixels, so -2 moves from 712 up to 632. The axis missing from the
	// message does not move.
	wheel.AddFloat("be:wheel_delta_y", -2);
	fView->MouseWheelChanged(&wheel);
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(0, 632));
	BMessage sideways(B_MOUSE_WHEEL_CHANGED);
	sideways.AddFloat("be:wheel_delta_x", 1);
	fView->MouseWheelChanged(&sideways);
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(40, 632));
	Unlock();
}

TEST_F(PlacementTest, FlushToLeftTopHidesTheMarginAndFrame)
{
	Load(SolidBmp(1000, 1000, kGrey));
	Lock();
	fView->FlushToLeftTop();
	// Margin and frame together: scrolled by 17, the view's corner shows the image's first pixel.
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(17, 17));
	EXPECT_EQ(fHorizontal->Value(), 17);
	Unlock();
}

TEST_F(PlacementTest, ImageAndViewCoordinatesMapBothWays)
{
	Load(SolidBmp(100, 50, kGrey));
	Lock();
	fView->SetZoom(2);
	BRect placed = fView->AlignBitmap();
	// No draw has run, so the placement is handed over here, before the mapping is used.
	fView->Setup(placed);
	EXPECT_EQ(placed, BRect(17, 17, 216, 116));
	// The scale is the ratio of the spans, 199 / 99, and not the zoom of 2. That is what brings
	// the last pixel, 99, exactly onto the last placed one, 17 + 199 = 216.
	EXPECT_FLOAT_EQ(fView->ImageToView(BPoint(99, 49)).x, 216);
	EXPECT_FLOAT_EQ(fView->ImageToView(BPoint(99, 49)).y, 116);
	EXPECT_EQ(fView->ImageToView(BPoint(0, 0)), BPoint(17, 17));
	BRect mapped = fView->ImageToView(BRect(0, 0, 99, 49));
	EXPECT_FLOAT_EQ(mapped.right, 216);
	EXPECT_FLOAT_EQ(mapped.bottom, 116);
	BPoint back = fView->ViewToImage(BPoint(216, 116));
	EXPECT_NEAR(back.x, 99, 1e-4);
	EXPECT_NEAR(back.y, 49, 1e-4);
	// Not limited to the image.
	EXPECT_LT(fView->ViewToImage(BPoint(0, 0)).x, 0);
	Unlock();
}

TEST_F(PlacementTest, ArrowKeysScrollByTenWithinTheRange)
{
	Load(SolidBmp(1000, 1000, kGrey));
	Lock();
	// KeyDown() gets the key's bytes and their count, here one; the closing zero is not counted.
	const char right[] = {B_RIGHT_ARROW, 0};
	const char down[] = {B_DOWN_ARROW, 0};
	const char up[] = {B_UP_ARROW, 0};
	const char left[] = {B_LEFT_ARROW, 0};
	fView->KeyDown(right, 1);
	fView->KeyDown(down, 1);
	fView->KeyDown(down, 1);
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(10, 20));
	fView->KeyDown(up, 1);
	fView->KeyDown(left, 1);
	fView->KeyDown(left, 1);
	// The second left has no room any more and stays at 0, while up took one of the two steps down
	// back.
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(0, 10));
	// Keys of more than one byte are ignored.
	fView->KeyDown(right, 2);
	EXPECT_EQ(fView->Bounds().LeftTop(), BPoint(0, 10));
	Unlock();
}

TEST_F(PlacementTest, AOnePixelImageMapsOntoItsPlacedPixels)
{
	Load(SolidBmp(1, 1, kGrey));
	Lock();
	fView->SetZoom(2);
	BRect placed = fView->AlignBitmap();
	// One pixel at zoom 2 covers two, 17 and 18.
	EXPECT_EQ(placed, BRect(17, 17, 18, 18));
	fView->Setup(placed);
	EXPECT_EQ(fView->ImageToView(BPoint(0, 0)), BPoint(17, 17));
	// The image's span is 0 here, so the ratio of spans used for larger images would divide by
	// zero. The pixel counts serve instead, 2 for 1: 17 + 0.5 * 2 = 18, and back again to 0.5.
	EXPECT_EQ(fView->ImageToView(BPoint(0.5f, 0.5f)), BPoint(18, 18));
	EXPECT_EQ(fView->ViewToImage(BPoint(18, 18)), BPoint(0.5f, 0.5f));
	Unlock();
}
