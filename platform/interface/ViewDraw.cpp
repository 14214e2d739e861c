// BView's drawing state and drawing calls: each maps view coordinates to
// target pixels and hands the work to the rasteriser or the font engine.
#include "View.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "Bitmap.h"
#include "FontFace.h"
#include "PrintTarget.h"
#include "Region.h"
#include "ViewDrawing.h"
#include "ViewPrivate.h"
#include "ViewState.h"
#include "Window.h"
#include "WindowCore.h"

using Interface::ViewDrawing;

namespace {

// Describes the bitmap's pixels without copying them: the source points into the bitmap, which
// must stay alive while it is used. False means null, invalid, no pixels or a colour space not
// listed here, and the callers then draw nothing.
bool SourceFor(const BBitmap* bitmap, Raster::SourceBitmap* source)
{
	if (bitmap == nullptr || !bitmap->IsValid() || bitmap->Bits() == nullptr)
		return false;
	switch (bitmap->ColorSpace()) {
	case B_RGB32:
		source->format = Raster::PixelFormat::kRGB32;
		break;
	case B_RGBA32:
		source->format = Raster::PixelFormat::kRGBA32;
		break;
	case B_RGB24:
		source->format = Raster::PixelFormat::kRGB24;
		break;
	case B_GRAY8:
		source->format = Raster::PixelFormat::kGray8;
		break;
	case B_CMAP8:
		source->format = Raster::PixelFormat::kCMAP8;
		break;
	default:
		return false;
	}
	BRect bounds = bitmap->Bounds();
	source->bits = static_cast<const uint8*>(bitmap->Bits());
	// Bounds are inclusive: 0 to 31 is 32 pixels.
	source->width = bounds.IntegerWidth() + 1;
	source->height = bounds.IntegerHeight() + 1;
	source->bytesPerRow = bitmap->BytesPerRow();
	return true;
}

Raster::IntRect Grow(Raster::IntRect rect, int32 by)
{
	return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

// A line may run in any direction, so the corners are sorted before the box is widened for the
// pen.
Raster::IntRect PointBounds(Raster::FloatPoint a, Raster::FloatPoint b, int32 grow)
{
	Raster::FloatRect rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
	                       std::max(a.y, b.y)};
	return Grow(Raster::ToPixelRect(rect), grow);
}

// At least one pixel, so a pen size of 0, or a thin pen at a small scale (1 at 0.25), still draws.
int32 PenPixels(float penSize, float scale)
{
	return std::max(1, static_cast<int32>(std::lround(penSize * scale)));
}

} // namespace

// ---- ViewDrawing ----

ViewDrawing::ViewDrawing(BView* view) : fView(view)
{
	// Collects what one drawing call needs: surface, clip, offset and scale. The early returns
	// leave before fCanDraw is set at the end, so callers must ask CanDraw() before using the
	// rest.
	BWindow* window = view->fWindow;
	if (window == nullptr)
		return;
	fCore = window->fCore.get();
	fSurface = fCore->Surface();
	if (fSurface.bits == nullptr)
		return;
	const BRegion& clip = fCore->DrawClip(view);
	fClip.reserve(clip.CountRects());
	for (int32 i = 0; i < clip.CountRects(); i++) {
		clipping_rect rect = clip.RectAtInt(i);
		// Region rectangles include their right and bottom edges while the rasteriser's clip
		// excludes them: 0 to 9 becomes 0 to 10. Changed() goes the other way.
		fClip.push_back({rect.left, rect.top, rect.right + 1, rect.bottom + 1});
	}
	clipping_rect frame = clip.FrameInt();
	fClipBounds = {frame.left, frame.top, frame.right + 1, frame.bottom + 1};
	const Interface::ViewState& state = *view->fState;
	fScale = state.scale;
	// The position of the view's (0, 0) in the window, with scrolling included. The state's origin
	// is added unscaled, so it counts in target pixels whatever the scale.
	BPoint offset = BView::Private(view).ToWindow(BPoint(0, 0));
	fOffsetX = offset.x + state.origin.x;
	fOffsetY = offset.y + state.origin.y;
	fCanDraw = !fClip.empty();
}

Raster::FloatPoint ViewDrawing::MapPoint(BPoint point) const
{
	// With an offset of 100 and a scale of 2, x = 5 lands on 110.
	return {fOffsetX + point.x * fScale, fOffsetY + point.y * fScale};
}

Raster::FloatRect ViewDrawing::MapRect(BRect rect) const
{
	// At scale 1 the rectangle is only shifted, and its edges stay inclusive.
	if (fScale == 1.0f)
		return {rect.left + fOffsetX, rect.top + fOffsetY, rect.right + fOffsetX,
		        rect.bottom + fOffsetY};
	// Written as a negated test so that NaN edges, for which every comparison is false, leave here
	// too.
	if (!(rect.left <= rect.right && rect.top <= rect.bottom))
		return {};
	// The pixels between the scaled pixel edges: a view rectangle thinner
	// than a target pixel still covers the pixel its edges straddle, so
	// neighbours never leave a seam.
	auto span = [this](float low, float high, float offset, float* first, float* last) {
		*first = std::floor((low - 0.5f) * fScale + offset + 1.0f);
		*last = std::floor((high + 0.5f) * fScale + offset);
	};
	// At scale 2 and offset 0, the range 0 to 9 gives first = floor(-1 + 1) = 0 and last =
	// floor(19) = 19, twenty pixels. A neighbour starting at 10 gets first = floor(19 + 1) = 20.
	// Both use the shared edge 9.5, so the two neither overlap nor leave a gap.
	Raster::FloatRect mapped;
	span(rect.left, rect.right, fOffsetX, &mapped.left, &mapped.right);
	span(rect.top, rect.bottom, fOffsetY, &mapped.top, &mapped.bottom);
	return mapped;
}

Raster::DrawState ViewDrawing::State(const ::pattern& fill) const
{
	return State(fill, fView->fState->high);
}

// Takes the high colour as an argument so a caller can draw in another one without changing the
// view's state. The rest is read from the state at the time of the call.
Raster::DrawState ViewDrawing::State(const ::pattern& fill, rgb_color high) const
{
	const Interface::ViewState& state = *fView->fState;
	Raster::DrawState result;
	result.mode = ModeFor(state.mode);
	result.high = ColorFor(high);
	result.low = ColorFor(state.low);
	std::memcpy(result.pattern.rows, fill.data, sizeof(result.pattern.rows));
	// The pattern is anchored to the view's origin, not the window's. It moves along when the view
	// moves or scrolls, and shapes drawn side by side continue the same pattern.
	result.patternOrigin = {Raster::RoundCoordinate(fOffsetX), Raster::RoundCoordinate(fOffsetY)};
	return result;
}

void ViewDrawing::Changed(const Raster::IntRect& bounds)
{
	// Cut to the bounding box of the clip, not to its single rectangles, so the reported area can
	// be larger than what was painted but never leaves that box.
	Raster::IntRect changed = bounds.Intersect(fClipBounds);
	// The dirty rectangle has inclusive edges, so 10 to 20 here is passed on as 10 to 19. A shape
	// wholly outside the clip box reports nothing.
	if (fCore != nullptr && !changed.IsEmpty())
		fCore->AddDirty({changed.left, changed.top, changed.right - 1, changed.bottom - 1});
}

void ViewDrawing::Changed()
{
	Changed(fClipBounds);
}

Raster::Mode ViewDrawing::ModeFor(drawing_mode mode)
{
	switch (mode) {
	case B_OP_OVER:
		return Raster::Mode::kOver;
	case B_OP_ERASE:
		return Raster::Mode::kErase;
	case B_OP_INVERT:
		return Raster::Mode::kInvert;
	case B_OP_ALPHA:
		return Raster::Mode::kAlpha;
	case B_OP_SUBTRACT:
		return Raster::Mode::kSubtract;
	// Any mode without a case of its own draws as a plain copy.
	default:
		return Raster::Mode::kCopy;
	}
}

Raster::Color ViewDrawing::ColorFor(rgb_color color)
{
	return {color.red, color.green, color.blue, color.alpha};
}

// ---- Drawing state ----

void BView::SetViewColor(rgb_color color)
{
	// Kept in the view and not in fState, so PushState and PopState leave it alone. Nothing is
	// redrawn by setting it.
	fViewColor = color;
}

void BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}

void BView::SetViewUIColor(color_which which, float tint)
{
	// The colour is looked up and tinted now and stored as a plain value, so a later change of the
	// interface colour does not reach it.
	SetViewColor(tint_color(ui_color(which), tint));
}

void BView::SetHighColor(rgb_color color)
{
	fState->high = color;
}

void BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetHighColor(make_color(red, green, blue, alpha));
}

rgb_color BView::HighColor() const
{
	return fState->high;
}

void BView::SetLowColor(rgb_color color)
{
	fState->low = color;
}

void BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetLowColor(make_color(red, green, blue, alpha));
}

rgb_color BView::LowColor() const
{
	return fState->low;
}

void BView::SetHighUIColor(color_which which, float tint)
{
	SetHighColor(tint_color(ui_color(which), tint));
}

void BView::SetLowUIColor(color_which which, float tint)
{
	SetLowColor(tint_color(ui_color(which), tint));
}

void BView::SetPenSize(float size)
{
	// A negative size becomes 0, which PenPixels then draws one pixel wide.
	fState->penSize = std::max(0.0f, size);
}

float BView::PenSize() const
{
	return fState->penSize;
}

void BView::SetDrawingMode(drawing_mode mode)
{
	fState->mode = mode;
}

drawing_mode BView::DrawingMode() const
{
	return fState->mode;
}

void BView::SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc)
{
	fState->sourceAlpha = srcAlpha;
	fState->alphaFunction = alphaFunc;
}

void BView::GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const
{
	if (srcAlpha != nullptr)
		*srcAlpha = fState->sourceAlpha;
	if (alphaFunc != nullptr)
		*alphaFunc = fState->alphaFunction;
}

void BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == nullptr)
		return;
	// A full mask copies the font whole. Otherwise family and style go together and size goes
	// alone, and the other bits change nothing: with B_FONT_SIZE only, the view keeps its family.
	if ((mask & B_FONT_ALL) == B_FONT_ALL) {
		fState->font = *font;
		return;
	}
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		fState->font.SetFamilyAndStyle(family, style);
	}
	if ((mask & B_FONT_SIZE) != 0)
		fState->font.SetSize(font->Size());
}

void BView::GetFont(BFont* font) const
{
	if (font != nullptr)
		*font = fState->font;
}

void BView::SetFontSize(float size)
{
	fState->font.SetSize(size);
}

void BView::GetFontHeight(font_height* height) const
{
	fState->font.GetHeight(height);
}

void BView::SetScale(float scale) const
{
	// Zero, negative, infinite and NaN scales are ignored and the old one stays; DrawString
	// divides by the scale. The method can be const because it writes through the fState pointer.
	if (scale > 0 && std::isfinite(scale))
		fState->scale = scale;
}

float BView::Scale() const
{
	return fState->scale;
}

void BView::SetOrigin(BPoint origin)
{
	// Replaces the earlier origin and does not add to it.
	fState->origin = origin;
}

void BView::SetOrigin(float x, float y)
{
	SetOrigin(BPoint(x, y));
}

BPoint BView::Origin() const
{
	return fState->origin;
}

void BView::MovePenTo(BPoint point)
{
	fState->pen = point;
}

void BView::MovePenTo(float x, float y)
{
	MovePenTo(BPoint(x, y));
}

void BView::MovePenBy(float x, float y)
{
	fState->pen += BPoint(x, y);
}

BPoint BView::PenLocation() const
{
	return fState->pen;
}

void BView::PushState()
{
	// Saves a copy and keeps drawing with the current values, so a pushed state starts out equal
	// to the one below it. Pen, colours, font, scale and origin are all part of it.
	fStateStack.push_back(*fState);
}

void BView::PopState()
{
	// A PopState without a matching PushState changes nothing.
	if (fStateStack.empty())
		return;
	*fState = fStateStack.back();
	fStateStack.pop_back();
}

// ---- Shapes ----

void BView::FillRect(BRect rect, ::pattern fill)
{
	// When printing, the call goes to the print target in view coordinates and no pixels are
	// touched. Otherwise the shape is mapped, rasterised within the clip, and its box reported
	// through Changed(), which is how the window learns what to show. The other shapes follow the
	// same pattern.
	if (fPrintTarget != nullptr) {
		fPrintTarget->FillRect(this, rect, fill);
		return;
	}
	ViewDrawing drawing(this);
	if (!drawing.CanDraw())
		return;
	Raster::FloatRect target = drawing.MapRect(rect);
	Raster::FillRect(drawing.Target(), drawing.Clip(), target, drawing.State(fill));
	drawing.Changed(Raster::ToPixelRect(target));
}

void BView::StrokeRect(BRect rect, ::pattern stroke)
{
	if (fPrintTarget != nullptr) {
		fPrintTarget->StrokeRect(this, rect, stroke);
		return;
	}
	ViewDrawing drawing(this);
	if (!drawing.CanDraw())
		return;
	Raster::FloatRect target = drawing.MapRect(rect);
	// The pen scales with the view, and the reported box grows by the whole pen width, which
	// covers the stroke on either side of the edge.
	int32 pen = PenPixels(fState->penSize, drawing.Scale());
	Raster::StrokeRect(drawing.Target(), drawing.Clip(), target, static_cast<float>(pen),
	                   drawing.State(stroke));
	drawing.Changed(Grow(Raster::ToPixelRect(target), pen));
}

void BView::StrokeLine(BPoint toPoint, ::pattern stroke)
{
	StrokeLine(fState->pen, toPoint, stroke);
}

void BView::StrokeLine(BPoint start, BPoint end, ::pattern stroke)
{
	// The pen moves to the end point before anything can return, so a chain of StrokeLine(toPoint)
	// calls keeps its course even when the view cannot draw.
	fState->pen = end;
	if (fPrintTarget != nullptr) {
		fPrintTarget->StrokeLine(this, start, end, stroke);
		return;
	}
	ViewDrawing drawing(this);
	if (!drawing.CanDraw())
		return;
	Raster::FloatPoint from = drawing.MapPoint(start);
	Raster::FloatPoint to = drawing.MapPoint(end);
	int32 pen = PenPixels(fState->penSize, drawing.Scale());
	Raster::StrokeLine(drawing.Target(), drawing.Clip(), from, to, static_cast<float>(pen),
	                   drawing.State(stroke));
	drawing.Changed(PointBounds(from, to, pen + 1));
}

void BView::FillRegion(BRegion* region, ::pattern fill)
{
	if (fPrintTarget != nullptr) {
		// A null region is caught by the loop condition here and by the check below when drawing
		// to the screen.
		for (int32 i = 0; region != nullptr && i < region->CountRects(); i++)
			fPrintTarget->FillRect(this, region->RectAt(i), fill);
		return;
	}
	ViewDrawing drawing(this);
	if (region == nullptr || !drawing.CanDraw())
		return;
	std::vector<Raster::FloatRect> rects;
	for (int32 i = 0; i < region->CountRects(); i++)
		rects.push_back(drawing.MapRect(region->RectAt(i)));
	// All rectangles go in one call, but the changes are reported one by one, so gaps between
	// distant rectangles are not marked dirty.
	Raster::FillRegion(drawing.Target(), drawing.Clip(), rects, drawing.State(fill));
	for (const Raster::FloatRect& rect : rects)
		drawing.Changed(Raster::ToPixelRect(rect));
}

// Row spans of a convex shape in target pixels: for each pixel row whose
// centre lies within [top, bottom], span(y) gives the covered x range.
template <typename SpanFunction>
static void FillRows(ViewDrawing& drawing, float top, float bottom, SpanFunction span,
                     const Raster::DrawState& state)
{
	std::vector<Raster::FloatRect> rows;
	// Rows are whole y values: top 2.3 and bottom 5.7 give rows 3, 4 and 5, while a shape from 2.3
	// to 2.7 lies between two centres and gives none.
	int32 first = static_cast<int32>(std::ceil(top));
	int32 last = static_cast<int32>(std::floor(bottom));
	for (int32 y = first; y <= last; y++) {
		float left;
		float right;
		// Rows where span finds nothing are left out. A row has the same top and bottom because
		// edges are inclusive, which makes it one pixel high.
		if (span(static_cast<float>(y), &left, &right) && right >= left)
			rows.push_back({left, static_cast<float>(y), right, static_cast<float>(y)});
	}
	Raster::FillRegion(drawing.Target(), drawing.Clip(), rows, state);
	for (const Raster::FloatRect& row : rows)
		drawing.Changed(Raster::ToPixelRect(row));
}

void BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern fill)
{
	if (fPrintTarget != nullptr) {
		const BPoint points[3] = {p1, p2, p3};
		fPrintTarget->FillPolygon(this, points, 3, fill);
		return;
	}
	ViewDrawing drawing(this);
	if (!drawing.CanDraw())
		return;
	Raster::FloatPoint points[3] = {drawing.MapPoint(p1), drawing.MapPoint(p2),
	                                drawing.MapPoint(p3)};
	float top = std::min({points[0].y, points[1].y, points[2].y});
	float bottom = std::max({points[0].y, points[1].y, points[2].y});
	auto span = [&](float y, float* left, float* right) {
		*left = 1e30f;
		*right = -1e30f;
		// Each edge that reaches this row widens the span by the x where it crosses; a level edge
		// adds both its ends. For (0, 0), (10, 0), (0, 10) at y = 5, the slanted edge gives 10 + 5
		// * -10 / 10 = 5 and the upright one 0, so the row runs from 0 to 5.
		for (int i = 0; i < 3; i++) {
			Raster::FloatPoint a = points[i];
			Raster::FloatPoint b = points[(i + 1) % 3];
			if ((y < std::min(a.y, b.y)) || (y > std::max(a.y, b.y)))
				continue;
			float x = a.y == b.y ? std::min(a.x, b.x) : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
			float x2 = a.y == b.y ? std::max(a.x, b.x) : x;
			*left = std::min(*left, x);
			*right = std::max(*right, x2);
		}
		// With no edge reached, the start values are still the wrong way round and the row is
		// skipped.
		return *right >= *left;
	};
	FillRows(drawing, top, bottom, span, drawing.State(fill));
}

void BView::StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern stroke)
{
	// StrokeLine moves the pen each time, so it is saved here and put back; a triangle leaves the
	// pen where it was.
	BPoint pen = fState->pen;
	StrokeLine(p1, p2, stroke);
	StrokeLine(p2, p3, stroke);
	StrokeLine(p3, p1, stroke);
	fState->pen = pen;
}

void BView::FillEllipse(BRect rect, ::pattern fill)
{
	if (fPrintTarget != nullptr) {
		fPrintTarget->Ellipse(this, rect, true, fill);
		return;
	}
	ViewDrawing drawing(this);
	if (!drawing.CanDraw() || !rect.IsValid())
		return;
	Raster::IntRect box = Raster::ToPixelRect(drawing.MapRect(rect));
	if (box.IsEmpty())
		return;
	// The ellipse inscribed in the covered pixels' outer edges.
	float centerX = (box.left + box.right - 1) / 2.0f;
	// The box excludes its right and bottom edges, hence the -1: a box from 0 to 10 has its centre
	// at 4.5 and a radius of 5.
	float centerY = (box.top + box.bottom - 1) / 2.0f;
	float radiusX = box.Width() / 2.0f;
	float radiusY = box.Height() / 2.0f;
	auto span = [&](float y, float* left, float* right) {
		float t = (y - centerY) / radiusY;
		// In a 10 by 10 box, row 0 has t = -0.9 and half = 5 * sqrt(0.19), about 2.18, so it
		// covers pixels 3 to 6. The max keeps a rounding error from giving sqrt a negative number.
		float half = radiusX * std::sqrt(std::max(0.0f, 1 - t * t));
		*left = std::ceil(centerX - half);
		*right = std::floor(centerX + half);
		// Near the tips a row can fall between two pixel centres; it then keeps one pixel, so the
		// shape has no missing rows.
		if (*left > *right)
			*left = *right = std::round(centerX);
		return true;
	};
	FillRows(drawing, static_cast<float>(box.top), static_cast<float>(box.bottom - 1), span,
	         drawing.State(fill));
}

void BView::StrokeEllipse(BRect rect, ::pattern stroke)
{
	if (fPrintTarget != nullptr) {
		fPrintTarget->Ellipse(this, rect, false, stroke);
		return;
	}
	// The ring between the ellipse and the one inset by the pen, drawn as
	// the outline's row spans left and right of the inner hole.
	ViewDrawing drawing(this);
	if (!drawing.CanDraw() || !rect.IsValid())
		return;
	Raster::IntRect box = Raster::ToPixelRect(drawing.MapRect(rect));
	if (box.IsEmpty())
		return;
	float pen = static_cast<float>(PenPixels(fState->penSize, drawing.Scale()));
	float centerX = (box.left + box.right - 1) / 2.0f;
	float centerY = (box.top + box.bottom - 1) / 2.0f;
	float outerX = box.Width() / 2.0f, outerY = box.Height() / 2.0f;
	// Either radius drops to 0 or below when the pen is as thick as the ellipse's half size; there
	// is no hole then and each row is filled.
	float innerX = outerX - pen, innerY = outerY - pen;
	std::vector<Raster::FloatRect> rows;
	for (int32 y = box.top; y < box.bottom; y++) {
		float t = (y - centerY) / outerY;
		float outer = std::floor(outerX * std::sqrt(std::max(0.0f, 1 - t * t)) + 0.5f);
		// -1 marks a row without a hole, as above and below the inner ellipse.
		float inner = -1;
		if (innerX > 0 && innerY > 0 && std::fabs(y - centerY) < innerY) {
			float u = (y - centerY) / innerY;
			inner = std::floor(innerX * std::sqrt(std::max(0.0f, 1 - u * u)) + 0.5f) - 1;
		}
		// For a 10 by 10 box and a one-pixel pen, row 4 has outer = 5 and inner = 3. The edges are
		// 0 and 9, the hole covers 1 to 8, and the two spans are the single pixels 0 and 9. Row 0
		// has no hole and runs from 3 to 6.
		float leftEdge = std::round(centerX - outer + 0.5f);
		float rightEdge = std::round(centerX + outer - 0.5f);
		// A hole that would start at or before the left edge would leave an empty left span, so
		// the row is drawn whole.
		if (inner < 0 || centerX - inner - 0.5f <= leftEdge)
			rows.push_back({leftEdge, float(y), rightEdge, float(y)});
		else {
			rows.push_back({leftEdge, float(y), std::round(centerX - inner - 0.5f) - 1, float(y)});
			rows.push_back({std::round(centerX + inner + 0.5f) + 1, float(y), rightEdge, float(y)});
		}
	}
	Raster::FillRegion(drawing.Target(), drawing.Clip(), rows, drawing.State(stroke));
	drawing.Changed(box);
}

void BView::BeginLineArray(int32 count)
{
	// Starting again drops the lines of an array that was not ended.
	fLineArray = std::make_unique<LineArray>();
	// The count only sets aside room: a negative one counts as 0, a huge one reserves no more than
	// 4096, and more lines than announced can still be added.
	fLineArray->lines.reserve(static_cast<size_t>(std::clamp(count, 0, 4096)));
}

void BView::AddLine(BPoint start, BPoint end, rgb_color color)
{
	// Lines added outside BeginLineArray and EndLineArray are dropped.
	if (fLineArray != nullptr)
		fLineArray->lines.push_back({start, end, color});
}

void BView::EndLineArray()
{
	if (fLineArray == nullptr)
		return;
	// Taking the array out of the member closes it before drawing, and its memory goes when this
	// method returns.
	std::unique_ptr<LineArray> array = std::move(fLineArray);
	rgb_color high = fState->high;
	BPoint pen = fState->pen;
	for (const LineArray::Line& line : array->lines) {
		// Each line borrows the high colour for its own, and StrokeLine moves the pen; both are
		// put back after the loop.
		fState->high = line.color;
		StrokeLine(line.start, line.end);
	}
	fState->high = high;
	fState->pen = pen;
}

// ---- Bitmaps ----

void BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fState->pen);
}

void BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	// A scaled or printed bitmap takes the rectangle form, with a view rectangle of the bitmap's
	// own size at where, which MapRect or the print target then scales. Only the unscaled screen
	// case can place the pixels one to one at a single point.
	if (fState->scale != 1.0f || fPrintTarget != nullptr) {
		BRect bounds = bitmap->Bounds();
		DrawBitmap(bitmap, bounds, bounds.OffsetToCopy(where));
		return;
	}
	ViewDrawing drawing(this);
	Raster::SourceBitmap source;
	if (!drawing.CanDraw() || !SourceFor(bitmap, &source))
		return;
	Raster::FloatPoint target = drawing.MapPoint(where);
	Raster::DrawBitmap(drawing.Target(), drawing.Clip(), source, target,
	                   drawing.State(B_SOLID_HIGH));
	// The box starts at the rounded target and spans the bitmap's size, with right and bottom
	// excluded.
	int32 x = Raster::RoundCoordinate(target.x);
	int32 y = Raster::RoundCoordinate(target.y);
	drawing.Changed({x, y, x + source.width, y + source.height});
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect viewRect)
{
	if (bitmap != nullptr)
		DrawBitmap(bitmap, bitmap->Bounds(), viewRect);
}

void BView::DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	if (fPrintTarget != nullptr) {
		if (bitmap != nullptr)
			fPrintTarget->DrawBitmap(this, bitmap, bitmapRect, viewRect);
		return;
	}
	ViewDrawing drawing(this);
	Raster::SourceBitmap source;
	if (!drawing.CanDraw() || !SourceFor(bitmap, &source))
		return;
	BRect bounds = bitmap->Bounds();
	// Source pixels count from 0 but the bitmap's bounds may not: with bounds starting at 10, the
	// range 10 to 17 becomes 0 to 7.
	bitmapRect.OffsetBy(-bounds.left, -bounds.top);
	Raster::FloatRect sourceRect{bitmapRect.left, bitmapRect.top, bitmapRect.right,
	                             bitmapRect.bottom};
	Raster::FloatRect target = drawing.MapRect(viewRect);
	Raster::DrawBitmap(drawing.Target(), drawing.Clip(), source, sourceRect, target,
	                   drawing.State(B_SOLID_HIGH));
	drawing.Changed(Raster::ToPixelRect(target));
}

// The Async forms do their work before they return, as they simply call DrawBitmap.
void BView::DrawBitmapAsync(const BBitmap* bitmap)
{
	DrawBitmap(bitmap);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BPoint where)
{
	DrawBitmap(bitmap, where);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect viewRect)
{
	DrawBitmap(bitmap, viewRect);
}

void BView::DrawBitmapAsync(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	DrawBitmap(bitmap, bitmapRect, viewRect);
}

// ---- Text ----

void BView::DrawString(const char* string, escapement_delta* delta)
{
	DrawString(string, fState->pen, delta);
}

void BView::DrawString(const char* string, BPoint where, escapement_delta* delta)
{
	if (string != nullptr)
		DrawString(string, static_cast<int32>(std::strlen(string)), where, delta);
}

void BView::DrawString(const char* string, int32 length, escapement_delta* delta)
{
	DrawString(string, length, fState->pen, delta);
}

void BView::DrawString(const char* string, int32 length, BPoint where, escapement_delta* /*delta*/)
{
	if (string == nullptr || length <= 0)
		return;
	// The text ends at the first zero byte or at length, whichever comes first, so a length beyond
	// the string's end does not read past it.
	std::string_view text(string, strnlen(string, static_cast<size_t>(length)));
	if (fPrintTarget != nullptr) {
		fState->pen =
		        where +
		        BPoint(fPrintTarget->DrawString(this, text.data(), int32(text.size()), where), 0);
		return;
	}
	const BFont& font = fState->font;
	ViewDrawing drawing(this);
	Font::Face* face = font.FontFace();
	if (!drawing.CanDraw() || face == nullptr) {
		// Even when nothing can be drawn the pen moves by the measured width, so code that places
		// text by the pen gets the same layout.
		fState->pen = where + BPoint(font.StringWidth(text.data(), int32(text.size())), 0);
		return;
	}
	float size = font.Size() * drawing.Scale();
	Raster::FloatPoint baseline = drawing.MapPoint(where);
	float advance = face->DrawString(drawing.Target(), drawing.Clip(), text, size, baseline,
	                                 drawing.State(B_SOLID_HIGH));
	// The face worked in target pixels, so the advance is brought back to view units: 80 pixels at
	// scale 2 move the pen by 40.
	fState->pen = where + BPoint(advance / drawing.Scale(), 0);
	int32 x = Raster::RoundCoordinate(baseline.x);
	int32 y = Raster::RoundCoordinate(baseline.y);
	// A generous box around the baseline instead of exact glyph edges. At size 12 the extent is
	// 14: 28 pixels above the baseline, 14 below, and 14 beyond each end for glyphs that overhang.
	int32 extent = static_cast<int32>(std::ceil(size)) + 2;
	drawing.Changed(
	        {x - extent, y - 2 * extent, x + static_cast<int32>(advance) + extent, y + extent});
}

float BView::StringWidth(const char* string) const
{
	return fState->font.StringWidth(string);
}

float BView::StringWidth(const char* string, int32 length) const
{
	return fState->font.StringWidth(string, length);
}

void BView::CopyBits(BRect source, BRect dest)
{
	// A page has no pixels to copy.
	if (fPrintTarget != nullptr)
		return;
	ViewDrawing drawing(this);
	if (!drawing.CanDraw())
		return;
	Raster::IntRect from = Raster::ToPixelRect(drawing.MapRect(source));
	Raster::IntRect to = Raster::ToPixelRect(drawing.MapRect(dest));
	// Only the corner of dest is used; the size comes from source, so nothing is stretched. The
	// reported area therefore also has the size of source, placed at the corner of dest.
	Raster::CopyPixels(drawing.Target(), drawing.Clip(), from, {to.left, to.top});
	drawing.Changed({to.left, to.top, to.left + from.Width(), to.top + from.Height()});
}
