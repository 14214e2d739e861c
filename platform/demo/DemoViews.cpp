// The demo's views.
#include "DemoViews.h"

#include <cstdio>

#include "Window.h"

namespace Demo {

// Draws four independent panels, two of which react to input. A click or key handler only stores
// new state in a field and calls Invalidate; the picture changes when Draw next runs and rebuilds
// everything from those fields. ImageView instead computes its pixels once, in its constructor,
// and Draw just scales them to the current bounds. TextView also needs the keyboard focus, which
// it takes once it is attached to a window.
SwatchView::SwatchView(BRect frame)
    : BView(frame, "swatch", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
}

void SwatchView::Draw(BRect /*update*/)
{
	SetHighColor(fBlue ? make_color(0, 0, 255) : make_color(255, 0, 0));
	FillRect(Bounds());
}

void SwatchView::MouseDown(BPoint /*where*/)
{
	fBlue = !fBlue;
	Invalidate();
}

ShapesView::ShapesView(BRect frame)
    : BView(frame, "shapes", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
	SetViewColor(255, 255, 255);
}

void ShapesView::Draw(BRect /*update*/)
{
	SetHighColor(0, 0, 0);
	StrokeRect(Bounds());
	SetHighColor(0, 160, 0);
	FillRect(BRect(10, 10, 60, 50));
	SetHighColor(200, 120, 0);
	FillTriangle(BPoint(80, 50), BPoint(130, 50), BPoint(105, 10));
	SetHighColor(0, 0, 0);
	SetLowColor(255, 255, 255);
	// Each byte is one row of eight pixels: 0xf0 is 11110000, four pixels in the high colour, then
	// four in the low colour.
	const pattern kDashes = {{0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0, 0xf0}};
	StrokeLine(BPoint(10, 70), BPoint(180, 70), B_SOLID_HIGH);
	StrokeLine(BPoint(10, 80), BPoint(180, 80), B_MIXED_COLORS);
	StrokeLine(BPoint(10, 90), BPoint(180, 90), kDashes);
	// The pen size outlasts this call, so it goes back to 1 below; otherwise the next Draw would
	// stroke the border 3 wide.
	SetPenSize(3);
	StrokeLine(BPoint(150, 10), BPoint(185, 55));
	SetPenSize(1);
}

ImageView::ImageView(BRect frame)
    : BView(frame, "image", B_FOLLOW_ALL, B_WILL_DRAW),
      fBitmap(std::make_unique<BBitmap>(BRect(0, 0, 31, 23), B_RGB32))
{
	// Draw covers the whole view, so erasing the background first would only add flicker.
	SetViewColor(B_TRANSPARENT_COLOR);
	uint8* bits = static_cast<uint8*>(fBitmap->Bits());
	for (int32 y = 0; y < 24; y++) {
		for (int32 x = 0; x < 32; x++) {
			uint8* pixel = bits + y * fBitmap->BytesPerRow() + x * 4;
			// Cells are 4 by 4 pixels: x 5, y 2 gives 1 + 0, odd, so the gradient shows there.
			bool check = ((x / 4) + (y / 4)) % 2 == 0;
			// Bytes run blue, green, red, alpha. The largest products, 31 * 8 = 248 and 23 * 10 =
			// 230, still fit a byte.
			pixel[0] = static_cast<uint8>(check ? 255 : x * 8);
			pixel[1] = static_cast<uint8>(y * 10);
			pixel[2] = static_cast<uint8>(check ? 40 : 255 - x * 8);
			pixel[3] = 255;
		}
	}
}

void ImageView::Draw(BRect /*update*/)
{
	DrawBitmap(fBitmap.get(), fBitmap->Bounds(), Bounds());
}

TextView::TextView(BRect frame)
    : BView(frame, "text", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE)
{
	SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
}

void TextView::AttachedToWindow()
{
	MakeFocus(true);
}

void TextView::Draw(BRect /*update*/)
{
	SetHighUIColor(B_PANEL_TEXT_COLOR);
	SetLowColor(ViewColor());
	DrawString("Hello from Vistel's platform layer", BPoint(8, 16));
	DrawString(("Last key: " + fLastKey).c_str(), BPoint(8, 32));
	DrawString(("Last click: " + fLastClick).c_str(), BPoint(8, 48));
}

void TextView::KeyDown(const char* bytes, int32 numBytes)
{
	// The length is passed explicitly, so the text doesn't depend on a terminating NUL.
	fLastKey.assign(bytes, numBytes);
	Invalidate();
	BView::KeyDown(bytes, numBytes);
}

void TextView::MouseDown(BPoint where)
{
	char text[64];
	std::snprintf(text, sizeof(text), "%.0f, %.0f", where.x, where.y);
	fLastClick = text;
	Invalidate();
}

} // namespace Demo
