// Recording a view's drawing calls into a cairo PDF: each call maps the
// view's coordinates onto the page with its placement, scale and origin;
// bitmaps go in as images of their own pixel size.
#include "PdfDocument.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "Bitmap.h"
#include "Font.h"
#include "PrintLibraries.h"
#include "View.h"

namespace Printing {

namespace {

// Cairo may hand over more than one write call takes, so the loop goes on from where a short write
// stopped. An interrupted write is tried again; any other failure, or a write of no bytes, becomes
// an error status that Failed reports later.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length)
{
	int fd = *static_cast<int*>(closure);
	while (length > 0) {
		ssize_t written = write(fd, data, length);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0)
			return CAIRO_STATUS_WRITE_ERROR;
		data += written;
		length -= static_cast<unsigned int>(written);
	}
	return CAIRO_STATUS_SUCCESS;
}

// A view rectangle's covered pixels, as the rasteriser counts them, in
// continuous coordinates: pixel x spans x to x + 1.
struct Span
{
	double left, top, right, bottom;
};

// Halves go up, below zero too: 2.5 gives 3 and -0.5 gives 0.
double Round(float value)
{
	return std::floor(value + 0.5);
}

// The right and bottom edges of a BRect are the last pixels inside it, hence the added 1: a
// rectangle from 0 to 9 spans 0 to 10, ten pixels.
Span Covered(BRect rect)
{
	return {Round(rect.left), Round(rect.top), Round(rect.right) + 1, Round(rect.bottom) + 1};
}

bool IsUniform(const ::pattern& pattern, uint8 value)
{
	return std::all_of(pattern.data, pattern.data + 8, [value](uint8 row) { return row == value; });
}

// The bitmap's pixels within the columns and rows given, as a cairo image
// (opaque for B_RGB32, premultiplied for B_RGBA32).
cairo_surface_t* ImageFromRows(const BBitmap* bitmap, int32 left, int32 top, int32 width,
                               int32 height)
{
	// The columns and rows are counted from the bitmap's first pixel and must lie within it, as
	// nothing here checks them. A failed surface is returned as it is, for the caller to test and
	// destroy.
	bool alpha = bitmap->ColorSpace() == B_RGBA32;
	cairo_surface_t* image = Cairo().image_surface_create(
	        alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
	if (Cairo().surface_status(image) != CAIRO_STATUS_SUCCESS)
		return image;
	Cairo().surface_flush(image);
	uint8* target = Cairo().image_surface_get_data(image);
	int stride = Cairo().image_surface_get_stride(image);
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	int32 bytesPerRow = bitmap->BytesPerRow();
	for (int32 y = 0; y < height; y++) {
		// The two row lengths can differ, so each row is found from its own side's stride; the
		// 64-bit product keeps large bitmaps from overflowing.
		const uint8* from = bits + int64(top + y) * bytesPerRow + int64(left) * 4;
		uint8* to = target + int64(y) * stride;
		if (!alpha) {
			std::memcpy(to, from, size_t(width) * 4);
			continue;
		}
		for (int32 x = 0; x < width; x++) {
			uint32 a = from[x * 4 + 3];
			// Cairo expects colours already multiplied by alpha. Adding 127 rounds to the nearest
			// value: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
			for (int c = 0; c < 3; c++)
				to[x * 4 + c] = uint8((from[x * 4 + c] * a + 127) / 255);
			to[x * 4 + 3] = uint8(a);
		}
	}
	Cairo().surface_mark_dirty(image);
	return image;
}

// Any other colour space goes through the rasteriser into B_RGB32 first.
cairo_surface_t* ImageFrom(const BBitmap* bitmap, int32 left, int32 top, int32 width, int32 height)
{
	color_space space = bitmap->ColorSpace();
	if (space == B_RGB32 || space == B_RGBA32)
		return ImageFromRows(bitmap, left, top, width, height);
	BRect bounds = bitmap->Bounds();
	BBitmap converted(BRect(0, 0, bounds.Width(), bounds.Height()), B_BITMAP_ACCEPTS_VIEWS,
	                  B_RGB32);
	if (!converted.IsValid())
		return nullptr;
	// The bitmap owns the view once it is added and deletes it along with itself.
	BView* view = new BView(converted.Bounds(), "convert", B_FOLLOW_NONE, 0);
	converted.AddChild(view);
	if (converted.Lock()) {
		view->DrawBitmap(bitmap, BPoint(0, 0));
		// The drawing must have reached the bitmap before its pixels are read below.
		view->Sync();
		converted.Unlock();
	}
	return ImageFromRows(&converted, left, top, width, height);
}

} // namespace

// Width and height are in points. The descriptor stays the caller's and must remain open until the
// document is destroyed, since cairo may write as late as that.
std::unique_ptr<PdfDocument> PdfDocument::Create(int fd, float width, float height)
{
	if (!LoadCairo())
		return nullptr;
	// The closure must outlive the surface: it lives with the document.
	int* closure = new int(fd);
	cairo_surface_t* surface =
	        Cairo().pdf_surface_create_for_stream(WriteToFile, closure, width, height);
	// Cairo tells user data apart by the key's address, not its contents, so the key has to be
	// static.
	static const cairo_user_data_key_t kClosureKey = {};
	Cairo().surface_set_user_data(surface, &kClosureKey, closure,
	                              [](void* data) { delete static_cast<int*>(data); });
	// Cairo reports failure through a surface in an error state rather than a null pointer, and
	// that surface is still to be destroyed.
	if (Cairo().surface_status(surface) != CAIRO_STATUS_SUCCESS) {
		Cairo().surface_destroy(surface);
		return nullptr;
	}
	cairo_t* context = Cairo().create(surface);
	return std::unique_ptr<PdfDocument>(new PdfDocument(surface, context));
}

PdfDocument::PdfDocument(cairo_surface_t* surface, cairo_t* context)
    : fSurface(surface), fContext(context)
{
}

PdfDocument::~PdfDocument()
{
	Cairo().destroy(fContext);
	Cairo().surface_destroy(fSurface);
}

// The anchor is the point of the view that lands on the given page point. The clip is in page
// coordinates, and an invalid one means no clipping. Placing a view again replaces its earlier
// placement, as when it goes on to the next page.
void PdfDocument::Place(const BView* view, BPoint anchor, BPoint page, BRect clip)
{
	fPlacements[view] = {anchor, page, clip};
}

void PdfDocument::Unplace(const BView* view)
{
	fPlacements.erase(view);
}

// This is the same mapping that Begin gives cairo, so children placed through it line up with
// their parent's drawing. With anchor (0, 100), page (72, 72), scale 2 and no origin, the point
// (10, 150) lands on (92, 172). The origin is added unscaled, and a view without a placement gets
// its point back unchanged.
BPoint PdfDocument::ToPage(const BView* view, BPoint point) const
{
	auto found = fPlacements.find(view);
	if (found == fPlacements.end())
		return point;
	const Placement& placement = found->second;
	float scale = view->Scale();
	return placement.page + view->Origin() +
	       BPoint((point.x - placement.anchor.x) * scale, (point.y - placement.anchor.y) * scale);
}

void PdfDocument::ShowPage()
{
	Cairo().show_page(fContext);
}

// Finishing writes out the rest of the PDF, so the file is complete only after this. Further calls
// just report the status again, and Begin refuses drawing from here on.
bool PdfDocument::Finish()
{
	if (!fFinished) {
		fFinished = true;
		Cairo().surface_finish(fSurface);
	}
	return !Failed();
}

// Cairo's errors stay set once they occur, so one check after many calls is enough. The context
// and the surface keep separate states, and both count.
bool PdfDocument::Failed() const
{
	return Cairo().status(fContext) != CAIRO_STATUS_SUCCESS ||
	       Cairo().surface_status(fSurface) != CAIRO_STATUS_SUCCESS;
}

// Every true result needs one End, which undoes the saved state; after false nothing was saved and
// End must not be called.
bool PdfDocument::Begin(const BView* view)
{
	auto found = fPlacements.find(view);
	if (found == fPlacements.end() || fFinished)
		return false;
	const Placement& placement = found->second;
	Cairo().save(fContext);
	// The clip is set before the view's transformation because it is in page coordinates.
	if (placement.clip.IsValid()) {
		BRect clip = placement.clip;
		Cairo().rectangle(fContext, clip.left, clip.top, clip.Width(), clip.Height());
		Cairo().clip(fContext);
	}
	BPoint origin = view->Origin();
	double scale = view->Scale();
	// Cairo applies the latest transformation to a point first: the anchor is subtracted, the
	// result scaled, then moved to its place on the page.
	Cairo().translate(fContext, placement.page.x + origin.x, placement.page.y + origin.y);
	Cairo().scale(fContext, scale, scale);
	Cairo().translate(fContext, -placement.anchor.x, -placement.anchor.y);
	return true;
}

void PdfDocument::End()
{
	Cairo().restore(fContext);
}

// The view's colours by its drawing mode: alpha counts only in
// B_OP_ALPHA; B_OP_OVER leaves the pattern's low bits unpainted; B_OP_ERASE
// paints the high bits in the low colour.
void PdfDocument::SetSource(const BView* view, const ::pattern& pattern)
{
	drawing_mode mode = view->DrawingMode();
	rgb_color high = mode == B_OP_ERASE ? view->LowColor() : view->HighColor();
	rgb_color low = view->LowColor();
	auto alphaOf = [mode](rgb_color color) {
		return mode == B_OP_ALPHA ? color.alpha / 255.0 : 1.0;
	};
	// A pattern of all ones or all zeros is a plain colour and needs no tile. All zeros in
	// B_OP_OVER gets alpha 0, so it paints nothing.
	if (IsUniform(pattern, 0xff) || IsUniform(pattern, 0x00)) {
		rgb_color color = IsUniform(pattern, 0xff) ? high : low;
		double alpha = IsUniform(pattern, 0xff) || mode != B_OP_OVER ? alphaOf(color) : 0.0;
		Cairo().set_source_rgba(fContext, color.red / 255.0, color.green / 255.0,
		                        color.blue / 255.0, alpha);
		return;
	}
	cairo_surface_t* tile = Cairo().image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
	Cairo().surface_flush(tile);
	uint8* bits = Cairo().image_surface_get_data(tile);
	int stride = Cairo().image_surface_get_stride(tile);
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 8; x++) {
			// The highest bit is the leftmost pixel: a row of 0xAA sets columns 0, 2, 4 and 6.
			bool on = (pattern.data[y] & (0x80 >> x)) != 0;
			rgb_color color = on ? high : low;
			double alpha = on || mode != B_OP_OVER ? alphaOf(color) : 0.0;
			uint8* pixel = bits + y * stride + x * 4;
			// As in the bitmaps, the colours are premultiplied: red 200 at alpha 128 is stored as
			// 100.
			pixel[0] = uint8(color.blue * alpha);
			pixel[1] = uint8(color.green * alpha);
			pixel[2] = uint8(color.red * alpha);
			pixel[3] = uint8(255 * alpha);
		}
	}
	Cairo().surface_mark_dirty(tile);
	cairo_pattern_t* source = Cairo().pattern_create_for_surface(tile);
	// The tile repeats from the view's own zero point, because cairo ties a source to the
	// transformation in force when it is set. SetSource therefore has to follow Begin.
	Cairo().pattern_set_extend(source, CAIRO_EXTEND_REPEAT);
	Cairo().pattern_set_filter(source, CAIRO_FILTER_NEAREST);
	Cairo().set_source(fContext, source);
	// The context holds its own reference to the pattern, and the pattern one to the tile, so both
	// can be let go here.
	Cairo().pattern_destroy(source);
	Cairo().surface_destroy(tile);
}

void PdfDocument::Stroke(const BView* view)
{
	Cairo().set_line_width(fContext, std::max(1.0f, view->PenSize()));
	// Square caps reach half a pen beyond each end: a line one wide from 0 to 9 runs between the
	// centres 0.5 and 9.5 and covers 0 to 10.
	Cairo().set_line_cap(fContext, CAIRO_LINE_CAP_SQUARE);
	Cairo().stroke(fContext);
}

void PdfDocument::FillRect(const BView* view, BRect rect, const ::pattern& fill)
{
	if (!rect.IsValid() || !Begin(view))
		return;
	Span span = Covered(rect);
	SetSource(view, fill);
	Cairo().rectangle(fContext, span.left, span.top, span.right - span.left,
	                  span.bottom - span.top);
	Cairo().fill(fContext);
	End();
}

void PdfDocument::StrokeRect(const BView* view, BRect rect, const ::pattern& stroke)
{
	if (!rect.IsValid() || !Begin(view))
		return;
	// The outline lies inside the covered pixels, as on screen.
	Span span = Covered(rect);
	// The path is drawn half a pen inside the edge. For a rectangle from 0 to 9 and a pen of 2, it
	// runs from 1 to 9 and the ink reaches exactly from 0 to 10.
	double half = std::max(1.0f, view->PenSize()) / 2;
	SetSource(view, stroke);
	Cairo().rectangle(fContext, span.left + half, span.top + half,
	                  span.right - span.left - 2 * half, span.bottom - span.top - 2 * half);
	Cairo().set_line_width(fContext, 2 * half);
	Cairo().set_line_join(fContext, CAIRO_LINE_JOIN_MITER);
	Cairo().stroke(fContext);
	End();
}

void PdfDocument::StrokeLine(const BView* view, BPoint from, BPoint to, const ::pattern& stroke)
{
	if (!Begin(view))
		return;
	SetSource(view, stroke);
	// Whole coordinates are pixel centres.
	Cairo().move_to(fContext, from.x + 0.5, from.y + 0.5);
	Cairo().line_to(fContext, to.x + 0.5, to.y + 0.5);
	Stroke(view);
	End();
}

void PdfDocument::FillPolygon(const BView* view, const BPoint* points, int32 count,
                              const ::pattern& fill)
{
	// Fewer than three points enclose no area.
	if (count < 3 || !Begin(view))
		return;
	SetSource(view, fill);
	Cairo().move_to(fContext, points[0].x + 0.5, points[0].y + 0.5);
	for (int32 i = 1; i < count; i++)
		Cairo().line_to(fContext, points[i].x + 0.5, points[i].y + 0.5);
	Cairo().close_path(fContext);
	Cairo().fill(fContext);
	End();
}

void PdfDocument::Ellipse(const BView* view, BRect rect, bool fill, const ::pattern& pattern)
{
	if (!rect.IsValid() || !Begin(view))
		return;
	Span span = Covered(rect);
	// An outline is drawn half a pen inside the edge, as in StrokeRect; a filled ellipse takes up
	// the whole span.
	double inset = fill ? 0 : std::max(1.0f, view->PenSize()) / 2;
	double width = span.right - span.left - 2 * inset;
	double height = span.bottom - span.top - 2 * inset;
	SetSource(view, pattern);
	// Scaling by zero would put the context into an error state and fail the whole document.
	if (width > 0 && height > 0) {
		Cairo().save(fContext);
		Cairo().translate(fContext, (span.left + span.right) / 2, (span.top + span.bottom) / 2);
		Cairo().scale(fContext, width / 2, height / 2);
		Cairo().arc(fContext, 0, 0, 1, 0, 2 * M_PI);
		// The path outlives the restore, as cairo does not save it with the state. Stroking after
		// it keeps the pen equally wide all round instead of stretched with the circle.
		Cairo().restore(fContext);
		if (fill)
			Cairo().fill(fContext);
		else
			Stroke(view);
	}
	End();
}

void PdfDocument::DrawBitmap(const BView* view, const BBitmap* bitmap, BRect source,
                             BRect destination)
{
	if (bitmap == nullptr || !bitmap->IsValid() || bitmap->Bits() == nullptr)
		return;
	BRect bounds = bitmap->Bounds();
	// The source is given in the bitmap's own coordinates, which need not start at 0; from here
	// on, columns and rows count from its first pixel.
	Span from = Covered(source.OffsetByCopy(-bounds.left, -bounds.top));
	int32 columns = bounds.IntegerWidth() + 1;
	int32 rows = bounds.IntegerHeight() + 1;
	int32 left = int32(std::clamp(from.left, 0.0, double(columns)));
	int32 top = int32(std::clamp(from.top, 0.0, double(rows)));
	int32 right = int32(std::clamp(from.right, 0.0, double(columns)));
	int32 bottom = int32(std::clamp(from.bottom, 0.0, double(rows)));
	Span to = Covered(destination);
	// This leaves at least one pixel on each side, so the scale further down neither divides by
	// zero nor becomes zero.
	if (right <= left || bottom <= top || to.right <= to.left || to.bottom <= to.top)
		return;
	if (!Begin(view))
		return;
	cairo_surface_t* image = ImageFrom(bitmap, left, top, right - left, bottom - top);
	// Using a failed image as the source would pass its error on to the context and end the job;
	// this way just the one bitmap is left out.
	if (image != nullptr && Cairo().surface_status(image) == CAIRO_STATUS_SUCCESS) {
		Cairo().rectangle(fContext, to.left, to.top, to.right - to.left, to.bottom - to.top);
		// The clip keeps smoothed edges of a stretched image within the destination's pixels. It
		// is set while the coordinates are still the view's.
		Cairo().clip(fContext);
		Cairo().translate(fContext, to.left, to.top);
		// Twenty columns drawn into a destination from 0 to 39 are scaled by 40 / 20 = 2.
		Cairo().scale(fContext, (to.right - to.left) / (right - left),
		              (to.bottom - to.top) / (bottom - top));
		Cairo().set_source_surface(fContext, image, 0, 0);
		// A plain paint when opaque: a constant alpha, even of 1, reads as
		// transparency to converters that then rasterise the whole page.
		if (view->DrawingMode() == B_OP_ALPHA && view->HighColor().alpha < 255)
			Cairo().paint_with_alpha(fContext, view->HighColor().alpha / 255.0);
		else
			Cairo().paint(fContext);
	}
	if (image != nullptr)
		Cairo().surface_destroy(image);
	End();
}

// Returns the text's advance in the view's units. Where nothing can be drawn, because the view has
// no placement, the document is finished or no face was found, the width comes from the font
// itself.
float PdfDocument::DrawString(const BView* view, const char* string, int32 length, BPoint baseline)
{
	BFont font;
	view->GetFont(&font);
	// The copy supplies the terminating zero that cairo needs, as length may end the text early.
	std::string text(string, size_t(length));
	if (!Begin(view))
		return font.StringWidth(text.c_str());
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	// The face belongs to fFonts, which keeps it for later strings, so it is not destroyed here.
	cairo_font_face_t* face = fFonts.Face(family, style);
	if (face == nullptr) {
		End();
		return font.StringWidth(text.c_str());
	}
	Cairo().set_font_face(fContext, face);
	Cairo().set_font_size(fContext, font.Size());
	SetSource(view, B_SOLID_HIGH);
	cairo_text_extents_t extents;
	// Cairo measures in the scaled coordinates set by Begin, so the advance needs no conversion by
	// the view's scale.
	Cairo().text_extents(fContext, text.c_str(), &extents);
	Cairo().move_to(fContext, baseline.x, baseline.y + 0.5);
	Cairo().show_text(fContext, text.c_str());
	End();
	return float(extents.x_advance);
}

} // namespace Printing
