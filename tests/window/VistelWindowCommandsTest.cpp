// The image window's command dispatch in the real application on the
// headless display: the "Go To Page" list of a multi-page document, the
// marked items that carry state whichever menu sent them, rotation and the
// status text, and full screen mode with what the screen shows in it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Screen.h"
#include "VistelConstants.h"
#include "VistelSettings.h"
#include "WindowFixture.h"

using namespace ViewerTest;

namespace {

const char kDownKey[] = {B_DOWN_ARROW, 0};
const char kRightKey[] = {B_RIGHT_ARROW, 0};

// A baseline little-endian TIFF of `pages` grey pages of width x height,
// uncompressed, page k (from 0) filled with the grey 20 k.
std::string WriteGreyTiff(const TemporaryHome& home, const std::string& name, int32 pages,
                          int32 width, int32 height)
{
	std::vector<uint8> out = {'I', 'I', 42, 0, 0, 0, 0, 0};
	auto put16 = [&](uint32 v) {
		out.push_back(v & 0xff);
		out.push_back((v >> 8) & 0xff);
	};
	auto put32 = [&](uint32 v) {
		put16(v & 0xffff);
		put16(v >> 16);
	};
	auto patch32 = [&](size_t at, uint32 v) {
		for (int32 i = 0; i < 4; i++)
			out[at + i] = (v >> (8 * i)) & 0xff;
	};
	size_t next = 4; // where the offset of the next page's directory goes
	for (int32 page = 0; page < pages; page++) {
		uint32 data = uint32(out.size());
		out.insert(out.end(), size_t(width) * height, uint8(20 * page));
		if (out.size() % 2 != 0)
			out.push_back(0);
		patch32(next, uint32(out.size()));
		struct Tag
		{
			uint16 tag, type;
			uint32 value;
		};
		const Tag tags[] = {{256, 4, uint32(width)},
		                    {257, 4, uint32(height)},
		                    {258, 3, 8},
		                    {259, 3, 1},
		                    {262, 3, 1},
		                    {273, 4, data},
		                    {277, 3, 1},
		                    {278, 4, uint32(height)},
		                    {279, 4, uint32(width * height)}};
		put16(sizeof(tags) / sizeof(tags[0]));
		for (const Tag& tag : tags) {
			put16(tag.tag);
			put16(tag.type);
			put32(1);
			if (tag.type == 3) {
				put16(tag.value);
				put16(0);
			} else {
				put32(tag.value);
			}
		}
		next = out.size();
		put32(0);
	}
	std::string path = home.File(name);
	FILE* file = fopen(path.c_str(), "wb");
	EXPECT_NE(file, nullptr);
	if (file != nullptr) {
		fwrite(out.data(), 1, out.size(), file);
		fclose(file);
	}
	return path;
}

BMenu* GoToPageMenu(OneWindow& viewer)
{
	BMenuItem* pages = viewer.bar->FindItem("Go To Page");
	return pages != nullptr ? pages->Submenu() : nullptr;
}

// The pages' items as they are now, with the marked ones.
struct PageList
{
	std::vector<BMenuItem*> items;
	std::vector<int32> marked;
};

PageList Pages(OneWindow& viewer)
{
	BAutolock lock(viewer.window);
	PageList list;
	BMenu* menu = GoToPageMenu(viewer);
	for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
		list.items.push_back(menu->ItemAt(i));
		if (menu->ItemAt(i)->IsMarked())
			list.marked.push_back(i + 1);
	}
	return list;
}

int32 CurrentPage(OneWindow& viewer)
{
	BAutolock lock(viewer.window);
	return viewer.view->CurrentPage();
}

void GoToPage(OneWindow& viewer, int32 page)
{
	BMessage message(MSG_GOTO_PAGE);
	message.AddInt32("page", page);
	viewer.Send(&message);
}

std::string WriteTwelvePages(const TemporaryHome& home)
{
	return WriteGreyTiff(home, "twelve.tif", 12, 40, 30);
}

uint32 PanelColor()
{
	return TestSupport::Xrgb(ui_color(B_PANEL_BACKGROUND_COLOR));
}

// Where the screen shows the quadrant image, and which pixels outside it
// (and its one-pixel frame) differ from the panel colour.
struct ScreenPicture
{
	BRect image{0, 0, -1, -1};
	int32 strayPixels = 0;
	BRect stray{0, 0, -1, -1};
};

ScreenPicture LookAtScreen(OneWindow& viewer)
{
	ScreenPicture picture;
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	int32 width = int32(screen.Width()) + 1;
	std::vector<uint32> pixels;
	Display::IntRect rect{0, 0, width - 1, int32(screen.bottom)};
	EXPECT_EQ(viewer.app.Backend().ReadPixels(Display::kNoWindow, rect, &pixels), B_OK);
	auto isImage = [](uint32 pixel) {
		for (uint32 quadrant : kQuadrants) {
			if (pixel == quadrant)
				return true;
		}
		return false;
	};
	auto grow = [](BRect& r, int32 x, int32 y) {
		if (!r.IsValid()) {
			r = BRect(x, y, x, y);
			return;
		}
		r = r | BRect(x, y, x, y);
	};
	for (int32 i = 0; i < int32(pixels.size()); i++) {
		if (isImage(pixels[i]))
			grow(picture.image, i % width, i / width);
	}
	BRect framed = picture.image.InsetByCopy(-1, -1);
	for (int32 i = 0; i < int32(pixels.size()); i++) {
		BPoint p(i % width, i / width);
		if (!framed.Contains(p) && pixels[i] != PanelColor()) {
			picture.strayPixels++;
			grow(picture.stray, int32(p.x), int32(p.y));
		}
	}
	return picture;
}

} // namespace

TEST(VistelWindowCommandsTest, GoToPageListsEveryPageWithDigitShortcutsAndMovesItsMark)
{
	OneWindow viewer(WriteTwelvePages, 40, 30);
	ASSERT_NE(viewer.window, nullptr);
	PageList list = Pages(viewer);
	ASSERT_EQ(list.items.size(), 12u);
	for (int32 page = 1; page <= 12; page++) {
		BAutolock lock(viewer.window);
		BMenuItem* item = list.items[page - 1];
		EXPECT_EQ(std::string(item->Label()), std::to_string(page));
		uint32 modifiers = 0;
		char expected = page < 10 ? char('0' + page) : page == 10 ? '0' : 0;
		EXPECT_EQ(item->Shortcut(&modifiers), expected) << "page " << page;
		if (expected != 0) {
			EXPECT_EQ(modifiers & ~uint32(B_COMMAND_KEY), 0u) << "page " << page;
		}
		int32 number = 0;
		ASSERT_NE(item->Message(), nullptr);
		EXPECT_EQ(item->Message()->what, uint32(MSG_GOTO_PAGE));
		EXPECT_EQ(item->Message()->FindInt32("page", &number), B_OK);
		EXPECT_EQ(number, page);
		EXPECT_FALSE(item->HasTarget()) << "no target of its own: the window gets it";
	}
	EXPECT_EQ(list.marked, std::vector<int32>{1});
	for (uint32 command : {MSG_PAGE_FIRST, MSG_PAGE_LAST, MSG_PAGE_NEXT, MSG_PAGE_PREV})
		EXPECT_TRUE(viewer.Enabled(command));

	// From page 3 to 5 the same items stay; only the mark moves.
	GoToPage(viewer, 3);
	EXPECT_EQ(CurrentPage(viewer), 3);
	EXPECT_EQ(Pages(viewer).marked, std::vector<int32>{3});
	GoToPage(viewer, 5);
	EXPECT_EQ(CurrentPage(viewer), 5);
	PageList after = Pages(viewer);
	EXPECT_EQ(after.items, list.items) << "the list is not rebuilt";
	EXPECT_EQ(after.marked, std::vector<int32>{5});

	// Pages outside the document, and a message without a page, change nothing.
	for (int32 page : {0, 13, -1}) {
		GoToPage(viewer, page);
		EXPECT_EQ(CurrentPage(viewer), 5) << page;
		EXPECT_EQ(Pages(viewer).marked, std::vector<int32>{5}) << page;
	}
	viewer.Command(MSG_GOTO_PAGE);
	EXPECT_EQ(CurrentPage(viewer), 5);

	// The page commands and the shortcuts reach the view; the list follows.
	viewer.Command(MSG_PAGE_LAST);
	EXPECT_EQ(CurrentPage(viewer), 12);
	EXPECT_EQ(Pages(viewer).marked, std::vector<int32>{12});
	viewer.app.TypeKey("0", B_COMMAND_KEY);
	EXPECT_EQ(CurrentPage(viewer), 10) << "Command+0 is page 10";
	viewer.app.TypeKey("7", B_COMMAND_KEY);
	EXPECT_EQ(CurrentPage(viewer), 7);
	EXPECT_EQ(Pages(viewer).marked, std::vector<int32>{7});

	// The next file has one page: the list is rebuilt, the page items go off.
	viewer.home.WriteQuadrantImage("zebra.png", 20, 20);
	viewer.Command(MSG_FILE_NEXT);
	PageList single = Pages(viewer);
	ASSERT_EQ(single.items.size(), 1u);
	EXPECT_EQ(single.marked, std::vector<int32>{1});
	for (uint32 command : {MSG_PAGE_FIRST, MSG_PAGE_LAST, MSG_PAGE_NEXT, MSG_PAGE_PREV})
		EXPECT_FALSE(viewer.Enabled(command));
}

TEST(VistelWindowCommandsTest, RotationKeepsTheStatusTextAndSetsTheTitleAgain)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	std::string status = viewer.Status();
	ASSERT_FALSE(status.empty());
	{
		BAutolock lock(viewer.window);
		viewer.window->SetTitle("stale");
	}
	viewer.Command(MSG_ROTATE_90);
	BAutolock lock(viewer.window);
	EXPECT_EQ(viewer.view->GetBitmap()->Bounds(), BRect(0, 0, 79, 99)) << "the view turned it";
	EXPECT_EQ(viewer.Status(), status);
	EXPECT_STREQ(viewer.window->Title(), viewer.path.c_str());
}

TEST(VistelWindowCommandsTest, ADelayChosenInThePopUpMenuIsMarkedInTheMenuBar)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	// The pop-up menu is built by the same builder; its items reach the window.
	BMenu* popUp = new BMenu("PopUpMenu");
	BMenu* barDelays = nullptr;
	{
		BAutolock lock(viewer.window);
		viewer.window->BuildViewMenu(popUp);
		barDelays = viewer.bar->FindItem("Slide Delay")->Submenu();
	}
	auto markedDelays = [&] {
		BAutolock lock(viewer.window);
		std::vector<std::string> marked;
		for (int32 i = 0; i < barDelays->CountItems(); i++) {
			if (barDelays->ItemAt(i)->IsMarked())
				marked.push_back(barDelays->ItemAt(i)->Label());
		}
		return marked;
	};
	BMenuItem* five = popUp->FindItem("Five Seconds");
	ASSERT_NE(five, nullptr);
	ASSERT_NE(five->Menu(), barDelays);
	five->Invoke();
	viewer.app.WaitForIdle();
	{
		BAutolock lock(viewer.window);
		EXPECT_EQ(viewer.view->SlideShowDelay(), 50);
	}
	EXPECT_EQ(markedDelays(), std::vector<std::string>{"Five Seconds"});

	// A delay without a value, or one no item has, leaves the marks.
	viewer.Command(MSG_SLIDE_SHOW_DELAY);
	BMessage odd(MSG_SLIDE_SHOW_DELAY);
	odd.AddFloat("value", 2.5f);
	viewer.Send(&odd);
	EXPECT_EQ(markedDelays(), std::vector<std::string>{"Five Seconds"});
	{
		BAutolock lock(viewer.window);
		EXPECT_EQ(viewer.view->SlideShowDelay(), 25);
	}
	delete popUp;

	// The view's own pop-up menu, opened with the secondary button and
	// driven with the keys: Slide Delay > Four Seconds.
	viewer.app.MoveMouse(viewer.window, viewer.InWindow(BPoint(60, 50)));
	viewer.app.Press(B_SECONDARY_MOUSE_BUTTON);
	viewer.app.Release(B_SECONDARY_MOUSE_BUTTON);
	for (const char* key : {kDownKey, kDownKey, kRightKey, kDownKey, "\n"})
		viewer.app.TypeKey(key);
	{
		BAutolock lock(viewer.window);
		EXPECT_EQ(viewer.view->SlideShowDelay(), 40);
	}
	EXPECT_EQ(markedDelays(), std::vector<std::string>{"Four Seconds"});
}

TEST(VistelWindowCommandsTest, SlideShowFollowsTheMenuBarsMarkAndEscapeStopsIt)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	auto running = [&] {
		BAutolock lock(viewer.window);
		return viewer.view->SlideShow();
	};
	viewer.Command(MSG_SLIDE_SHOW);
	EXPECT_TRUE(viewer.Marked(MSG_SLIDE_SHOW));
	EXPECT_TRUE(running());
	viewer.app.TypeKey("\x1b");
	EXPECT_FALSE(viewer.Marked(MSG_SLIDE_SHOW));
	EXPECT_FALSE(running());
	viewer.app.TypeKey("\x1b");
	EXPECT_FALSE(viewer.Marked(MSG_SLIDE_SHOW)) << "no slide show: Escape sends nothing";
}

TEST(VistelWindowCommandsTest, DitherImageOnlyFlipsItsMark)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	BRect all(0, 0, 249, 100);
	std::vector<uint32> before = viewer.app.WindowPixels(viewer.window, all);
	viewer.Command(MSG_DITHER_IMAGE);
	EXPECT_TRUE(viewer.Marked(MSG_DITHER_IMAGE));
	EXPECT_EQ(viewer.app.WindowPixels(viewer.window, all), before);
	viewer.Command(MSG_DITHER_IMAGE);
	EXPECT_FALSE(viewer.Marked(MSG_DITHER_IMAGE));
}

TEST(VistelWindowCommandsTest, TheCaptionPreferenceIsStoredAndShownOnlyInFullScreen)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	auto captionShown = [&] {
		BAutolock lock(viewer.window);
		return viewer.view->GetShowCaption();
	};
	auto stored = [&] {
		VistelSettings* settings = static_cast<VistelApp*>(be_app)->Settings();
		EXPECT_TRUE(settings->Lock());
		bool value = settings->GetBool("ShowCaption", true);
		settings->Unlock();
		return value;
	};
	viewer.Command(MSG_SHOW_CAPTION);
	EXPECT_FALSE(viewer.Marked(MSG_SHOW_CAPTION));
	EXPECT_FALSE(stored());
	EXPECT_FALSE(captionShown());
	viewer.Command(MSG_FULL_SCREEN);
	EXPECT_FALSE(captionShown()) << "the preference says no caption";
	viewer.Command(MSG_SHOW_CAPTION);
	EXPECT_TRUE(stored());
	EXPECT_TRUE(captionShown()) << "in full screen the change shows at once";
	viewer.Command(MSG_FULL_SCREEN);
	EXPECT_FALSE(captionShown());
	viewer.Command(MSG_SHOW_CAPTION);
	viewer.Command(MSG_SHOW_CAPTION);
	EXPECT_TRUE(stored());
	EXPECT_FALSE(captionShown()) << "outside full screen the caption stays hidden";
}

TEST(VistelWindowCommandsTest, FullScreenShowsOnlyTheCentredImageAndReturnsToTheOldWindow)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	BRect before, bounds, menu;
	{
		BAutolock lock(viewer.window);
		before = viewer.window->Frame();
		bounds = viewer.view->Bounds();
		menu = viewer.bar->Bounds();
	}
	// Left of the vertical scroll bar, whose thumb the first flush leaves
	// behind the view's scroll position.
	BRect all(0, 0, before.Width() - 14, before.Height());
	std::vector<uint32> windowPixels = viewer.app.WindowPixels(viewer.window, all);
	ASSERT_EQ(menu.Height(), 19) << "the geometry below is the one of a 19-high menu bar";

	viewer.Command(MSG_SHOW_CAPTION); // no caption first
	viewer.Command(MSG_FULL_SCREEN);
	{
		BAutolock lock(viewer.window);
		EXPECT_EQ(viewer.window->Frame(), BRect(-1, -21, 1038, 782));
		EXPECT_EQ(viewer.window->Flags() & (B_NOT_MOVABLE | B_NOT_RESIZABLE),
		          uint32(B_NOT_MOVABLE | B_NOT_RESIZABLE));
	}
	// Only the image and its frame are on the screen, in its middle: the
	// placement's half pixel leaves at most one pixel's difference.
	ScreenPicture picture = LookAtScreen(viewer);
	EXPECT_EQ(picture.image.Width(), 99);
	EXPECT_EQ(picture.image.Height(), 79);
	float leftGap = picture.image.left, rightGap = 1023 - picture.image.right;
	float topGap = picture.image.top, bottomGap = 767 - picture.image.bottom;
	EXPECT_LE(std::abs(leftGap - rightGap), 2) << leftGap << " left, " << rightGap << " right";
	EXPECT_LE(std::abs(topGap - bottomGap), 2) << topGap << " above, " << bottomGap << " below";
	EXPECT_EQ(picture.strayPixels, 0) << "no menu bar, scroll bar, status bar or caption";

	// With the preference, the caption shows at the bottom, centred.
	viewer.Command(MSG_SHOW_CAPTION);
	picture = LookAtScreen(viewer);
	EXPECT_GT(picture.strayPixels, 0);
	EXPECT_GT(picture.stray.top, 700);
	EXPECT_LE(std::abs(picture.stray.left - (1023 - picture.stray.right)), 4)
	        << "its shadow falls right";

	viewer.Command(MSG_FULL_SCREEN);
	{
		BAutolock lock(viewer.window);
		EXPECT_EQ(viewer.window->Frame(), before);
		EXPECT_EQ(viewer.view->Bounds(), bounds) << "the view shows what it showed";
		EXPECT_EQ(viewer.window->Flags() & (B_NOT_MOVABLE | B_NOT_RESIZABLE), 0u);
		EXPECT_FALSE(viewer.view->GetShowCaption());
	}
	std::vector<uint32> after = viewer.app.WindowPixels(viewer.window, all);
	int32 differing = 0;
	BRect where(0, 0, -1, -1);
	int32 width = int32(all.Width()) + 1;
	for (size_t i = 0; i < after.size() && i < windowPixels.size(); i++) {
		if (after[i] != windowPixels[i]) {
			differing++;
			BRect p(i % width, i / width, i % width, i / width);
			where = where.IsValid() ? where | p : p;
		}
	}
	EXPECT_EQ(differing, 0) << "border, alignment and all the window's parts are back; differ in "
	                        << where.left << "," << where.top << "-" << where.right << ","
	                        << where.bottom;

	// The display may confirm earlier frames after the last one, as X11
	// does under load: the full screen frame, the screen-sized frame a
	// window manager made of it, and only then the old frame again. Each
	// size passed through lets the scroll bars clamp the position.
	for (BRect frame : {BRect(-1, -21, 1038, 782), BRect(-1, -21, 1022, 746), before}) {
		BMessage confirmation(B_WINDOW_RESIZED);
		confirmation.AddRect("vistel:frame", frame);
		viewer.Send(&confirmation);
	}
	{
		BAutolock lock(viewer.window);
		EXPECT_EQ(viewer.window->Frame(), before);
		EXPECT_EQ(viewer.view->Bounds(), bounds) << "late confirmations keep what it showed";
	}

	// Once the view has been scrolled otherwise, its old size no longer
	// brings the old scroll position back.
	{
		BAutolock lock(viewer.window);
		viewer.window->ResizeTo(before.Width() + 50, before.Height() + 50);
	}
	viewer.app.WaitForIdle();
	{
		BAutolock lock(viewer.window);
		viewer.view->ScrollTo(0, 0);
		viewer.window->ResizeTo(before.Width(), before.Height());
	}
	viewer.app.WaitForIdle();
	BAutolock lock(viewer.window);
	EXPECT_EQ(viewer.view->Bounds().LeftTop(), BPoint(0, 0));
}

TEST(VistelWindowCommandsTest, TheEditBrowseAndImageCommandsReachTheView)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	auto hasSelection = [&] {
		BAutolock lock(viewer.window);
		return viewer.view->HasSelection();
	};
	// Image pixel (25, 20), in the left-top quadrant, as the screen shows it.
	auto leftTop = [&] { return viewer.ViewPixel(17 + 25, 17 + 20); };

	viewer.Command(MSG_SELECT_ALL);
	EXPECT_TRUE(hasSelection());
	EXPECT_TRUE(viewer.Enabled(B_CUT)) << "the view's notice enables the selection's items";
	viewer.Command(B_COPY);
	EXPECT_TRUE(viewer.Enabled(B_PASTE)) << "the clipboard now holds a bitmap";
	viewer.Command(MSG_CLEAR_SELECT);
	EXPECT_FALSE(hasSelection());
	EXPECT_FALSE(viewer.Enabled(B_COPY));
	viewer.Command(B_PASTE);
	EXPECT_TRUE(hasSelection()) << "the pasted bitmap floats as the selection";
	viewer.Command(MSG_CLEAR_SELECT);

	viewer.Command(MSG_MIRROR_VERTICAL);
	EXPECT_EQ(leftTop(), kQuadrants[1]) << "left and right swapped";
	viewer.Command(MSG_MIRROR_HORIZONTAL);
	EXPECT_EQ(leftTop(), kQuadrants[3]) << "top and bottom swapped";
	viewer.Command(MSG_INVERT);
	{
		// The colour bytes of image pixel (25, 20); the screen may show an
		// inverted alpha as transparency.
		BAutolock lock(viewer.window);
		BBitmap* bitmap = viewer.view->GetBitmap();
		const uint8* p =
		        static_cast<const uint8*>(bitmap->Bits()) + 20 * bitmap->BytesPerRow() + 25 * 4;
		EXPECT_EQ(uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0], ~kQuadrants[3] & 0xffffff);
	}
	viewer.Command(MSG_ROTATE_270);
	{
		BAutolock lock(viewer.window);
		EXPECT_EQ(viewer.view->GetBitmap()->Bounds(), BRect(0, 0, 79, 99));
	}

	viewer.Command(MSG_SELECT_ALL);
	viewer.Command(B_CUT);
	EXPECT_FALSE(hasSelection()) << "cut takes the selection away";

	std::string second = viewer.home.WriteQuadrantImage("second.png", 60, 40);
	auto title = [&] {
		BAutolock lock(viewer.window);
		return std::string(viewer.window->Title());
	};
	viewer.Command(MSG_FILE_NEXT);
	EXPECT_EQ(title(), second);
	viewer.Command(MSG_FILE_PREV);
	EXPECT_EQ(title(), viewer.path);
}
