// The file panel's list of entries and the column heads above it.
#pragma once

#include <vector>

#include "PanelEntries.h"
#include "View.h"

namespace Tracker {

class PanelWindow;

// Height of one row of the list, in pixels.
constexpr float kRowHeight = 18;

// The columns' left edges (the name column starts at the view's left).
struct ColumnLayout
{
	float size;
	float modified;
};
ColumnLayout ColumnsFor(float width);

// The heads "Name", "Size", "Modified" over the list's columns. Lives on
// the panel window's thread.
class ColumnHeadView : public BView
{
public:
	explicit ColumnHeadView(BRect frame);
	void Draw(BRect updateRect) override;
	void FrameResized(float newWidth, float newHeight) override;
};

// The folder's entries as rows with name, size and modification date. A
// click selects (Shift extends to a range, Control or Command toggles,
// with multiple selection); a double click or Enter opens; arrows, Page
// Up/Down, Home and End move; typing a name's first letters selects it;
// Backspace goes to the parent folder; "/" or "~" starts typing a path. Lives on the panel window's
// thread; borrows the window's rows and selection.
class EntryListView : public BView
{
public:
	EntryListView(BRect frame, PanelWindow* panel, std::vector<PanelEntry>* entries,
	              PanelSelection* selection);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void FrameResized(float newWidth, float newHeight) override;
	void MakeFocus(bool focus = true) override;

	// The rows changed: scroll to the top, fit the scroll bar, redraw.
	void Reload();
	// Scrolls so that the cursor's row is visible.
	void ShowCursor();
	// The row under a point in the view's coordinates, or -1.
	int32 IndexAt(BPoint where) const;
	BRect RowFrame(int32 index) const;

private:
	void DrawRow(int32 index, const ColumnLayout& columns);
	void UpdateScrollBar();
	int32 RowsPerPage() const;
	void SelectionChanged();

	PanelWindow* fPanel;
	std::vector<PanelEntry>* fEntries;
	PanelSelection* fSelection;
};

} // namespace Tracker
