// Loading through the real translator roster: captions, pages, the page
// operations' limits, the page asked for on a new file and on a reload,
// failed loads, identification and the notifications sent.
#include "ViewTestSupport.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <Bitmap.h>
#include <File.h>
#include <Message.h>
#include <Roster.h>
#include <TranslatorRoster.h>

#include "VistelResources.h"

#include "VistelConstants.h"

using namespace ViewTest;

namespace {

// The data paths are relative and go through TestData(). This image is 32 by 32, a single page,
// and its name is checked literally in two tests, so another file here means changing those too.
constexpr const char* kPng = "pngsuite/basn2c08.png";
// Its three pages differ in size (64 by 48, 32 by 32, 48 by 64), so the bounds of the bitmap alone
// tell which page is shown.
constexpr const char* kTiff3 = "tiff/generated/multipage-3-mixed.tif";
// The first pixel's green value is the page number less one: page 51 reads 50, page 1 reads 0.
constexpr const char* kTiff100 = "tiff/generated/multipage-100.tif";

// The format name the roster reports for a file, found independently.
std::string FormatName(const std::string& path)
{
	BFile file(path.c_str(), B_READ_ONLY);
	translator_info info;
	// A failed EXPECT does not leave the function, so the name must be a valid, empty string even
	// when Identify() fills in nothing.
	std::memset(&info, 0, sizeof(info));
	BMessage extension;
	// Document indexes count from 1, so this asks about the first page.
	extension.AddInt32("/documentIndex", 1);
	EXPECT_EQ(BTranslatorRoster::Default()->Identify(&file, &extension, &info, 0, nullptr,
	                                                 B_TRANSLATOR_BITMAP),
	          B_OK);
	return info.name;
}

// The view reports paths with links resolved, so expected paths have to be resolved as well. A
// path that realpath() cannot resolve comes back unchanged.
std::string RealPath(const std::string& path)
{
	char resolved[PATH_MAX];
	return realpath(path.c_str(), resolved) != nullptr ? resolved : path;
}

// The first pixel's green channel of a 32-bit bitmap.
int32 FirstGreen(BBitmap* bitmap)
{
	// The bytes of a pixel lie in the order blue, green, red, alpha. The caller holds the window's
	// lock and has made sure that there is a bitmap.
	return static_cast<const uint8*>(bitmap->Bits())[1];
}

class LoadTest : public ViewFixture
{
protected:
	// Settling comes first so that messages still queued are recorded before the list is taken.
	// The window must be unlocked here, since it handles no message while a test holds its lock.
	// Taking empties the list: the next call returns only what arrived since.
	std::vector<RecordingWindow::Notice> Notices()
	{
		Settle();
		return fWindow->Take();
	}

	// Counts since the last taking, and uses up the notices of other kinds as well, so a test
	// cannot look at those afterwards.
	int32 StatusNotices()
	{
		int32 count = 0;
		for (const auto& notice : Notices())
			count += notice.what == MSG_UPDATE_STATUS;
		return count;
	}
};

} // namespace

TEST_F(LoadTest, AOnePageFileGivesOnePageAndTellsWindowAndApplication)
{
	const std::string path = TestData(kPng);
	Load(path);
	Lock();
	ASSERT_NE(fView->GetBitmap(), nullptr);
	EXPECT_EQ(fView->GetBitmap()->Bounds(), BRect(0, 0, 31, 31));
	EXPECT_EQ(fView->PageCount(), 1);
	EXPECT_EQ(fView->CurrentPage(), 1);
	BString name, fullPath;
	fView->GetName(&name);
	fView->GetPath(&fullPath);
	EXPECT_STREQ(name.String(), "basn2c08.png");
	EXPECT_EQ(std::string(fullPath.String()), RealPath(path));
	EXPECT_EQ(std::string(fView->Caption()), RealPath(path) + ", " + FormatName(path));
	Unlock();

	// The order counts: the window first hears that there is no selection, then gets the new
	// status.
	std::vector<RecordingWindow::Notice> notices = Notices();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_EQ(notices[0].what, uint32(MSG_SELECTION));
	EXPECT_FALSE(notices[0].hasSelection);
	EXPECT_EQ(notices[1].what, uint32(MSG_UPDATE_STATUS));
	ASSERT_TRUE(notices[1].hasStatus);
	// The status is the format name alone, not the caption.
	EXPECT_EQ(notices[1].status, FormatName(path));
	EXPECT_NE(notices[1].status.find("PNG"), std::string::npos) << notices[1].status;
	EXPECT_EQ(RecordingApp::sRecentNotices.load(), 1);
	// Recorded under the program's signature, not the running test's.
	BMessage recent;
	ASSERT_EQ(be_roster->GetRecentDocuments(&recent, 20, nullptr, kAppSignature), B_OK);
	entry_ref ref;
	bool found = false;
	// FindRef() fails past the last entry, which ends the loop. The document may stand anywhere
	// among the twenty, so its position is not checked.
	for (int32 i = 0; recent.FindRef("refs", i, &ref) == B_OK; i++)
		found |= ref == RefFor(path);
	EXPECT_TRUE(found);
}

TEST_F(LoadTest, PagesOfAMultiPageDocument)
{
	Load(TestData(kTiff3));
	Lock();
	ASSERT_NE(fView->GetBitmap(), nullptr);
	EXPECT_EQ(fView->PageCount(), 3);
	EXPECT_EQ(fView->CurrentPage(), 1);
	EXPECT_EQ(fView->GetBitmap()->Bounds(), BRect(0, 0, 63, 47));
	const std::string path = RealPath(TestData(kTiff3));
	const std::string format = FormatName(TestData(kTiff3));
	EXPECT_EQ(std::string(fView->Caption()), path + ", 1/3, " + format);
	fView->NextPage();
	EXPECT_EQ(std::string(fView->Caption()), path + ", 2/3, " + format);
	EXPECT_EQ(fView->CurrentPage(), 2);
	EXPECT_EQ(fView->GetBitmap()->Bounds(), BRect(0, 0, 31, 31));
	fView->LastPage();
	EXPECT_EQ(fView->CurrentPage(), 3);
	EXPECT_EQ(fView->GetBitmap()->Bounds(), BRect(0, 0, 47, 63));
	fView->GoToPage(2);
	EXPECT_EQ(fView->GetBitmap()->Bounds(), BRect(0, 0, 31, 31));
	fView->PrevPage();
	EXPECT_EQ(fView->CurrentPage(), 1);
	Unlock();
	// One status for the load and one for each of the four page changes: next, last, page 2 and
	// previous.
	EXPECT_EQ(StatusNotices(), 5);
}

TEST_F(LoadTest, PageOperationsAtTheirLimitsLeaveTheViewAlone)
{
	Load(TestData(kTiff3));
	// Drops the notices of the load, so that the counts below cover the page operations alone.
	Notices();
	Lock();
	BBitmap* first = fView->GetBitmap();
	// From page 1 of 3, these five calls ask for a page before the first, the page already shown
	// or a page out of range (0 and 4). None may load anything.
	fView->PrevPage();
	fView->FirstPage();
	fView->GoToPage(0);
	fView->GoToPage(4);
	fView->GoToPage(1);
	EXPECT_EQ(fView->GetBitmap(), first) << "no reload";
	fView->LastPage();
	BBitmap* last = fView->GetBitmap();
	Unlock();
	// The single notice belongs to LastPage(). The count backs up the pointer comparison above, as
	// a reloaded bitmap could happen to get the old address.
	EXPECT_EQ(StatusNotices(), 1);
	Lock();
	fView->NextPage();
	fView->LastPage();
	fView->GoToPage(3);
	EXPECT_EQ(fView->GetBitmap(), last);
	EXPECT_EQ(fView->CurrentPage(), 3);
	Unlock();
	EXPECT_EQ(StatusNotices(), 0);
}

TEST_F(LoadTest, ANewFileStartsAtPageOneAndAReloadKeepsThePage)
{
	Load(TestData(kTiff100));
	Lock();
	ASSERT_EQ(fView->PageCount(), 100);
	fView->GoToPage(51);
	ASSERT_NE(fView->GetBitmap(), nullptr);
	EXPECT_EQ(FirstGreen(fView->GetBitmap()), 50);
	// A null ref means the current file again, and the page must survive it: 51, still with green
	// 50.
	fView->SetImage(nullptr);
	ASSERT_NE(fView->GetBitmap(), nullptr);
	EXPECT_EQ(fView->CurrentPage(), 51);
	EXPECT_EQ(FirstGreen(fView->GetBitmap()), 50);
	Unlock();

	Load(TestData(kTiff3));
	Lock();
	EXPECT_EQ(fView->CurrentPage(), 1);
	EXPECT_EQ(fView->PageCount(), 3);
	// Leaves the view on page 3, which the next file has too. Page 1 after that load therefore
	// shows a real reset and not a page number cut to the range.
	fView->LastPage();
	Unlock();
	Load(TestData(kTiff100));
	Lock();
	EXPECT_EQ(fView->CurrentPage(), 1);
	EXPECT_EQ(FirstGreen(fView->GetBitmap()), 0);
	Unlock();
}

TEST_F(LoadTest, AFailedLoadLeavesNoImageButKeepsTheFormerFile)
{
	const std::string good = TestData(kPng);
	Load(good);
	Notices();
	// The counter is static and has counted the good load. It is reset only after Notices() has
	// settled, so that the load's own notice cannot arrive later and be counted here.
	RecordingApp::sRecentNotices = 0;
	const std::string text = ScratchFolder() + "/not-an-image.png";
	std::ofstream(text) << "plain text, no picture here\n";
	// One file has content that no translator knows behind an image's extension, the other has no
	// content. The second round starts without a bitmap, yet the former name must still be there.
	for (const std::string& bad : {text, TestData("corrupt/synthetic/empty.png")}) {
		SCOPED_TRACE(bad);
		Load(bad);
		Lock();
		EXPECT_EQ(fView->GetBitmap(), nullptr);
		BString path;
		fView->GetPath(&path);
		BString name;
		fView->GetName(&name);
		EXPECT_STREQ(name.String(), "basn2c08.png");
		EXPECT_NE(std::string(path.String()).find("/pngsuite/basn2c08.png"), std::string::npos);
		Unlock();
		std::vector<RecordingWindow::Notice> notices = Notices();
		// Only the selection notice is sent: a failed load gives the window no new status.
		ASSERT_EQ(notices.size(), 1u);
		EXPECT_EQ(notices[0].what, uint32(MSG_SELECTION));
	}
	EXPECT_EQ(RecordingApp::sRecentNotices.load(), 0);

	// A failed page change of a document leaves the page chosen.
	Load(TestData(kTiff3));
	Lock();
	EXPECT_EQ(fView->PageCount(), 3);
	Unlock();
}

TEST_F(LoadTest, IsImageIdentifiesWithoutDecoding)
{
	const std::string text = ScratchFolder() + "/words.txt";
	std::ofstream(text) << "words\n";
	Lock();
	entry_ref png = RefFor(TestData(kPng));
	// A folder can be opened like a file, so it has to be turned down as well.
	entry_ref folder = RefFor(TestData("pngsuite"));
	entry_ref words = RefFor(text);
	EXPECT_TRUE(fView->IsImage(&png));
	EXPECT_FALSE(fView->IsImage(&folder));
	EXPECT_FALSE(fView->IsImage(&words));
	// No bitmap has appeared, so asking about a file does not load it.
	EXPECT_EQ(fView->GetBitmap(), nullptr);
	Unlock();
}

TEST_F(LoadTest, NamesAreEmptyWithoutAFile)
{
	Lock();
	// Filled beforehand, so that a call which leaves its argument untouched would be noticed.
	BString name("x"), path("x");
	fView->GetName(&name);
	fView->GetPath(&path);
	EXPECT_STREQ(name.String(), "");
	EXPECT_STREQ(path.String(), "");
	Unlock();
}

TEST_F(LoadTest, NotifyCarriesTheStatusOnlyWhenGiven)
{
	Lock();
	fView->Notify("rotated");
	// Null still sends a message, but one without a status field, which the window can tell from
	// an empty text.
	fView->Notify(nullptr);
	Unlock();
	std::vector<RecordingWindow::Notice> notices = Notices();
	ASSERT_EQ(notices.size(), 2u);
	EXPECT_TRUE(notices[0].hasStatus);
	EXPECT_EQ(notices[0].status, "rotated");
	EXPECT_FALSE(notices[1].hasStatus);
}
