// A PDF being recorded with cairo: the print target that views draw into
// while a print job prints them.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "PdfFonts.h"
#include "PrintTarget.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace Printing {

// One document of pages of one size, written to an open file as it is
// recorded. On the thread of the job that made it; owns the cairo surface
// and context, not the file.
class PdfDocument : public Interface::PrintTarget
{
public:
	// Writes to fd (kept open; the caller closes it after Finish). nullptr
	// when cairo cannot start a PDF.
	static std::unique_ptr<PdfDocument> Create(int fd, float width, float height);
	~PdfDocument() override;

	// Where a view's drawing lands: view point anchor (scaled by the view's
	// scale about it, moved by its origin) at page point page; clip, when
	// valid, bounds it on the page.
	void Place(const BView* view, BPoint anchor, BPoint page, BRect clip);
	void Unplace(const BView* view);
	// Page coordinates of a view point of a placed view.
	BPoint ToPage(const BView* view, BPoint point) const;

	void ShowPage();
	// Ends the document; false when cairo failed at any point.
	bool Finish();
	bool Failed() const;

	void FillRect(const BView* view, BRect rect, const ::pattern& fill) override;
	void StrokeRect(const BView* view, BRect rect, const ::pattern& stroke) override;
	void StrokeLine(const BView* view, BPoint from, BPoint to, const ::pattern& stroke) override;
	void FillPolygon(const BView* view, const BPoint* points, int32 count,
	                 const ::pattern& fill) override;
	void Ellipse(const BView* view, BRect rect, bool fill, const ::pattern& pattern) override;
	void DrawBitmap(const BView* view, const BBitmap* bitmap, BRect source,
	                BRect destination) override;
	float DrawString(const BView* view, const char* string, int32 length, BPoint baseline) override;

private:
	struct Placement
	{
		BPoint anchor;
		BPoint page;
		BRect clip;
	};

	PdfDocument(cairo_surface_t* surface, cairo_t* context);
	// Saves the context and sets the view's mapping and clip; false for a
	// view that is not placed.
	bool Begin(const BView* view);
	void End();
	void SetSource(const BView* view, const ::pattern& pattern);
	void Stroke(const BView* view);

	PdfFonts fFonts;
	cairo_surface_t* fSurface;
	cairo_t* fContext;
	std::map<const BView*, Placement> fPlacements;
	bool fFinished = false;
};

} // namespace Printing
