// Reading a folder for the file panel, and the panel's selection rules.
#include "PanelEntries.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "Directory.h"
#include "FilePanel.h"
#include "GLibLibrary.h"
#include "Node.h"
#include "NodeInfo.h"
#include "StorageDefs.h"

namespace Tracker {

// Reads a folder into a sorted list of entries, formats their sizes and times, and applies the
// rules for selecting among them. ListFolder fills each entry, gives it a sort key from FoldName
// and lets the filter decide whether it stays. Type-ahead folds the typed text with the same
// function, so it can be compared with those keys. PanelSelection keeps the selected flags in the
// entries and its cursor and anchor as indices, which lose their meaning when the list is
// refilled; Reset clears them.
std::string FoldName(const std::string& name)
{
	// GLib's case folding requires valid UTF-8. For other names, or without GLib, only A to Z are
	// folded below and the remaining bytes are kept.
	if (Libraries::LoadGLib() &&
	    Libraries::GLib().utf8_validate(name.data(), gssize(name.size()), nullptr)) {
		gchar* folded = Libraries::GLib().utf8_casefold(name.data(), gssize(name.size()));
		std::string result = folded != nullptr ? folded : name;
		// The folded text was allocated by GLib and must be released by it, after the copy into
		// result.
		Libraries::GLib().free(folded);
		return result;
	}
	std::string result = name;
	for (char& c : result) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
	return result;
}

namespace {

bool Accepts(BRefFilter* filter, const PanelEntry& entry)
{
	if (filter == nullptr)
		return true;
	BNode node(&entry.ref);
	struct stat st = {};
	// A link that leads nowhere is described by the link itself.
	if (node.GetStat(&st) != B_OK)
		BEntry(&entry.ref).GetStat(&st);
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo info(&node);
	// An entry without a known type reaches the filter with an empty type string, not with
	// leftover bytes.
	if (info.InitCheck() != B_OK || info.GetType(type) != B_OK)
		type[0] = '\0';
	return filter->Filter(&entry.ref, node.InitCheck() == B_OK ? &node : nullptr, &st, type);
}

bool ReadEntry(const BEntry& entry, PanelEntry* item)
{
	char name[B_FILE_NAME_LENGTH];
	if (entry.GetName(name) != B_OK || entry.GetRef(&item->ref) != B_OK)
		return false;
	item->name = name;
	item->isSymLink = entry.IsSymLink();
	// What a link leads to decides how it is shown; a dangling one is a file.
	BEntry target(&item->ref, true);
	struct stat st = {};
	// If neither the target nor the link can be examined, the entry is still listed, with the
	// remaining fields as PanelEntry starts them.
	if (target.GetStat(&st) != B_OK && entry.GetStat(&st) != B_OK)
		return true;
	item->isDirectory = S_ISDIR(st.st_mode);
	item->size = st.st_size;
	item->modified = st.st_mtime;
	return true;
}

} // namespace

status_t ListFolder(const std::string& path, BRefFilter* filter, std::vector<PanelEntry>* entries)
{
	// Cleared before the folder is opened, so a failure leaves an empty list, not the previous
	// folder's.
	entries->clear();
	BDirectory directory(path.c_str());
	if (directory.InitCheck() != B_OK)
		return directory.InitCheck();
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		PanelEntry item;
		// Names starting with a dot are dropped before the filter is asked about them.
		if (!ReadEntry(entry, &item) || item.name[0] == '.')
			continue;
		item.sortKey = FoldName(item.name);
		if (Accepts(filter, item))
			entries->push_back(std::move(item));
	}
	// Folders come first, then the folded names decide. "README" and "readme" share a key, so the
	// plain name breaks the tie and the order stays the same on each reading.
	std::sort(entries->begin(), entries->end(), [](const PanelEntry& a, const PanelEntry& b) {
		if (a.isDirectory != b.isDirectory)
			return a.isDirectory;
		if (a.sortKey != b.sortKey)
			return a.sortKey < b.sortKey;
		return a.name < b.name;
	});
	return B_OK;
}

std::string FormatSize(off_t size)
{
	static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
	char text[32];
	if (size < 1024) {
		std::snprintf(text, sizeof(text), "%" PRId64 " %s", int64(size),
		              size == 1 ? "byte" : "bytes");
		return text;
	}
	double value = double(size) / 1024;
	int unit = 0;
	// 1572864 bytes start as 1536 KiB and one more division gives "1.5 MiB". Stopping at unit 3
	// keeps the index inside kUnits, so larger sizes remain in TiB.
	while (value >= 1024 && unit < 3) {
		value /= 1024;
		unit++;
	}
	std::snprintf(text, sizeof(text), "%.1f %s", value, kUnits[unit]);
	return text;
}

std::string FormatTime(time_t time)
{
	struct tm local = {};
	if (localtime_r(&time, &local) == nullptr)
		return "";
	char text[32];
	size_t length = strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
	return std::string(text, length);
}

// ---- PanelSelection ----

void PanelSelection::Reset()
{
	for (PanelEntry& entry : *fEntries)
		entry.selected = false;
	fCursor = -1;
	fAnchor = -1;
	fPrefix.clear();
}

void PanelSelection::SelectOnly(int32 index)
{
	if (index < 0 || index >= Count())
		return;
	for (PanelEntry& entry : *fEntries)
		entry.selected = false;
	(*fEntries)[index].selected = true;
	fCursor = fAnchor = index;
}

void PanelSelection::Toggle(int32 index)
{
	// Where only one entry may be selected, toggling a selected row keeps it selected.
	if (!fMultiple) {
		SelectOnly(index);
		return;
	}
	if (index < 0 || index >= Count())
		return;
	(*fEntries)[index].selected = !(*fEntries)[index].selected;
	// The anchor moves here even if the row was just deselected, so a following ExtendTo starts
	// from it.
	fCursor = fAnchor = index;
}

void PanelSelection::ExtendTo(int32 index)
{
	if (!fMultiple || fAnchor < 0) {
		SelectOnly(index);
		return;
	}
	if (index < 0 || index >= Count())
		return;
	int32 from = std::min(fAnchor, index);
	int32 to = std::max(fAnchor, index);
	// The range replaces the whole selection and the anchor stays put, so it can shrink again:
	// with anchor 2, extending to 5 and then to 3 leaves 2 and 3 selected.
	for (int32 i = 0; i < Count(); i++)
		(*fEntries)[i].selected = i >= from && i <= to;
	fCursor = index;
}

void PanelSelection::MoveTo(int32 index, bool extend)
{
	if (Count() == 0)
		return;
	EndTypeAhead();
	// Clamping needs at least one entry, which the test above ensures. Moving by -9 from row 3
	// asks for -6 and lands on 0.
	index = std::clamp(index, int32(0), Count() - 1);
	if (extend)
		ExtendTo(index);
	else
		SelectOnly(index);
}

void PanelSelection::MoveBy(int32 delta, bool extend)
{
	// Without a cursor, moving down starts at the first entry and moving up at the last.
	if (fCursor < 0)
		MoveTo(delta > 0 ? 0 : Count() - 1, extend);
	else
		MoveTo(fCursor + delta, extend);
}

bool PanelSelection::TypeAhead(const std::string& bytes, bigtime_t when)
{
	// Keys that follow each other quickly add up, so "r" then "e" looks for "re"; after a longer
	// pause the prefix starts over.
	if (when - fLastKey > kTypeAheadPause)
		fPrefix.clear();
	fLastKey = when;
	fPrefix += bytes;
	// The raw bytes are kept and the whole prefix is folded each time, so it matches the way the
	// sort keys were made.
	std::string prefix = FoldName(fPrefix);
	for (int32 i = 0; i < Count(); i++) {
		// The first match in list order wins, so a folder is found before a file with the same
		// beginning. Without a match the selection stays as it was.
		if ((*fEntries)[i].sortKey.compare(0, prefix.size(), prefix) == 0) {
			SelectOnly(i);
			return true;
		}
	}
	return false;
}

int32 PanelSelection::CountSelected() const
{
	return int32(std::count_if(fEntries->begin(), fEntries->end(),
	                           [](const PanelEntry& entry) { return entry.selected; }));
}

std::vector<int32> PanelSelection::Selected() const
{
	std::vector<int32> indices;
	for (int32 i = 0; i < Count(); i++) {
		if ((*fEntries)[i].selected)
			indices.push_back(i);
	}
	return indices;
}

} // namespace Tracker
