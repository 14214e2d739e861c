// The file panel's rows without a window: how a folder is listed and
// sorted, how sizes read, and the selection rules behind clicks and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FilePanel.h"
#include "PanelEntries.h"
#include "PanelFixture.h"

using Tracker::PanelEntry;
using Tracker::PanelSelection;

namespace {

std::vector<std::string> Names(const std::vector<PanelEntry>& entries)
{
	std::vector<std::string> names;
	for (const PanelEntry& entry : entries)
		names.push_back(entry.name);
	return names;
}

// Fills in the name and its folded key, which is what the selection and type-ahead tests work
// with. Nothing is sorted, so names have to be given in list order.
std::vector<PanelEntry> Rows(const std::vector<std::string>& names)
{
	std::vector<PanelEntry> rows;
	for (const std::string& name : names) {
		PanelEntry row;
		row.name = name;
		row.sortKey = Tracker::FoldName(name);
		rows.push_back(row);
	}
	return rows;
}

// Lets through what ends in ".jpg", and records the MIME type it was told.
class JpegFilter : public BRefFilter
{
public:
	bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* mimeType) override
	{
		// The two flags run in opposite directions: fSawNode turns true at the first node and
		// stays so, while fSawTypeText starts true and turns false at the first missing type. One
		// asks for "at least once", the other for "each time".
		fSawNode = fSawNode || node != nullptr;
		fSawTypeText = fSawTypeText && mimeType != nullptr;
		std::string name = ref->name;
		// The size test comes first so that size() - 4 cannot wrap around for a short name.
		return S_ISDIR(st->st_mode) ||
		       (name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0);
	}
	bool fSawNode = false;
	bool fSawTypeText = true;
};

} // namespace

TEST(PanelEntriesTest, FoldersComeFirstThenFilesByNameIgnoringCase)
{
	PanelFolder folder;
	std::vector<PanelEntry> entries;
	ASSERT_EQ(Tracker::ListFolder(folder.Root(), nullptr, &entries), B_OK);
	EXPECT_EQ(Names(entries), (std::vector<std::string>{"Alpha", "beta", "link-to-beta",
	                                                    "apple.png", "Banana.jpg", "cherry.gif"}))
	        << "hidden entries left out, a link to a folder among the folders";
	// A link keeps its own mark and still counts as a folder because of what it points to.
	EXPECT_TRUE(entries[2].isSymLink);
	EXPECT_TRUE(entries[2].isDirectory);
	EXPECT_EQ(entries[4].size, 2000);
	EXPECT_GT(entries[4].modified, 0);
	BEntry banana(folder.Path("Banana.jpg").c_str());
	entry_ref ref;
	ASSERT_EQ(banana.GetRef(&ref), B_OK);
	// The row carries a full ref, equal to the one BEntry gives for the same path.
	EXPECT_EQ(entries[4].ref, ref);

	// Non-ASCII names fold too, and names equal but for case keep one order.
	folder.Write("Éclair", 1);
	folder.Write("éclair2", 1);
	folder.Write("APPLE.png", 1);
	ASSERT_EQ(Tracker::ListFolder(folder.Root(), nullptr, &entries), B_OK);
	// "APPLE.png" and "apple.png" fold to the same key, so the plain names decide, and "A" comes
	// before "a" in byte order. The list from the call before is replaced, not added to.
	EXPECT_EQ(Names(entries),
	          (std::vector<std::string>{"Alpha", "beta", "link-to-beta", "APPLE.png", "apple.png",
	                                    "Banana.jpg", "cherry.gif", "Éclair", "éclair2"}));
}

TEST(PanelEntriesTest, AFilterDecidesWhatIsListedAndAMissingFolderIsAnError)
{
	PanelFolder folder;
	JpegFilter filter;
	std::vector<PanelEntry> entries;
	ASSERT_EQ(Tracker::ListFolder(folder.Root(), &filter, &entries), B_OK);
	// "link-to-beta" passes although it is a link, so the stat given to the filter describes the
	// folder behind it.
	EXPECT_EQ(Names(entries),
	          (std::vector<std::string>{"Alpha", "beta", "link-to-beta", "Banana.jpg"}));
	EXPECT_TRUE(filter.fSawNode);
	EXPECT_TRUE(filter.fSawTypeText);

	EXPECT_NE(Tracker::ListFolder(folder.Path("nowhere"), nullptr, &entries), B_OK);
	// The list still held four rows from the call before; a failed listing empties it.
	EXPECT_TRUE(entries.empty());
	EXPECT_NE(Tracker::ListFolder(folder.Path("apple.png"), nullptr, &entries), B_OK);
}

TEST(PanelEntriesTest, SizesReadInBinaryUnits)
{
	struct Case
	{
		off_t size;
		const char* text;
	};
	// 1023 is the last size given in bytes; 1536 / 1024 gives 1.5. TiB is the largest unit, so
	// 5000 of them are not turned into anything bigger. The cast to off_t comes before the shift,
	// as an int is too narrow to shift by 40.
	for (const Case& c :
	     {Case{0, "0 bytes"}, Case{1, "1 byte"}, Case{1023, "1023 bytes"}, Case{1024, "1.0 KiB"},
	      Case{1536, "1.5 KiB"}, Case{5 * 1024 * 1024, "5.0 MiB"}, Case{off_t(3) << 40, "3.0 TiB"},
	      Case{off_t(5000) << 40, "5000.0 TiB"}})
		EXPECT_EQ(Tracker::FormatSize(c.size), c.text) << c.size;
}

TEST(PanelEntriesTest, ClicksAndArrowsSelectSinglyRangesAndToggles)
{
	std::vector<PanelEntry> rows = Rows({"a", "b", "c", "d", "e"});
	// The selection works on the caller's list through a pointer, so the rows must outlive it.
	PanelSelection selection(&rows);
	selection.SelectOnly(1);
	selection.ExtendTo(3);
	EXPECT_EQ(selection.Selected(), (std::vector<int32>{1, 2, 3}));
	selection.ExtendTo(0); // the range turns around its anchor
	EXPECT_EQ(selection.Selected(), (std::vector<int32>{0, 1}));
	// Toggling 4 adds it and toggling 0 takes it away, which turns {0, 1} into {1, 4}. The cursor
	// ends on 0, though that row is no longer selected.
	selection.Toggle(4);
	selection.Toggle(0);
	EXPECT_EQ(selection.Selected(), (std::vector<int32>{1, 4}));

	selection.MoveBy(1, false); // from the cursor, the row toggled last
	EXPECT_EQ(selection.Selected(), std::vector<int32>{1});
	selection.MoveTo(4, false);
	selection.MoveBy(1, false); // past the end: stays
	EXPECT_EQ(selection.Selected(), std::vector<int32>{4});
	// The plain move to 4 has set the anchor there, so extending two rows up selects 2 to 4.
	selection.MoveBy(-2, true);
	EXPECT_EQ(selection.Selected(), (std::vector<int32>{2, 3, 4}));
	// A target before the first row is clamped to 0.
	selection.MoveTo(-7, false);
	EXPECT_EQ(selection.Selected(), std::vector<int32>{0});

	// Without multiple selection every gesture selects one row.
	selection.SetMultiple(false);
	// Under this setting extending and toggling act like a plain click, and so does a move that
	// asks to extend.
	selection.ExtendTo(3);
	selection.Toggle(2);
	EXPECT_EQ(selection.Selected(), std::vector<int32>{2});
	selection.MoveBy(1, true);
	EXPECT_EQ(selection.Selected(), std::vector<int32>{3});

	selection.Reset();
	EXPECT_EQ(selection.CountSelected(), 0);
	EXPECT_EQ(selection.Cursor(), -1);
	selection.MoveBy(1, false); // nothing under the cursor: the first row
	EXPECT_EQ(selection.Selected(), std::vector<int32>{0});

	// With no rows there is nothing to clamp to, so moving and selecting must leave the selection
	// empty.
	std::vector<PanelEntry> none;
	PanelSelection empty(&none);
	empty.MoveBy(1, false);
	empty.SelectOnly(0);
	EXPECT_EQ(empty.CountSelected(), 0);
}

TEST(PanelEntriesTest, TypeAheadFindsThePrefixIgnoringCaseUntilAPause)
{
	std::vector<PanelEntry> rows = Rows({"Alpha", "apple.png", "Banana.jpg", "band", "Éclair"});
	PanelSelection selection(&rows);
	// The time is passed in, so the test makes up its own clock in microseconds and never has to
	// wait.
	bigtime_t t = 10000000;
	EXPECT_TRUE(selection.TypeAhead("b", t));
	EXPECT_EQ(selection.Cursor(), 2);
	// The letters add up to "ba", "ban" and "band". "Banana.jpg" fits until the last one, which
	// moves the cursor on to row 3.
	EXPECT_TRUE(selection.TypeAhead("A", t + 100000));
	EXPECT_TRUE(selection.TypeAhead("n", t + 200000));
	EXPECT_TRUE(selection.TypeAhead("d", t + 300000));
	EXPECT_EQ(selection.Cursor(), 3) << "\"band\"";
	// A prefix nothing has keeps the selection.
	EXPECT_FALSE(selection.TypeAhead("x", t + 400000));
	EXPECT_EQ(selection.Selected(), std::vector<int32>{3});
	// A movement ends the name; so does a pause.
	selection.MoveTo(4, false);
	// After the movement the search starts from "ap" alone and finds "apple.png".
	EXPECT_TRUE(selection.TypeAhead("ap", t + 500000));
	EXPECT_EQ(selection.Cursor(), 1);
	// One microsecond more than the pause after the last key, so "a" starts a new name and finds
	// "Alpha". Added to "ap" it would make "apa", which no row begins with.
	EXPECT_TRUE(selection.TypeAhead("a", t + 500000 + PanelSelection::kTypeAheadPause + 1));
	EXPECT_EQ(selection.Cursor(), 0);
	// The small letter finds "Éclair", so folding covers typed letters outside ASCII too.
	EXPECT_TRUE(selection.TypeAhead("é", t + 20 * PanelSelection::kTypeAheadPause));
	EXPECT_EQ(selection.Cursor(), 4);
}
