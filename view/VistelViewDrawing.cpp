// Painting the image view in layers: surroundings, frame, image (fast or
// smoothly scaled), caption, floating selection and selection frame; and the
// switches for smooth scaling, border and caption.
#include "VistelView.h"

#include <Bitmap.h>
#include <Font.h>
#include <Messenger.h>
#include <Window.h>

#include "Scaler.h"
#include "VistelConstants.h"

namespace {

// Paints the whole view from back to front each time Draw runs. AlignBitmap and Setup come first,
// since the later layers depend on where the image is placed. DrawImage uses the scaler's result
// once it has finished and the plain bitmap until then; the scaler holds a messenger to this view
// and MSG_INVALIDATE for asking for a redraw. Helpers that change the drawing mode or colours do
// so between PushState and PopState, so the next layer starts from the view's own state.
constexpr rgb_color kCaptionBoxColor = {192, 192, 192, 160};
constexpr rgb_color kCaptionShadowColor = {0, 0, 0, 128};
constexpr rgb_color kCaptionTextColor = {255, 255, 255, 255};
// Transparent pixels show a checkerboard of two light greys in squares of
// four pixels, fixed to the view's coordinates.
constexpr rgb_color kCheckerLight = {255, 255, 255, 255};
constexpr rgb_color kCheckerDark = {204, 204, 204, 255};
constexpr pattern kCheckerPattern = {{0xf0, 0xf0, 0xf0, 0xf0, 0x0f, 0x0f, 0x0f, 0x0f}};

// Only B_RGBA32 counts as having alpha; bitmaps in other colour spaces are drawn as opaque.
bool HasAlpha(const BBitmap* bitmap)
{
	return bitmap->ColorSpace() == B_RGBA32;
}

} // namespace

void VistelView::Draw(BRect)
{
	if (fBitmap == nullptr)
		return;
	// Paper gets the bare bitmap at the view's origin, without frame, checkerboard, caption or
	// selection.
	if (IsPrinting()) {
		DrawBitmap(fBitmap);
		return;
	}

	BRect placed = AlignBitmap();
	Setup(placed);
	BRect frame = placed;
	// The frame runs one pixel outside the image and hides none of it: an image at (10, 10, 109,
	// 59) gets a frame at (9, 9, 110, 60).
	frame.InsetBy(-1, -1);
	DrawBorder(frame);
	StrokeRect(frame, B_SOLID_HIGH);
	DrawImage(placed);
	if (fShowCaption)
		DrawCaption();
	if (fHasSelection) {
		if (fSelBitmap != nullptr) {
			BRect source(0, 0, -1, -1);
			BRect destination(0, 0, -1, -1);
			// Fills both rectangles: the part of the floating bitmap to show and its place in
			// image coordinates, which still has to be converted for the view.
			GetSelMergeRects(source, destination);
			const BRect shown = ImageToView(destination);
			// Shown as the merge will leave it: transparent only where the
			// image keeps alpha too.
			if (HasAlpha(fSelBitmap) && HasAlpha(fBitmap)) {
				DrawCheckerboard(shown);
				PushState();
				SetDrawingMode(B_OP_ALPHA);
				DrawBitmap(fSelBitmap, source, shown);
				PopState();
			} else
				DrawBitmap(fSelBitmap, source, shown);
		}
		// Comes last so that the floating pixels cannot cover it.
		DrawSelectionBox(fSelectionRect);
	}
}

void VistelView::DrawImage(BRect placed)
{
	// Only the screen is composited: the bitmap keeps its alpha for the
	// clipboard, saving and printing.
	const bool alpha = HasAlpha(fBitmap);
	if (alpha) {
		// The checkerboard must be down before the switch to B_OP_ALPHA, because the bitmap is
		// blended with whatever is already on the screen.
		DrawCheckerboard(placed);
		PushState();
		SetDrawingMode(B_OP_ALPHA);
	}
	BBitmap* smooth = nullptr;
	if (fScaleBilinear) {
		Scaler* scaler = GetScaler(placed);
		// A running scaler has no finished bitmap to show, so smooth stays null and the fast path
		// below draws the image meanwhile.
		if (scaler != nullptr && !scaler->IsRunning())
			smooth = scaler->GetBitmap();
	}
	if (smooth != nullptr)
		DrawBitmap(smooth, placed.LeftTop());
	else
		DrawBitmap(fBitmap, fBitmap->Bounds(), placed);
	if (alpha)
		PopState();
}

void VistelView::DrawCheckerboard(BRect rect)
{
	PushState();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(kCheckerDark);
	SetLowColor(kCheckerLight);
	FillRect(rect, kCheckerPattern);
	PopState();
}

// Keeps the scaler while the placement matches; starting a new one on every redraw would throw
// away finished work. The view owns the result, which is valid until the next DeleteScaler.
Scaler* VistelView::GetScaler(BRect placed)
{
	if (fScaler != nullptr && fScaler->Matches(placed))
		return fScaler;
	DeleteScaler();
	fScaler = new Scaler(fBitmap, placed, BMessenger(this, Window()), MSG_INVALIDATE);
	fScaler->Start();
	return fScaler;
}

void VistelView::DeleteScaler()
{
	if (fScaler == nullptr)
		return;
	fScaler->Stop();
	delete fScaler;
	fScaler = nullptr;
}

// Fills four bands that leave the frame's area alone, so the image does not flicker. In a view of
// 200 by 150 with a frame at (9, 9, 110, 60), they cover rows 0 to 8, columns 0 to 8, columns 111
// to 199 and rows 61 to 149.
void VistelView::DrawBorder(BRect frame)
{
	BRect bounds = Bounds();
	// Empty bands (right below left) cover nothing.
	FillRect(BRect(0, 0, bounds.right, frame.top - 1), B_SOLID_LOW);
	FillRect(BRect(0, frame.top, frame.left - 1, frame.bottom), B_SOLID_LOW);
	FillRect(BRect(frame.right + 1, frame.top, bounds.right, frame.bottom), B_SOLID_LOW);
	FillRect(BRect(0, frame.bottom + 1, bounds.right, bounds.bottom), B_SOLID_LOW);
}

BRect VistelView::CaptionBox()
{
	BRect bounds = Bounds();
	BFont font(be_plain_font);
	const float width = font.StringWidth(fCaption.String()) + 1;
	font_height height;
	font.GetHeight(&height);
	const float x = (bounds.left + bounds.right - width) * 0.5f;
	const float baseline = bounds.bottom - height.descent - 5;
	// The box leaves 3 pixels left of the text and 2 above and below it. With ascent 10, descent 3
	// and a view bottom of 299, the baseline is 291 and the box spans 279 to 296.
	BRect box(0, 0, width + 3, height.ascent + height.descent + 4);
	box.OffsetTo(x, baseline);
	box.OffsetBy(-3, -height.ascent - 2);
	return box;
}

void VistelView::DrawCaption()
{
	BRect bounds = Bounds();
	BFont font(be_plain_font);
	const char* text = fCaption.String() != nullptr ? fCaption.String() : "";
	const float width = font.StringWidth(text) + 1;
	font_height height;
	font.GetHeight(&height);
	// The same sums as in CaptionBox; change both together or the text leaves its box.
	const float x = (bounds.left + bounds.right - width) * 0.5f;
	const float baseline = bounds.bottom - height.descent - 5;

	PushState();
	SetDrawingMode(B_OP_ALPHA);
	SetHighColor(kCaptionBoxColor);
	FillRect(CaptionBox(), B_SOLID_HIGH);
	SetDrawingMode(B_OP_OVER);
	SetFont(&font, B_FONT_ALL);
	SetLowColor(B_TRANSPARENT_COLOR);
	SetHighColor(kCaptionShadowColor);
	SetPenSize(1.0f);
	// The shadow goes first, one pixel right and down, so the white text lies on top and stays
	// readable.
	DrawString(text, BPoint(x + 1, baseline + 1));
	SetHighColor(kCaptionTextColor);
	DrawString(text, BPoint(x, baseline));
	PopState();
}

// Draw ignores its rectangle, so every layer is repainted; the caption goes only if fShowCaption
// is already false.
void VistelView::EraseCaption()
{
	Draw(CaptionBox());
}

// Switching off does not delete the scaler here; DrawImage merely stops asking for it, and it can
// be used again if the placement still matches.
void VistelView::SetScaleBilinear(bool enable)
{
	if (enable == fScaleBilinear)
		return;
	SettingsSetBool("ScaleBilinear", enable);
	fScaleBilinear = enable;
	Invalidate();
}

void VistelView::SetBorder(bool enable)
{
	if (enable == fHasBorder)
		return;
	fHasBorder = enable;
	// The scroll bars are fitted anew before the redraw is requested. Unlike smooth scaling, this
	// choice is not written to the settings here.
	FixupScrollBars();
	Invalidate();
}

void VistelView::SetShowCaption(bool show)
{
	if (show == fShowCaption)
		return;
	fShowCaption = show;
	Invalidate();
}
