// The entries a file panel lists: reading a folder into rows sorted the way
// the panel shows them, and the selection over those rows (cursor, anchor,
// ranges, type-ahead), kept apart from drawing so both stay small.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string>
#include <vector>

#include "Entry.h"
#include "SupportDefs.h"

class BRefFilter;

namespace Tracker {

// One listed entry of the panel's folder.
struct PanelEntry
{
	std::string name;
	std::string sortKey; // the name case-folded, for sorting and type-ahead
	entry_ref ref;
	bool isDirectory = false; // a folder, or a link that leads to one
	bool isSymLink = false;
	off_t size = 0;
	time_t modified = 0;
	bool selected = false;
};

// The name folded to ignore case (UTF-8 when valid, ASCII otherwise).
std::string FoldName(const std::string& name);

// Lists path's entries without hidden ones (leading dot), asking filter
// (when set) about each: folders first, then files, each by name ignoring
// case. B_OK with the rows, or the error opening the folder.
status_t ListFolder(const std::string& path, BRefFilter* filter, std::vector<PanelEntry>* entries);

// "12 bytes", "3.4 KiB", "1.2 MiB"... as the size column shows it.
std::string FormatSize(off_t size);
// The modification time in local time, "2026-12-22 04:35".
std::string FormatTime(time_t time);

// The selection over a list of rows. Plain value; used on the panel
// window's thread only.
class PanelSelection
{
public:
	explicit PanelSelection(std::vector<PanelEntry>* entries) : fEntries(entries) {}

	void SetMultiple(bool multiple) { fMultiple = multiple; }
	bool Multiple() const { return fMultiple; }

	// The rows were replaced: nothing selected, cursor on none.
	void Reset();
	// Only index selected (cursor and anchor there).
	void SelectOnly(int32 index);
	// Adds or removes index (multiple selection), or selects only it.
	void Toggle(int32 index);
	// Every row from the anchor to index (multiple selection), or only it.
	void ExtendTo(int32 index);
	// Moves the cursor by delta rows (clamped) and selects there; extend
	// keeps the anchor (Shift). Ends the type-ahead name.
	void MoveBy(int32 delta, bool extend);
	void MoveTo(int32 index, bool extend);
	// Type-ahead: adds the typed bytes to the prefix (started afresh when
	// the last key came more than kTypeAheadPause before) and selects the
	// first row whose name begins with it. False when none does.
	bool TypeAhead(const std::string& bytes, bigtime_t when);
	// A click or a movement key ends the name being typed.
	void EndTypeAhead() { fPrefix.clear(); }

	int32 Cursor() const { return fCursor; }
	int32 CountSelected() const;
	std::vector<int32> Selected() const;

	static constexpr bigtime_t kTypeAheadPause = 1000000;

private:
	int32 Count() const { return int32(fEntries->size()); }

	std::vector<PanelEntry>* fEntries;
	bool fMultiple = true;
	int32 fCursor = -1;
	int32 fAnchor = -1;
	std::string fPrefix;
	bigtime_t fLastKey = 0;
};

} // namespace Tracker
