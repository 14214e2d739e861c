// The image window in the real application on the headless display: its
// first size, its layout, every menu and item, and what the screen shows of
// the placed image and its frame at zoom 1, zoomed, shrunk and zoomed to
// the window, with the smooth result replacing the fast one.
#include <gtest/gtest.h>

#include <cmath>

#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "TranslationUtils.h"
#include "ViewerHarness.h"
#include "VistelConstants.h"
#include "VistelStatusView.h"
#include "VistelView.h"
#include "WindowFixture.h"

using namespace ViewerTest;

namespace {

// The placed rectangle of a w x h image as the placement rules give it.
BRect ExpectedPlacement(int32 w, int32 h, BRect bounds, float zoom, bool fitted)
{
	// BRect edges are inclusive, hence the - 1, and a partial pixel is dropped. A 100 x 80 image
	// at zoom 1.5 gives (17, 17, 166, 136), which is 150 x 120 pixels. bounds plays no part in
	// this case.
	if (!fitted)
		return BRect(17, 17, 17 + std::trunc(w * zoom) - 1, 17 + std::trunc(h * zoom) - 1);
	// Width() is one less than the number of pixels, so W is the pixel count less two: one pixel
	// stays free on each side, the far one for the frame. Only the size of bounds is used, so a
	// fitted image is expected in a view whose content starts at 0, 0. zoom is ignored from here
	// on.
	float W = bounds.Width() - 1;
	float H = bounds.Height() - 1;
	BRect placed(0, 0, w - 1, h - 1);
	float s = W / w;
	// The width decides if the height scaled by the same factor still fits. With W = H = 200 a 100
	// x 80 image gets s = 2 and 160 rows: right is 199, bottom 159, and the offset (200 - 159) *
	// 0.5 = 20.5. After the final shift by one the result is (1, 21.5, 200, 180.5), so the edges
	// can lie on half pixels.
	if (s * h <= H) {
		placed.right = W - 1;
		placed.bottom = std::trunc(s * h) - 1;
		placed.OffsetBy(0, (H - placed.Height()) * 0.5f);
	} else {
		// The height decides: the image fills all of H and is centred across instead. Both fitted
		// cases of the screen test come here; at 2000 x 1500 the view gives W = 954, and 0.477 *
		// 1500 = 715.5 rows are more than it has.
		s = H / h;
		placed.right = std::trunc(s * w) - 1;
		placed.bottom = H - 1;
		placed.OffsetBy((W - placed.Width()) * 0.5f, 0);
	}
	// Skips the free pixel at the left and top that W and H left out.
	placed.OffsetBy(1, 1);
	return placed;
}

// The screen shows each quadrant of the image in its colour inside placed,
// and the black frame along the right and bottom edges where it is in view.
void ExpectPlacedImage(OneWindow& viewer, BRect placed, const char* what)
{
	SCOPED_TRACE(what);
	BRect visible = viewer.ViewBounds();
	// View pixels per image pixel, taken from the placed size and not from a zoom factor, so that
	// one check serves the zoomed and the fitted cases. The + 1 turns the inclusive width into a
	// pixel count.
	float sx = (placed.Width() + 1) / viewer.imageWidth;
	float sy = (placed.Height() + 1) / viewer.imageHeight;
	// q counts left to right, then top to bottom, in the order of kQuadrants: q % 2 picks the
	// right column and q / 2 the lower row. The samples are the quadrants' centres, far from the
	// borders, where rounding or smooth scaling could change the colour.
	for (int32 q = 0; q < 4; q++) {
		float ix = viewer.imageWidth * ((q % 2) ? 0.75f : 0.25f);
		float iy = viewer.imageHeight * ((q / 2) ? 0.75f : 0.25f);
		BPoint p(std::floor(placed.left + ix * sx), std::floor(placed.top + iy * sy));
		// A quadrant out of view is skipped without a failure. For the 2000 x 1500 image at zoom 1
		// the centres lie at x = 517 and 1517, while the view ends at x = 972, so the right
		// quadrants are not checked there.
		if (!visible.Contains(p))
			continue;
		EXPECT_EQ(viewer.ViewPixel(p.x, p.y), kQuadrants[q]) << "quadrant " << q;
	}
	float middleY = std::floor((placed.top + placed.bottom) / 2);
	float middleX = std::floor((placed.left + placed.right) / 2);
	// The frame is the first pixel past the image. A fitted image can end on a half pixel, so the
	// edge is rounded before the step: 180.5 becomes 181, and the frame is expected at 182.
	float frameRight = std::floor(placed.right + 0.5f) + 1;
	float frameBottom = std::floor(placed.bottom + 0.5f) + 1;
	if (visible.Contains(BPoint(frameRight, middleY))) {
		EXPECT_EQ(viewer.ViewPixel(frameRight, middleY), 0u) << "right frame";
	}
	if (visible.Contains(BPoint(middleX, frameBottom))) {
		EXPECT_EQ(viewer.ViewPixel(middleX, frameBottom), 0u) << "bottom frame";
	}
	// One pixel past the frame the background must show again, which proves that the frame is a
	// single pixel wide. This is checked on the right side only.
	uint32 panel = TestSupport::Xrgb(ui_color(B_PANEL_BACKGROUND_COLOR));
	if (visible.Contains(BPoint(frameRight + 1, middleY))) {
		EXPECT_EQ(viewer.ViewPixel(frameRight + 1, middleY), panel) << "margin";
	}
}

// One expected menu item. Rows are listed in menu order, separators included, because they are
// compared by index.
struct ItemRow
{
	const char* label; // nullptr: a separator
	// 0 leaves the message and the target unchecked, as for items that open a submenu.
	uint32 command;
	char shortcut;
	// The modifiers besides the command key, such as B_SHIFT_KEY for "First Page". Compared only
	// if there is a shortcut.
	uint32 modifiers;
	// True if be_app is the expected target, false for the window.
	bool toApplication;
	bool enabled;
};

// Compares a menu with its rows item by item. The caller must hold the window's lock, as nothing
// here takes it. A failed ASSERT ends only this helper, so the calling test goes on to the next
// menu.
void ExpectItems(BMenu* menu, const std::vector<ItemRow>& rows, BWindow* window)
{
	ASSERT_NE(menu, nullptr);
	SCOPED_TRACE(menu->Name());
	// Must hold before the loop, which uses each row's index for ItemAt().
	ASSERT_EQ(menu->CountItems(), int32(rows.size()));
	for (int32 i = 0; i < int32(rows.size()); i++) {
		const ItemRow& row = rows[i];
		BMenuItem* item = menu->ItemAt(i);
		if (row.label == nullptr) {
			EXPECT_NE(dynamic_cast<BSeparatorItem*>(item), nullptr) << "item " << i;
			// The other columns of a separator's row are not looked at.
			continue;
		}
		EXPECT_STREQ(item->Label(), row.label);
		if (row.command != 0) {
			ASSERT_NE(item->Message(), nullptr) << row.label;
			EXPECT_EQ(item->Message()->what, row.command) << row.label;
		}
		uint32 modifiers = 0;
		EXPECT_EQ(item->Shortcut(&modifiers), row.shortcut) << row.label;
		if (row.shortcut != 0) {
			// The item reports the command key too, so it is masked out before the comparison with
			// the row.
			EXPECT_EQ(modifiers & ~uint32(B_COMMAND_KEY), row.modifiers) << row.label;
		}
		if (row.command != 0) {
			BHandler* expected = row.toApplication ? static_cast<BHandler*>(be_app) : window;
			EXPECT_EQ(item->Target(), expected) << row.label;
		}
		EXPECT_EQ(item->IsEnabled(), row.enabled) << row.label;
	}
}

} // namespace

TEST(VistelWindowTest, FirstSizeFitsTheImageWithinTheScreenAndTheLimits)
{
	struct Case
	{
		int32 width, height;
		float expectedWidth; // < 0: from the menu bar
		// Negative: 94 plus the height of the menu bar, which depends on the font.
		float expectedHeight;
	};
	for (const Case& c : {Case{100, 80, 250, -1}, Case{2000, 1500, 969, 713}}) {
		// Each case runs its own application. The lock below is declared after the viewer, so it
		// is released before the viewer is torn down.
		OneWindow viewer(c.width, c.height);
		ASSERT_NE(viewer.window, nullptr);
		BAutolock lock(viewer.window);
		BRect frame = viewer.window->Frame();
		float menuHeight = viewer.bar->Frame().Height();
		// The view starts at menuHeight + 1 and ends 14 above the window's bottom, so a height of
		// 94 + menuHeight leaves the rows menuHeight + 1 to menuHeight + 80: exactly the 80 rows
		// of the image.
		float height = c.expectedHeight >= 0 ? c.expectedHeight : 94 + menuHeight;
		EXPECT_EQ(frame.LeftTop(), BPoint(50, 50)) << c.width;
		EXPECT_EQ(frame.Width(), c.expectedWidth) << c.width;
		EXPECT_EQ(frame.Height(), height) << c.width;
		EXPECT_STREQ(viewer.window->Title(), viewer.path.c_str());
	}
}

TEST(VistelWindowTest, ChildrenFollowTheLayoutTable)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	BAutolock lock(viewer.window);
	BRect B = viewer.window->Bounds();
	BRect M = viewer.bar->Bounds();
	// The view takes what the menu bar and the 14 pixel strips at the right and bottom leave. In a
	// window 250 wide V.right is 236, the horizontal scroll bar spans 190 to 236 and the vertical
	// one 237 to 250.
	BRect V(B.left, M.bottom + 1, B.right - 14, B.bottom - 14);
	// A child's Frame() is relative to its parent, and the image view's own bounds are scrolled.
	// Going through screen coordinates removes both differences. A missing child is reported and
	// gives an empty rectangle, so the remaining children are still checked.
	auto frameInWindow = [&](const char* name) {
		BView* child = viewer.window->FindView(name);
		EXPECT_NE(child, nullptr) << name;
		if (child == nullptr)
			return BRect();
		BRect frame = child->Bounds();
		child->ConvertToScreen(&frame);
		viewer.window->ConvertFromScreen(&frame);
		return frame;
	};
	EXPECT_EQ(frameInWindow("image_view"), V);
	BRect scroller = V;
	// A negative inset grows the rectangle: the scroller reaches one pixel beyond the view on each
	// side.
	scroller.InsetBy(-1, -1);
	EXPECT_EQ(frameInWindow("image_scroller"), scroller);
	EXPECT_EQ(frameInWindow("status_view"), BRect(0, V.bottom + 1, 189, B.bottom));
	EXPECT_EQ(frameInWindow("hscroll"), BRect(190, V.bottom + 1, V.right, B.bottom));
	EXPECT_EQ(frameInWindow("vscroll"), BRect(V.right + 1, V.top, B.right, V.bottom));
	EXPECT_EQ(dynamic_cast<BScrollBar*>(viewer.window->FindView("hscroll"))->Target(), viewer.view);
	EXPECT_EQ(dynamic_cast<BScrollBar*>(viewer.window->FindView("vscroll"))->Orientation(),
	          B_VERTICAL);
	// Masked to the four flags that matter here; others may be set without failing the test.
	EXPECT_EQ(viewer.view->Flags() &
	                  (B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS),
	          B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS);
	// In microseconds, so ten pulses a second.
	EXPECT_EQ(viewer.window->PulseRate(), 100000);
	EXPECT_TRUE(viewer.view->IsFocus());

	auto* status = dynamic_cast<VistelStatusView*>(viewer.window->FindView("status_view"));
	ASSERT_NE(status, nullptr);
	EXPECT_GT(status->Text().Length(), 0) << "the view's load reported a status";
	float minWidth, maxWidth, minHeight, maxHeight;
	viewer.window->GetSizeLimits(&minWidth, &maxWidth, &minHeight, &maxHeight);
	// Packs the four limits into one comparison, with the minimums as left and top. The minimum
	// width of 250 is also the width the small image's window gets in the size test.
	EXPECT_EQ(BRect(minWidth, minHeight, maxWidth, maxHeight), BRect(250, 100, 100000, 100000));
}

TEST(VistelWindowTest, MenuBarHoldsEveryMenuAndItem)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	BAutolock lock(viewer.window);
	BMenuBar* bar = viewer.bar;
	// An ASSERT, because the indexed accesses below need all five menus.
	ASSERT_EQ(bar->CountItems(), 5);
	const char* labels[] = {"File", "Edit", "Browse", "Image", "View"};
	for (int32 i = 0; i < 5; i++) {
		EXPECT_STREQ(bar->ItemAt(i)->Label(), labels[i]);
		EXPECT_EQ(bar->SubmenuAt(i)->Layout(), B_ITEMS_IN_COLUMN);
	}
	BWindow* w = viewer.window;
	ExpectItems(bar->SubmenuAt(0),
	            {{"Open", MSG_FILE_OPEN, 'O', 0, true, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Save As\u2026", 0, 0, 0, false, true},
	             {"Close", MSG_CLOSE, 'W', 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Page Setup\u2026", MSG_PAGE_SETUP, 0, 0, false, true},
	             {"Print\u2026", MSG_PREPARE_PRINT, 0, 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"About Vistel\u2026", B_ABOUT_REQUESTED, 0, 0, true, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Quit", B_QUIT_REQUESTED, 'Q', 0, true, true}},
	            w);
	EXPECT_EQ(bar->SubmenuAt(0)->ItemAt(0)->Trigger(), 'O');
	// In a new window nothing is selected and nothing can be undone or pasted, so only "Select
	// All" is on.
	ExpectItems(bar->SubmenuAt(1),
	            {{"Undo", B_UNDO, 'Z', 0, false, false},
	             {nullptr, 0, 0, 0, false, false},
	             {"Cut", B_CUT, 'X', 0, false, false},
	             {"Copy", B_COPY, 'C', 0, false, false},
	             {"Paste", B_PASTE, 'V', 0, false, false},
	             {"Clear", MSG_CLEAR_SELECT, 0, 0, false, false},
	             {nullptr, 0, 0, 0, false, false},
	             {"Select All", MSG_SELECT_ALL, 'A', 0, false, true}},
	            w);
	// A single page: the page items are off, "Go To Page" lists "1", marked.
	ExpectItems(bar->SubmenuAt(2),
	            {{"First Page", MSG_PAGE_FIRST, B_LEFT_ARROW, B_SHIFT_KEY, false, false},
	             {"Last Page", MSG_PAGE_LAST, B_RIGHT_ARROW, B_SHIFT_KEY, false, false},
	             {"Next Page", MSG_PAGE_NEXT, B_RIGHT_ARROW, 0, false, false},
	             {"Previous Page", MSG_PAGE_PREV, B_LEFT_ARROW, 0, false, false},
	             {"Go To Page", 0, 0, 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Next File", MSG_FILE_NEXT, B_DOWN_ARROW, 0, false, true},
	             {"Previous File", MSG_FILE_PREV, B_UP_ARROW, 0, false, true}},
	            w);
	// SubmenuAt() takes the index of the item that holds the submenu, and separators count: 4 is
	// "Go To Page" here, as 2 is "Save As…" in the File menu.
	BMenu* pages = bar->SubmenuAt(2)->SubmenuAt(4);
	ASSERT_NE(pages, nullptr);
	ASSERT_EQ(pages->CountItems(), 1);
	EXPECT_STREQ(pages->ItemAt(0)->Label(), "1");
	EXPECT_TRUE(pages->ItemAt(0)->IsMarked());
	EXPECT_EQ(pages->ItemAt(0)->Shortcut(), '1');
	ExpectItems(bar->SubmenuAt(3),
	            {{"Dither Image", MSG_DITHER_IMAGE, 0, 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Rotate +90\u00b0", MSG_ROTATE_90, ']', 0, false, true},
	             {"Rotate -90\u00b0", MSG_ROTATE_270, '[', 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Mirror Vertical", MSG_MIRROR_VERTICAL, 0, 0, false, true},
	             {"Mirror Horizontal", MSG_MIRROR_HORIZONTAL, 0, 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Invert", MSG_INVERT, 0, 0, false, true}},
	            w);
	ExpectItems(bar->SubmenuAt(4),
	            {{"Slide Show", MSG_SLIDE_SHOW, 0, 0, false, true},
	             {"Slide Delay", 0, 0, 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Original Size", MSG_ORIGINAL_SIZE, 0, 0, false, true},
	             {"Zoom In", MSG_ZOOM_IN, '+', 0, false, true},
	             {"Zoom Out", MSG_ZOOM_OUT, '-', 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Scale Bilinear", MSG_SCALE_BILINEAR, 0, 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Shrink to Window", MSG_SHRINK_TO_WINDOW, 0, 0, false, true},
	             {"Zoom to Window", MSG_ZOOM_TO_WINDOW, 0, 0, false, true},
	             {nullptr, 0, 0, 0, false, false},
	             {"Full Screen", MSG_FULL_SCREEN, B_ENTER, 0, false, true},
	             {"Show Caption in Full Screen Mode", MSG_SHOW_CAPTION, 0, 0, false, true}},
	            w);
	EXPECT_TRUE(bar->FindItem(MSG_SHOW_CAPTION)->IsMarked()) << "ShowCaption defaults to true";
	EXPECT_FALSE(bar->FindItem(MSG_SLIDE_SHOW)->IsMarked());

	// The delays: radio mode, the default of 3 s marked.
	BMenu* delays = bar->SubmenuAt(4)->SubmenuAt(1);
	ASSERT_NE(delays, nullptr);
	EXPECT_TRUE(delays->IsRadioMode());
	const char* delayLabels[] = {"Three Seconds", "Four Seconds",  "Five Seconds",
	                             "Six Seconds",   "Seven Seconds", "Eight Seconds",
	                             "Nine Seconds",  "Ten Seconds",   "Twenty Seconds"};
	const float delayValues[] = {3, 4, 5, 6, 7, 8, 9, 10, 20};
	ASSERT_EQ(delays->CountItems(), 9);
	for (int32 i = 0; i < 9; i++) {
		BMenuItem* item = delays->ItemAt(i);
		EXPECT_STREQ(item->Label(), delayLabels[i]);
		float value = 0;
		EXPECT_EQ(item->Message()->FindFloat("value", &value), B_OK);
		// Exact comparison is fine, since these small whole numbers have exact float values.
		EXPECT_EQ(value, delayValues[i]);
		EXPECT_EQ(item->IsMarked(), i == 0) << delayLabels[i];
	}

	// Save As: one item per writable format, each reaching this window.
	BMenu* saveAs = bar->SubmenuAt(0)->SubmenuAt(2);
	ASSERT_NE(saveAs, nullptr);
	// The number of formats depends on the translators present, so only an empty menu fails.
	EXPECT_GT(saveAs->CountItems(), 0) << "the build's translators write bitmaps";
	for (int32 i = 0; i < saveAs->CountItems(); i++) {
		BMessage* message = saveAs->ItemAt(i)->Message();
		int32 id = -1, type = 0;
		EXPECT_EQ(message->what, uint32(B_TRANSLATION_MENU));
		EXPECT_EQ(message->FindInt32("be:translator", &id), B_OK);
		EXPECT_EQ(message->FindInt32("be:type", &type), B_OK);
		EXPECT_FALSE(saveAs->ItemAt(i)->HasTarget());
	}
}

// Both fit items are toggles, and either one alone keeps the zoom items off. The steps overlap the
// two modes and then end them one by one to show that the zoom items return only after the last
// has ended.
TEST(VistelWindowTest, FitCommandsMarkTheirItemsAndSwitchTheZoomItems)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	// Reads IsEnabled() if enabled is true, otherwise IsMarked(). The lock lasts only for the
	// read: Command() waits for the window to handle its message, which it cannot do while the
	// test holds its lock.
	auto state = [&](uint32 command, bool enabled) {
		BAutolock lock(viewer.window);
		BMenuItem* item = viewer.bar->FindItem(command);
		return enabled ? item->IsEnabled() : item->IsMarked();
	};
	viewer.Command(MSG_SHRINK_TO_WINDOW);
	EXPECT_TRUE(state(MSG_SHRINK_TO_WINDOW, false));
	EXPECT_FALSE(state(MSG_ZOOM_IN, true));
	viewer.Command(MSG_ZOOM_TO_WINDOW);
	viewer.Command(MSG_SHRINK_TO_WINDOW);
	EXPECT_FALSE(state(MSG_SHRINK_TO_WINDOW, false));
	EXPECT_FALSE(state(MSG_ORIGINAL_SIZE, true)) << "zoom to window is still on";
	viewer.Command(MSG_ZOOM_TO_WINDOW);
	for (uint32 command : {MSG_ORIGINAL_SIZE, MSG_ZOOM_IN, MSG_ZOOM_OUT})
		EXPECT_TRUE(state(command, true));
}

TEST(VistelWindowTest, StatusSelectionAndClipboardNoticesUpdateTheirItems)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	// The notices are sent straight to the window, so the test needs neither a real selection nor
	// clipboard data. Each is followed by WaitForIdle(), as SendMessage() returns before the
	// window has handled it.
	BMessenger window(viewer.window);
	auto status = [&] {
		BAutolock lock(viewer.window);
		return std::string(dynamic_cast<VistelStatusView*>(viewer.window->FindView("status_view"))
		                           ->Text()
		                           .String());
	};
	BMessage update(MSG_UPDATE_STATUS);
	update.AddString("status", "PNG image 100 x 80");
	window.SendMessage(&update);
	viewer.app.WaitForIdle();
	EXPECT_EQ(status(), "PNG image 100 x 80");
	window.SendMessage(MSG_UPDATE_STATUS);
	viewer.app.WaitForIdle();
	EXPECT_EQ(status(), "PNG image 100 x 80") << "no status field: the text stays";

	auto enabled = [&](uint32 command) {
		BAutolock lock(viewer.window);
		return viewer.bar->FindItem(command)->IsEnabled();
	};
	BMessage selection(MSG_SELECTION);
	selection.AddBool("has_selection", true);
	window.SendMessage(&selection);
	viewer.app.WaitForIdle();
	// The casts give the list a single element type; the system's and the viewer's constants come
	// from different enums.
	for (uint32 command : {uint32(B_CUT), uint32(B_COPY), uint32(MSG_CLEAR_SELECT)})
		EXPECT_TRUE(enabled(command));
	window.SendMessage(MSG_SELECTION);
	viewer.app.WaitForIdle();
	EXPECT_TRUE(enabled(B_CUT)) << "no field: nothing changes";

	// "Paste" is off in a new window and follows this notice, not the selection.
	BMessage clipboard(MSG_CLIPBOARD_CHANGED);
	clipboard.AddBool("data_available", true);
	window.SendMessage(&clipboard);
	viewer.app.WaitForIdle();
	EXPECT_TRUE(enabled(B_PASTE));
}

TEST(VistelWindowTest, CloseEndsTheWindowAndTellsTheApplication)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	viewer.Command(MSG_CLOSE);
	// The window object is gone after the close, so viewer.window must not be used from here on.
	// The check goes through the list of windows and, below, through the display by title, which
	// is the file's path.
	EXPECT_TRUE(ImageWindows().empty());
	EXPECT_EQ(ShownTitled(viewer.app, viewer.path), Display::kNoWindow);
}

TEST(VistelWindowTest, ScreenShowsThePlacedImageAndItsFrame)
{
	{
		// The inner blocks end the first viewer before the second starts, as a process can have
		// only one application object at a time.
		OneWindow viewer(100, 80);
		ASSERT_NE(viewer.window, nullptr);
		BRect bounds = viewer.ViewBounds();
		EXPECT_EQ(bounds.LeftTop(), BPoint(17, 17)) << "flushed to the image's left-top";
		// The view is just 80 rows high here, so it ends with the image's last row and the bottom
		// frame is out of view; the right frame and the margin are checked.
		ExpectPlacedImage(viewer, ExpectedPlacement(100, 80, bounds, 1, false), "zoom 1");
		viewer.Command(MSG_ZOOM_IN);
		viewer.Command(MSG_ZOOM_IN);
		// Two steps of "Zoom In" lead from 1 to 1.5.
		ExpectPlacedImage(viewer, ExpectedPlacement(100, 80, viewer.ViewBounds(), 1.5, false),
		                  "zoom 1.5");
		viewer.Command(MSG_ORIGINAL_SIZE);
		// The first size fits the image exactly; zooming to the window
		// needs a view larger than the image both ways.
		{
			// Released before WaitForIdle(), so that the window can handle the resize.
			BAutolock lock(viewer.window);
			viewer.window->ResizeTo(499, 399);
		}
		viewer.app.WaitForIdle();
		viewer.Command(MSG_ZOOM_TO_WINDOW);
		// The view is 485 wide, so W is 484, and filling the width would take 4.84 * 80 = 387
		// rows, more than there are. The height decides and the image is centred across.
		ExpectPlacedImage(viewer, ExpectedPlacement(100, 80, viewer.ViewBounds(), 1, true),
		                  "zoomed to the window");
	}
	{
		OneWindow viewer(2000, 1500);
		ASSERT_NE(viewer.window, nullptr);
		ExpectPlacedImage(viewer, ExpectedPlacement(2000, 1500, viewer.ViewBounds(), 1, false),
		                  "a large image at zoom 1");
		viewer.Command(MSG_SHRINK_TO_WINDOW);
		ExpectPlacedImage(viewer, ExpectedPlacement(2000, 1500, viewer.ViewBounds(), 1, true),
		                  "shrunk to the window");
	}
}

// Scaling is compared at 1.5 because at zoom 1 each image pixel maps to one view pixel and there
// is nothing to blend.
TEST(VistelWindowTest, SmoothScalingReplacesTheFastResultWhenTheScalerHasFinished)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	viewer.Command(MSG_ZOOM_IN);
	viewer.Command(MSG_ZOOM_IN);
	BRect placed = ExpectedPlacement(100, 80, viewer.ViewBounds(), 1.5, false);
	// The row through the upper quadrants, across their border at x = 50.
	float y = placed.top + 20 * 1.5f;
	// True if a pixel near the border has neither quadrant's colour. Image columns 45 to 55 map to
	// x = 84.5 to 99.5, around the border at 17 + 75 = 92.
	auto blended = [&] {
		for (float x = placed.left + 45 * 1.5f; x <= placed.left + 55 * 1.5f; x++) {
			uint32 pixel = viewer.ViewPixel(x, y);
			if (pixel != kQuadrants[0] && pixel != kQuadrants[1])
				return true;
		}
		return false;
	};
	// Without this the later wait would prove nothing, as it could pass on pixels that were mixed
	// from the start.
	EXPECT_FALSE(blended()) << "the fast path picks the nearest pixel";
	viewer.Command(MSG_SCALE_BILINEAR);
	{
		BAutolock lock(viewer.window);
		EXPECT_TRUE(viewer.bar->FindItem(MSG_SCALE_BILINEAR)->IsMarked());
	}
	// The scaler's workers post MSG_INVALIDATE when done; then the smooth
	// bitmap shows.
	EXPECT_TRUE(WaitUntil([&] {
		// Lets the redraw finish in each round before the pixels are read.
		viewer.app.WaitForIdle();
		return blended();
	}));
	// Bilinear scaling mixes neighbours, and around a quadrant's centre these all have one colour,
	// so the same exact check holds.
	ExpectPlacedImage(viewer, placed, "smooth, quadrant centres unchanged");
}

TEST(VistelWindowTest, CommandEnterEntersAndLeavesFullScreen)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	BRect before, menu;
	{
		// Read before the switch: the frame must come back unchanged, and the bar's height goes
		// into the expected full screen frame.
		BAutolock lock(viewer.window);
		before = viewer.window->Frame();
		menu = viewer.bar->Bounds();
	}
	// The shortcut of "Full Screen" reaches the window, menu bar or not.
	viewer.app.TypeKey("\n", B_COMMAND_KEY);
	{
		BAutolock lock(viewer.window);
		// The window is larger than the screen so that only the view shows. With the menu bar
		// above and the 14 pixel strips at the right and bottom, the view runs from -1 to 1024
		// across and from -1 to 768 down, which covers 1024 x 768 pixels with one to spare on each
		// side.
		EXPECT_EQ(viewer.window->Frame(), BRect(-1, -menu.Height() - 2, 1038, 782));
		EXPECT_NE(viewer.window->Flags() & B_NOT_RESIZABLE, 0u);
	}
	viewer.app.TypeKey("\n", B_COMMAND_KEY);
	// This lock can stay until the end of the test, because nothing after it waits for the window.
	BAutolock lock(viewer.window);
	EXPECT_EQ(viewer.window->Frame(), before);
	EXPECT_EQ(viewer.window->Flags() & (B_NOT_MOVABLE | B_NOT_RESIZABLE), 0u);
}
