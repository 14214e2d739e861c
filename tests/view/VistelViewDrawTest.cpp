// What the view puts on the (headless) screen: surroundings, the one-pixel
// black frame and the image at zoom 1, zoomed, shrunk and zoomed to the
// window; the smooth result replacing the fast one; the caption's box.
#include "ViewTestSupport.h"

#include <cmath>
#include <thread>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <TranslatorRoster.h>

#include "Scaler.h"

using namespace ViewTest;
using TestSupport::Xrgb;

namespace {

constexpr rgb_color kRed = {220, 20, 20, 255};
constexpr rgb_color kBlue = {20, 20, 220, 255};
constexpr uint32 kBlack = 0x000000;

// Left half red, right half blue: a sharp edge that smooth scaling blurs.
rgb_color Halves(int32 x, int32 width)
{
	return x < width / 2 ? kRed : kBlue;
}

std::string HalvesBmp(int32 width, int32 height)
{
	std::string path = ScratchFolder() + "/halves-" + std::to_string(width) + "x" +
	                   std::to_string(height) + ".bmp";
	WriteBmp(path, width, height, [width](int32 x, int32) { return Halves(x, width); });
	return path;
}

class DrawTest : public ViewFixture
{
protected:
	uint32 Panel() { return Xrgb(ui_color(B_PANEL_BACKGROUND_COLOR)); }

	// The frame lies one pixel outside placed, the panel colour beyond it.
	void ExpectFrameAround(BRect placed)
	{
		const int32 left = int32(placed.left) - 1, top = int32(placed.top) - 1;
		const int32 right = int32(placed.right) + 1, bottom = int32(placed.bottom) + 1;
		const int32 midX = (left + right) / 2, midY = (top + bottom) / 2;
		EXPECT_EQ(Pixel(left, midY), kBlack);
		EXPECT_EQ(Pixel(right, midY), kBlack);
		EXPECT_EQ(Pixel(midX, top), kBlack);
		EXPECT_EQ(Pixel(midX, bottom), kBlack);
		EXPECT_EQ(Pixel(left, top), kBlack);
		EXPECT_EQ(Pixel(right, bottom), kBlack);
		if (left > 0) {
			EXPECT_EQ(Pixel(left - 1, midY), Panel());
		}
		if (top > 0) {
			EXPECT_EQ(Pixel(midX, top - 1), Panel());
		}
		if (right < 399) {
			EXPECT_EQ(Pixel(right + 1, midY), Panel());
		}
		if (bottom < 299) {
			EXPECT_EQ(Pixel(midX, bottom + 1), Panel());
		}
	}

	// Pixels inside placed: red on the left half, blue on the right, with
	// the edge within a pixel of the middle.
	void ExpectHalvesIn(BRect placed)
	{
		const int32 y = int32(placed.top + placed.bottom) / 2;
		EXPECT_EQ(Pixel(int32(placed.left), int32(placed.top)), Xrgb(kRed));
		EXPECT_EQ(Pixel(int32(placed.left), y), Xrgb(kRed));
		EXPECT_EQ(Pixel(int32(placed.right), int32(placed.bottom)), Xrgb(kBlue));
		const float middle = (placed.left + placed.right) / 2;
		EXPECT_EQ(Pixel(int32(middle) - 2, y), Xrgb(kRed));
		EXPECT_EQ(Pixel(int32(middle) + 2, y), Xrgb(kBlue));
	}

	Scaler* CurrentScaler()
	{
		Lock();
		Scaler* scaler = fView->GetScaler(fView->AlignBitmap());
		Unlock();
		return scaler;
	}
};

struct DrawCase
{
	const char* name;
	int32 width, height;
	float zoom;
	bool shrink, zoomToBounds;
	BRect placed;
};

} // namespace

TEST_F(DrawTest, TheImageSitsInItsFrameOnThePanelColour)
{
	const DrawCase cases[] = {
	        {"zoom 1", 100, 50, 1, false, false, BRect(17, 17, 116, 66)},
	        {"zoom 2", 100, 50, 2, false, false, BRect(17, 17, 216, 116)},
	        {"shrunk", 800, 400, 1, true, false, BRect(1, 51, 398, 249)},
	        {"zoomed to the window", 100, 50, 1, false, true, BRect(1, 51, 398, 249)},
	};
	for (const DrawCase& test : cases) {
		SCOPED_TRACE(test.name);
		Load(HalvesBmp(test.width, test.height));
		Lock();
		fView->SetShrinkToBounds(test.shrink);
		fView->SetZoomToBounds(test.zoomToBounds);
		fView->SetZoom(test.zoom);
		Unlock();
		Settle();
		ExpectFrameAround(test.placed);
		ExpectHalvesIn(test.placed);
		EXPECT_EQ(Pixel(5, 5), Panel());
		EXPECT_EQ(Pixel(399, 299), Panel());
	}
}

TEST_F(DrawTest, AtZoomOneEveryImagePixelIsShownAsItIs)
{
	const std::string path = ScratchFolder() + "/gradient.bmp";
	auto color = [](int32 x, int32 y) {
		return rgb_color{uint8(x * 2), uint8(y * 4), uint8(255 - x), 255};
	};
	WriteBmp(path, 100, 50, color);
	Load(path);
	Settle();
	std::vector<uint32> shown = fApp.WindowPixels(fWindow, BRect(17, 17, 116, 66));
	ASSERT_EQ(shown.size(), 5000u);
	for (int32 y = 0; y < 50; y++) {
		for (int32 x = 0; x < 100; x++)
			ASSERT_EQ(shown[size_t(y * 100 + x)], Xrgb(color(x, y))) << x << ", " << y;
	}
}

TEST_F(DrawTest, TheSmoothResultReplacesTheFastOneWhenTheScalerFinishes)
{
	Load(HalvesBmp(100, 50));
	Lock();
	fView->SetZoom(2);
	Unlock();
	Settle();
	// Fast scaling keeps the edge sharp: the pixel left of it is pure red.
	const BRect placed(17, 17, 216, 116);
	const int32 y = 60;
	EXPECT_EQ(Pixel(116, y), Xrgb(kRed));

	const int32 before = fWindow->Invalidations();
	Lock();
	fView->SetScaleBilinear(true);
	Unlock();
	// Waits for the scaler's MSG_INVALIDATE to have been handled.
	for (int i = 0; i < 10000000 && fWindow->Invalidations() == before; i++)
		std::this_thread::yield();
	ASSERT_GT(fWindow->Invalidations(), before) << "the scaler never reported";
	Settle();

	Scaler* scaler = CurrentScaler();
	ASSERT_NE(scaler, nullptr);
	ASSERT_FALSE(scaler->IsRunning());
	BBitmap* smooth = scaler->GetBitmap();
	ASSERT_NE(smooth, nullptr);
	EXPECT_EQ(smooth->Bounds(), BRect(0, 0, 199, 99));
	// The screen shows the scaler's bitmap unscaled at the placed corner.
	std::vector<uint32> shown = fApp.WindowPixels(fWindow, placed);
	const auto* bits = static_cast<const uint8*>(smooth->Bits());
	int32 differing = 0;
	for (int32 row = 0; row < 100; row++) {
		for (int32 x = 0; x < 200; x++) {
			const uint8* p = bits + row * smooth->BytesPerRow() + x * 4;
			uint32 expected = (uint32(p[2]) << 16) | (uint32(p[1]) << 8) | p[0];
			differing += shown[size_t(row * 200 + x)] != expected;
		}
	}
	EXPECT_EQ(differing, 0);
	// The blurred edge: some pixel near the middle is neither colour.
	bool blended = false;
	for (int32 x = 110; x < 124; x++)
		blended |= Pixel(x, y) != Xrgb(kRed) && Pixel(x, y) != Xrgb(kBlue);
	EXPECT_TRUE(blended);
	ExpectFrameAround(placed);

	// Off and on again at the same size: the finished scaler is reused.
	Lock();
	fView->SetScaleBilinear(false);
	fView->SetScaleBilinear(true);
	Unlock();
	Settle();
	EXPECT_EQ(CurrentScaler(), scaler);
	EXPECT_FALSE(scaler->IsRunning());
	EXPECT_TRUE(fSettings->GetBool("ScaleBilinear", false));

	// A zoom change drops it.
	Lock();
	fView->SetZoom(3);
	Unlock();
	Settle();
	Scaler* other = CurrentScaler();
	EXPECT_NE(other, nullptr);
	EXPECT_TRUE(other->Matches(BRect(17, 17, 316, 166)));
}

TEST_F(DrawTest, TheCaptionBoxSitsCentredAtTheBottom)
{
	Load(HalvesBmp(100, 50));
	Lock();
	fView->SetShowCaption(true);
	const std::string caption = fView->Caption();
	Unlock();
	Settle();

	BFont font(be_plain_font);
	font_height height;
	font.GetHeight(&height);
	const float width = font.StringWidth(caption.c_str()) + 1;
	const float x0 = (0 + 399 - width) * 0.5f;
	const float baseline = 299 - height.descent - 5;
	const BRect box(x0 - 3, baseline - height.ascent - 2, x0 + width,
	                baseline + height.descent + 2);
	EXPECT_FLOAT_EQ(box.bottom, 296);
	auto round = [](float v) { return int32(std::floor(v + 0.5f)); };
	// The box's bottom-left corner is tinted, the pixels around it are not.
	const int32 left = round(box.left);
	const int32 bottom = round(box.bottom);
	EXPECT_NE(Pixel(left, bottom), Panel());
	EXPECT_NE(Pixel(left, round(box.top)), Panel());
	EXPECT_EQ(Pixel(left - 1, bottom), Panel());
	EXPECT_EQ(Pixel(left, bottom + 1), Panel());
	EXPECT_EQ(Pixel(round(box.right) + 1, bottom), Panel());
	EXPECT_EQ(Pixel(left, round(box.top) - 1), Panel());
	// Grey at alpha 160 over the panel colour.
	const uint32 panel = Panel();
	const uint32 tinted = Pixel(left, bottom);
	for (int shift : {16, 8, 0}) {
		const int32 under = (panel >> shift) & 0xff;
		const int32 expected = (192 * 160 + under * 95) / 255;
		EXPECT_NEAR(int32((tinted >> shift) & 0xff), expected, 2);
	}

	// Scrolling keeps the caption at the bottom of the visible area.
	Load(HalvesBmp(1000, 1000));
	Lock();
	fView->ScrollRestricted(0, 200);
	Unlock();
	Settle();
	EXPECT_NE(Pixel(left, bottom), Panel());
	EXPECT_NE(Pixel(left, bottom), Xrgb(kRed));
}

TEST_F(DrawTest, ARunningScalerIsStoppedBeforeItsImageGoes)
{
	// A large smooth result keeps the workers busy while the image changes
	// under them; the address sanitizer sees any read of the freed image.
	Load(HalvesBmp(1000, 1000));
	Lock();
	fView->SetScaleBilinear(true);
	fView->SetZoom(4);
	fView->Draw(fView->Bounds());
	Scaler* scaler = fView->GetScaler(fView->AlignBitmap());
	EXPECT_NE(scaler, nullptr);
	fView->SetZoom(3);
	fView->Draw(fView->Bounds());
	Unlock();
	Load(HalvesBmp(100, 50));
	Lock();
	fView->Draw(fView->Bounds());
	fView->DeleteBitmap();
	EXPECT_EQ(fView->GetBitmap(), nullptr);
	Unlock();
	Settle();
}

TEST_F(DrawTest, AZoomChangeDropsTheScalerBeforeTheNextDraw)
{
	Load(HalvesBmp(100, 50));
	Lock();
	fView->SetScaleBilinear(true);
	Unlock();
	for (int i = 0; i < 10000000 && fWindow->Invalidations() == 0; i++)
		std::this_thread::yield();
	Settle();
	const BRect placed(17, 17, 116, 66);
	Lock();
	Scaler* finished = fView->GetScaler(placed);
	ASSERT_FALSE(finished->IsRunning());
	fView->SetZoom(2);
	// No draw has run since: a scaler asked for the old size now is a new
	// one, started afresh.
	Scaler* again = fView->GetScaler(placed);
	EXPECT_TRUE(again != finished || again->IsRunning());
	Unlock();
	Settle();
}

TEST_F(DrawTest, ScrollingLeavesNoCopyOfTheCaptionBehind)
{
	Load(HalvesBmp(1000, 1000));
	Lock();
	fView->SetShowCaption(true);
	Unlock();
	Settle();
	BFont font(be_plain_font);
	font_height height;
	font.GetHeight(&height);
	// The caption's box reaches from about 20 pixels above the bottom to
	// row 296 and across x = 200, over the red half.
	const int32 row = 296;
	ASSERT_NE(Pixel(200, row), Xrgb(kRed)) << "no caption";
	// The wheel scrolls without redrawing the whole view.
	fApp.MoveMouse(fWindow, BPoint(200, 150));
	fApp.Backend().Wheel(0, 1);
	Settle();
	Lock();
	ASSERT_EQ(fView->Bounds().top, 40);
	Unlock();
	// Where the old caption would have moved to, the image shows.
	for (int32 y = row - 40 - int32(height.ascent + height.descent); y <= row - 40; y++)
		EXPECT_EQ(Pixel(200, y), Xrgb(kRed)) << "row " << y;
	EXPECT_NE(Pixel(200, row), Xrgb(kRed)) << "the caption is drawn again";
}

TEST_F(DrawTest, TransparentPixelsShowACheckerboardButKeepTheirAlpha)
{
	// Left half fully transparent, right half opaque black, saved as PNG.
	BBitmap* made = new BBitmap(BRect(0, 0, 39, 19), B_RGBA32);
	for (int32 y = 0; y < 20; y++) {
		uint8* row = static_cast<uint8*>(made->Bits()) + y * made->BytesPerRow();
		for (int32 x = 0; x < 40; x++) {
			const bool opaque = x >= 20;
			row[x * 4] = row[x * 4 + 1] = row[x * 4 + 2] = 0;
			row[x * 4 + 3] = opaque ? 255 : 0;
		}
	}
	const std::string path = ScratchFolder() + "/transparent.png";
	{
		BBitmapStream stream(made);
		BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &file, 'PNG '),
		          B_OK);
	}
	Load(path);
	Lock();
	ASSERT_EQ(fView->GetBitmap()->ColorSpace(), B_RGBA32);
	Unlock();
	// Squares of four pixels in the view's coordinates, the darker grey
	// where (x / 4 + y / 4) is even.
	auto expectShown = [this](const char* what) {
		SCOPED_TRACE(what);
		std::vector<uint32> shown = fApp.WindowPixels(fWindow, BRect(17, 17, 56, 36));
		ASSERT_EQ(shown.size(), 800u);
		for (int32 y = 0; y < 20; y++) {
			for (int32 x = 0; x < 40; x++) {
				const int32 vx = x + 17, vy = y + 17;
				uint32 expected = ((vx / 4 + vy / 4) % 2 == 0) ? 0xcccccc : 0xffffff;
				if (x >= 20)
					expected = 0;
				ASSERT_EQ(shown[size_t(y * 40 + x)], expected) << x << ", " << y;
			}
		}
	};
	Settle();
	expectShown("fast");
	Lock();
	fView->SetScaleBilinear(true);
	Unlock();
	for (int i = 0; i < 10000000 && fWindow->Invalidations() == 0; i++)
		std::this_thread::yield();
	Settle();
	expectShown("smooth");
	Lock();
	const uint8* bits = static_cast<const uint8*>(fView->GetBitmap()->Bits());
	EXPECT_EQ(bits[3], 0) << "the image keeps its alpha";
	Unlock();
}
