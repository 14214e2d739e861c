// Drawing the file panel's rows and turning clicks and keys into selection,
// opening and going up.
#include "EntryListView.h"

#include <algorithm>
#include <cmath>

#include "InterfaceDefs.h"
#include "Message.h"
#include "OS.h"
#include "PanelWindow.h"
#include "ScrollBar.h"
#include "Window.h"

namespace Tracker {

namespace {

// Draws the column heads and the rows of the file panel, and turns mouse and key input into
// changes of selection or requests to the panel window. The entries and the selection are reached
// through pointers given to the constructor, so drawing shows their current state. Rows have one
// fixed height, and drawing, hit testing and scrolling all compute from it. Input that changes the
// selection ends in SelectionChanged, which scrolls the cursor into view, redraws and tells the
// panel.
constexpr float kTextInset = 22;
constexpr float kSizeWidth = 90;
constexpr float kModifiedWidth = 130;

// The modifiers and time of the input message in hand.
uint32 CurrentModifiers(BView* view)
{
	int32 held = 0;
	// The message tells which keys were down when the event happened; modifiers() tells the state
	// now, which may differ if the event waited in the queue.
	if (view->Window() != nullptr && view->Window()->CurrentMessage() != nullptr &&
	    view->Window()->CurrentMessage()->FindInt32("modifiers", &held) == B_OK)
		return uint32(held);
	return modifiers();
}

bigtime_t CurrentTime(BView* view)
{
	int64 when = 0;
	// Using the event's own time lets type-ahead measure the pause between key presses, not the
	// delay in handling them.
	if (view->Window() != nullptr && view->Window()->CurrentMessage() != nullptr &&
	    view->Window()->CurrentMessage()->FindInt64("when", &when) == B_OK)
		return when;
	return system_time();
}

// A small folder or page glyph before the name.
void DrawGlyph(BView* view, BRect row, bool folder)
{
	BRect box(row.left + 5, row.top + 4, row.left + 16, row.bottom - 4);
	view->SetHighColor(folder ? rgb_color{214, 170, 60, 255} : rgb_color{250, 250, 250, 255});
	view->FillRect(box);
	view->SetHighColor(folder ? rgb_color{140, 105, 30, 255} : rgb_color{120, 120, 120, 255});
	view->StrokeRect(box);
	if (folder)
		view->StrokeLine(BPoint(box.left, box.top + 2), BPoint(box.left + 4, box.top + 2));
}

// name, or as much of it as fits in room followed by an ellipsis.
std::string FitName(const BView* view, const std::string& name, float room)
{
	if (view->StringWidth(name.c_str()) <= room)
		return name;
	static const char kEllipsis[] = "\xe2\x80\xa6";
	std::string cut = name;
	// The width is measured with the ellipsis attached. If not even one character fits, the
	// ellipsis is returned alone, however narrow the room.
	while (!cut.empty() && view->StringWidth((cut + kEllipsis).c_str()) > room) {
		size_t end = cut.size() - 1;
		// Continuation bytes have 10 as their top bits. For a name ending in 0xc3 0xa9, end steps
		// back from 0xa9 to 0xc3 and both bytes go, so no broken character is measured or drawn.
		while (end > 0 && (uint8(cut[end]) & 0xc0) == 0x80)
			end--; // whole UTF-8 characters only
		cut.erase(end);
	}
	return cut + kEllipsis;
}

} // namespace

ColumnLayout ColumnsFor(float width)
{
	// Narrow panels give the name column what the other two leave.
	float modified = std::max(160.0f, width - kModifiedWidth);
	// A width of 400 puts modified at 270 and size at 180. At 200 the lower limits apply, giving
	// 160 and 120, so the last column may run past the right edge.
	float size = std::max(120.0f, modified - kSizeWidth);
	return {size, modified};
}

// ---- ColumnHeadView ----

ColumnHeadView::ColumnHeadView(BRect frame)
    : BView(frame, "columns", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS)
{
	SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
}

void ColumnHeadView::Draw(BRect)
{
	BRect bounds = Bounds();
	// A BRect's width is one less than the pixels it covers, hence the 1. EntryListView computes
	// its columns the same way, which keeps heads and rows aligned.
	ColumnLayout columns = ColumnsFor(bounds.Width() + 1);
	SetHighUIColor(B_PANEL_TEXT_COLOR);
	float baseline = bounds.bottom - 4;
	DrawString("Name", BPoint(kTextInset, baseline));
	DrawString("Size", BPoint(columns.size + 4, baseline));
	DrawString("Modified", BPoint(columns.modified + 4, baseline));
	SetHighUIColor(B_SHADOW_COLOR);
	StrokeLine(BPoint(bounds.left, bounds.bottom), BPoint(bounds.right, bounds.bottom));
}

void ColumnHeadView::FrameResized(float, float)
{
	// The column positions depend on the width, so redrawing only the newly exposed strip would
	// leave old heads behind.
	Invalidate();
}

// ---- EntryListView ----

EntryListView::EntryListView(BRect frame, PanelWindow* panel, std::vector<PanelEntry>* entries,
                             PanelSelection* selection)
    : BView(frame, "entries", B_FOLLOW_ALL, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
      fPanel(panel), fEntries(entries), fSelection(selection)
{
	SetViewUIColor(B_DOCUMENT_BACKGROUND_COLOR);
}

BRect EntryListView::RowFrame(int32 index) const
{
	BRect bounds = Bounds();
	// Both edges of a BRect are part of it, so the bottom is one short of the next row's top and
	// neighbouring rows don't overlap.
	return BRect(bounds.left, index * kRowHeight, bounds.right, (index + 1) * kRowHeight - 1);
}

int32 EntryListView::IndexAt(BPoint where) const
{
	if (where.y < 0)
		return -1;
	int32 index = int32(std::floor(where.y / kRowHeight));
	// The space below the last row belongs to no entry; only the height of the point is looked at.
	return index < int32(fEntries->size()) ? index : -1;
}

void EntryListView::Draw(BRect updateRect)
{
	ColumnLayout columns = ColumnsFor(Bounds().Width() + 1);
	// Only rows touching the update rectangle are drawn. With no entries last becomes -1 and the
	// loop doesn't run.
	int32 first = std::max<int32>(0, int32(std::floor(updateRect.top / kRowHeight)));
	int32 last = std::min<int32>(int32(fEntries->size()) - 1,
	                             int32(std::floor(updateRect.bottom / kRowHeight)));
	for (int32 i = first; i <= last; i++)
		DrawRow(i, columns);
	if (fEntries->empty()) {
		SetHighUIColor(B_DOCUMENT_TEXT_COLOR, B_DARKEN_2_TINT);
		DrawString("(empty folder)", BPoint(kTextInset, kRowHeight - 5));
	}
}

void EntryListView::DrawRow(int32 index, const ColumnLayout& columns)
{
	const PanelEntry& entry = (*fEntries)[index];
	BRect row = RowFrame(index);
	if (entry.selected) {
		SetHighUIColor(B_MENU_SELECTED_BACKGROUND_COLOR);
		FillRect(row);
	}
	// The outline shows only while the view has focus, which is why MakeFocus redraws. It comes
	// after the fill, which would otherwise cover it.
	if (index == fSelection->Cursor() && IsFocus()) {
		SetHighUIColor(B_KEYBOARD_NAVIGATION_COLOR);
		StrokeRect(row);
	}
	DrawGlyph(this, row, entry.isDirectory);
	// DrawGlyph leaves its own colour set, so the text colour has to be chosen after it.
	SetHighUIColor(entry.selected ? B_MENU_SELECTED_ITEM_TEXT_COLOR : B_DOCUMENT_TEXT_COLOR);
	float baseline = row.bottom - 5;
	// The name gives way to the size column rather than running under it.
	DrawString(FitName(this, entry.name, columns.size - kTextInset - 8).c_str(),
	           BPoint(kTextInset, baseline));
	if (!entry.isDirectory)
		DrawString(FormatSize(entry.size).c_str(), BPoint(columns.size + 4, baseline));
	DrawString(FormatTime(entry.modified).c_str(), BPoint(columns.modified + 4, baseline));
}

void EntryListView::MouseDown(BPoint where)
{
	// Comes before the row test, so a click on empty space still takes the focus while leaving the
	// selection alone.
	MakeFocus(true);
	int32 index = IndexAt(where);
	if (index < 0)
		return;
	int32 clicks = 1;
	if (Window()->CurrentMessage() != nullptr)
		Window()->CurrentMessage()->FindInt32("clicks", &clicks);
	uint32 held = CurrentModifiers(this);
	fSelection->EndTypeAhead();
	// Shift wins when it is held with Command or Control. A plain double click on a row already
	// selected keeps the whole selection; on an unselected row it selects that row first.
	if ((held & B_SHIFT_KEY) != 0)
		fSelection->ExtendTo(index);
	else if ((held & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0)
		fSelection->Toggle(index);
	else if (clicks < 2 || !(*fEntries)[index].selected)
		fSelection->SelectOnly(index);
	SelectionChanged();
	// The panel hears of the new selection before it is asked to open the entry. Double clicks
	// with a modifier only select.
	if (clicks >= 2 && (held & (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY)) == 0)
		fPanel->EntryInvoked(index);
}

void EntryListView::KeyDown(const char* bytes, int32 numBytes)
{
	bool extend = (CurrentModifiers(this) & B_SHIFT_KEY) != 0;
	switch (bytes[0]) {
	case B_UP_ARROW:
		fSelection->MoveBy(-1, extend);
		break;
	case B_DOWN_ARROW:
		fSelection->MoveBy(1, extend);
		break;
	case B_PAGE_UP:
		fSelection->MoveBy(-RowsPerPage(), extend);
		break;
	case B_PAGE_DOWN:
		fSelection->MoveBy(RowsPerPage(), extend);
		break;
	case B_HOME:
		fSelection->MoveTo(0, extend);
		break;
	case B_END:
		// With no entries this passes -1, which does no harm because MoveTo returns early on an
		// empty list.
		fSelection->MoveTo(int32(fEntries->size()) - 1, extend);
		break;
	case B_ENTER:
		// Keys handed to the panel or to BView return here and skip SelectionChanged, since this
		// view has not touched the selection.
		fPanel->ListInvoked();
		return;
	case B_BACKSPACE:
		fPanel->GoUp();
		return;
	case B_ESCAPE:
	case B_TAB:
	case B_LEFT_ARROW:
	case B_RIGHT_ARROW:
	case B_FUNCTION_KEY:
		BView::KeyDown(bytes, numBytes);
		return;
	case '/':
	case '~':
		// A path typed from the list goes to the path field.
		fPanel->StartPath(bytes);
		return;
	default:
		// Without the cast, bytes of multi-byte UTF-8 characters could be negative and be taken
		// for control characters.
		if (uint8(bytes[0]) < 0x20 || (CurrentModifiers(this) & B_COMMAND_KEY) != 0) {
			BView::KeyDown(bytes, numBytes);
			return;
		}
		// One key press can deliver several bytes for one character, so all numBytes go into the
		// prefix.
		fSelection->TypeAhead(std::string(bytes, size_t(numBytes)), CurrentTime(this));
		break;
	}
	SelectionChanged();
}

void EntryListView::SelectionChanged()
{
	ShowCursor();
	// A single step can change many rows, as when a range shrinks, so the whole view is redrawn.
	Invalidate();
	fPanel->SelectionChanged();
}

void EntryListView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	Invalidate();
}

void EntryListView::FrameResized(float, float)
{
	UpdateScrollBar();
	Invalidate();
}

int32 EntryListView::RowsPerPage() const
{
	// One row less than fits, so that a row stays in view as a landmark: with room for ten rows a
	// page is nine. The minimum of 1 keeps the page keys working in a very low view.
	return std::max<int32>(1, int32((Bounds().Height() + 1) / kRowHeight) - 1);
}

void EntryListView::ShowCursor()
{
	int32 cursor = fSelection->Cursor();
	if (cursor < 0)
		return;
	BRect row = RowFrame(cursor);
	BRect bounds = Bounds();
	// Scrolls by the least that shows the whole row: a row above goes to the top edge, one below
	// to the bottom edge, and one in view causes no scrolling.
	if (row.top < bounds.top)
		ScrollTo(0, row.top);
	else if (row.bottom > bounds.bottom)
		ScrollTo(0, row.bottom - bounds.Height());
}

void EntryListView::Reload()
{
	ScrollTo(0, 0);
	UpdateScrollBar();
	Invalidate();
}

void EntryListView::UpdateScrollBar()
{
	BScrollBar* bar = ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	float content = fEntries->size() * kRowHeight;
	float visible = Bounds().Height() + 1;
	// The range is what doesn't fit. Ten rows in room for four give a range of six row heights and
	// a proportion of 0.4; when everything fits the range is 0.
	bar->SetRange(0, std::max(0.0f, content - visible));
	// An empty folder has no content height to divide by, so it counts as fully visible.
	bar->SetProportion(content > 0 ? std::min(1.0f, visible / content) : 1.0f);
	bar->SetSteps(kRowHeight, std::max(kRowHeight, visible - kRowHeight));
}

} // namespace Tracker
