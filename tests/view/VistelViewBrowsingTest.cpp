// Stepping through a folder in the order of the names ignoring case, the
// keys that do so, the page asked for while identifying, and the slide show
// counted in pulses.
#include "ViewTestSupport.h"

#include <filesystem>
#include <fstream>

#include <Bitmap.h>

#include "VistelConstants.h"

using namespace ViewTest;

namespace {

std::string MakeFolder(const char* name)
{
	std::string folder = ScratchFolder() + "/" + name;
	// The scratch home is shared by the whole program, so files left by an earlier test would turn
	// up as neighbours while browsing.
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	return folder;
}

void CopyInto(const std::string& folder, const char* source, const char* leaf)
{
	// Throws if the source is missing or the leaf already exists, so the folder has to be fresh.
	std::filesystem::copy_file(TestData(source), folder + "/" + leaf);
}

// A plain function, like the two after it, so that Step() can take it as a pointer and hold the
// lock around the call.
bool NextOf(VistelView* view)
{
	return view->NextFile();
}

bool PrevOf(VistelView* view)
{
	return view->PrevFile();
}

bool FirstOf(VistelView* view)
{
	return view->FirstFile();
}

class BrowsingTest : public ViewFixture
{
protected:
	// b.png, A.jpg, c.txt and D.gif: sorted ignoring case, c.txt between the
	// images is no image.
	void MakeMixedFolder()
	{
		// Ignoring case the order is A.jpg, b.png, c.txt, D.gif. Sorted by bytes, D.gif would come
		// before b.png, so the tests can tell the two orders apart.
		fFolder = MakeFolder("mixed");
		CopyInto(fFolder, "pngsuite/basn2c08.png", "b.png");
		CopyInto(fFolder, "exif-orientation/generated/orient-1.jpg", "A.jpg");
		WriteText(fFolder + "/c.txt", "not an image\n");
		CopyInto(fFolder, "gif/giflib/solid2.gif", "D.gif");
	}

	std::string Shown()
	{
		BString name;
		Lock();
		fView->GetName(&name);
		// Name and bitmap are read under one lock, so they belong to the same moment. Without a
		// bitmap the name is not trusted and "(none)" is returned.
		const bool loaded = fView->GetBitmap() != nullptr;
		Unlock();
		return loaded ? name.String() : "(none)";
	}

	// Runs a browsing call with the window locked.
	bool Step(bool (*call)(VistelView*))
	{
		Lock();
		const bool found = call(fView);
		Unlock();
		return found;
	}

	void PulseTimes(int32 count)
	{
		// Pulses are sent by hand, so the slide show tests count pulses and do not depend on the
		// clock.
		for (int32 i = 0; i < count; i++)
			fApp.Pulse(fWindow);
	}

	std::string fFolder;
};

} // namespace

TEST_F(BrowsingTest, NextAndPreviousFollowTheNamesIgnoringCaseAndSkipNonImages)
{
	MakeMixedFolder();
	Load(fFolder + "/A.jpg");
	ASSERT_EQ(Shown(), "A.jpg");
	// A.jpg is the first image: stepping back reports false and keeps it shown instead of wrapping
	// to D.gif.
	EXPECT_FALSE(Step(PrevOf));
	EXPECT_EQ(Shown(), "A.jpg");
	EXPECT_TRUE(Step(NextOf));
	EXPECT_EQ(Shown(), "b.png");
	EXPECT_TRUE(Step(NextOf));
	EXPECT_EQ(Shown(), "D.gif");
	EXPECT_FALSE(Step(NextOf));
	EXPECT_EQ(Shown(), "D.gif");
	EXPECT_TRUE(Step(PrevOf));
	EXPECT_EQ(Shown(), "b.png");
}

TEST_F(BrowsingTest, FirstFileNeverGivesTheShownFile)
{
	MakeMixedFolder();
	Load(fFolder + "/A.jpg");
	// A.jpg is first in the folder but is already shown, so the next image, b.png, is given. From
	// b.png the second call can go to A.jpg.
	EXPECT_TRUE(Step(FirstOf));
	EXPECT_EQ(Shown(), "b.png");
	EXPECT_TRUE(Step(FirstOf));
	EXPECT_EQ(Shown(), "A.jpg");
}

TEST_F(BrowsingTest, AFileGoneFromTheFolderHasNoNeighboursButAFirst)
{
	MakeMixedFolder();
	Load(fFolder + "/b.png");
	// The image is already in memory, so it stays shown. With its entry gone it has no place in
	// the order to step from, while the first file can be found without one.
	std::filesystem::remove(fFolder + "/b.png");
	EXPECT_FALSE(Step(NextOf));
	EXPECT_FALSE(Step(PrevOf));
	EXPECT_EQ(Shown(), "b.png");
	EXPECT_TRUE(Step(FirstOf));
	EXPECT_EQ(Shown(), "A.jpg");
}

TEST_F(BrowsingTest, CandidatesAreAskedForThePageShown)
{
	// On page 3 of a.vpag, b.vpag (one page) has no page 3 and is passed
	// over; c.vpag (five pages) is shown.
	fFolder = MakeFolder("paged");
	PagedFile(fFolder + "/a.vpag", 3);
	PagedFile(fFolder + "/b.vpag", 1);
	PagedFile(fFolder + "/c.vpag", 5);
	Load(fFolder + "/a.vpag");
	Lock();
	fView->GoToPage(3);
	ASSERT_EQ(fView->CurrentPage(), 3);
	Unlock();
	EXPECT_TRUE(Step(NextOf));
	EXPECT_EQ(Shown(), "c.vpag");
}

TEST_F(BrowsingTest, PageCountsBelowOneCountAsOnePage)
{
	fFolder = MakeFolder("counts");
	// 5 stays 5, while 0 and -3 are both reported as 1 and still have to give a bitmap.
	for (int32 pages : {5, 0, -3}) {
		SCOPED_TRACE(pages);
		Load(PagedFile(fFolder + "/" + std::to_string(pages) + ".vpag", pages));
		Lock();
		ASSERT_NE(fView->GetBitmap(), nullptr);
		EXPECT_EQ(fView->PageCount(), pages >= 1 ? pages : 1);
		Unlock();
	}
}

TEST_F(BrowsingTest, KeysStepThroughTheFolder)
{
	MakeMixedFolder();
	Load(fFolder + "/A.jpg");
	Lock();
	// Typed keys go to the view that has the focus.
	fView->MakeFocus(true);
	Unlock();
	struct Case
	{
		const char* bytes;
		const char* shown;
	};
	// Space and Enter go on, Backspace back; Page Up, Page Down, Home, End
	// and a character of two bytes do nothing.
	const Case cases[] = {{" ", "b.png"},    {"\n", "D.gif"},       {"\b", "b.png"},
	                      {"\x0b", "b.png"}, {"\x0c", "b.png"},     {"\x01", "b.png"},
	                      {"\x04", "b.png"}, {"\xc3\xa9", "b.png"}, {"\b", "A.jpg"}};
	// Each case starts from the image the last one left. The ignored keys must all stay on b.png,
	// and the closing Backspace to A.jpg shows that keys still work after them.
	for (const Case& c : cases) {
		fApp.TypeKey(c.bytes);
		EXPECT_EQ(Shown(), c.shown) << "after key " << int(uint8(c.bytes[0]));
	}
}

TEST_F(BrowsingTest, EscapeAsksToStopOnlyARunningSlideShow)
{
	Load(SolidBmp(20, 20, {10, 20, 30, 255}));
	Lock();
	fView->MakeFocus(true);
	Unlock();
	fApp.TypeKey("\x1b");
	EXPECT_EQ(fWindow->SlideShowRequests(), 0);
	Lock();
	fView->StartSlideShow();
	Unlock();
	fApp.TypeKey("\x1b");
	fApp.TypeKey("\x1b");
	// Escape only sends the request, and the recording window counts it without stopping the show.
	// The second press therefore finds it still running and asks again.
	EXPECT_EQ(fWindow->SlideShowRequests(), 2);
}

TEST_F(BrowsingTest, TheSlideShowStepsEveryDelayPulsesAndStartsOverAtTheEnd)
{
	MakeMixedFolder();
	Load(fFolder + "/A.jpg");
	Lock();
	ASSERT_EQ(fView->SlideShowDelay(), 30);
	fView->StartSlideShow();
	Unlock();
	// One pulse short of the delay, to pin the step to the 30th pulse exactly.
	PulseTimes(29);
	EXPECT_EQ(Shown(), "A.jpg");
	PulseTimes(1);
	EXPECT_EQ(Shown(), "b.png");
	PulseTimes(30);
	EXPECT_EQ(Shown(), "D.gif");
	// D.gif is the last image, so the show goes back to the first one, where NextFile() would
	// report false.
	PulseTimes(30);
	EXPECT_EQ(Shown(), "A.jpg");
	Lock();
	fView->StopSlideShow();
	Unlock();
	// A whole delay passes after the stop, enough for a step if the show were still running.
	PulseTimes(30);
	EXPECT_EQ(Shown(), "A.jpg");
}

TEST_F(BrowsingTest, TheDelayIsKeptInTenthsAndStored)
{
	MakeMixedFolder();
	Load(fFolder + "/A.jpg");
	Lock();
	fView->SetSlideShowDelay(2.5f);
	EXPECT_EQ(fView->SlideShowDelay(), 25);
	fView->StartSlideShow();
	Unlock();
	ASSERT_TRUE(fSettings->Lock());
	// The fallback of -1 cannot be mistaken for a stored delay if the key is missing.
	EXPECT_EQ(fSettings->GetInt32("SlideShowDelay", -1), 25);
	fSettings->Unlock();
	PulseTimes(24);
	EXPECT_EQ(Shown(), "A.jpg");
	PulseTimes(1);
	EXPECT_EQ(Shown(), "b.png");

	// A delay below a tenth steps on every pulse, from the next image on.
	Lock();
	// 0.05 seconds is half a tenth, which is kept as 0.
	fView->SetSlideShowDelay(0.05f);
	EXPECT_EQ(fView->SlideShowDelay(), 0);
	Unlock();
	// The wait begun when b.png appeared still runs its 25 pulses. Only after D.gif is shown does
	// the new delay of 0 apply, giving one step per pulse.
	PulseTimes(25);
	EXPECT_EQ(Shown(), "D.gif");
	PulseTimes(1);
	EXPECT_EQ(Shown(), "A.jpg");
	PulseTimes(1);
	EXPECT_EQ(Shown(), "b.png");
}

TEST_F(BrowsingTest, TheSlideShowGoesOnInAnInactiveWindow)
{
	MakeMixedFolder();
	Load(fFolder + "/A.jpg");
	Lock();
	// A tenth of a second is a delay of 1, so a single pulse is enough to step.
	fView->SetSlideShowDelay(0.1f);
	fView->StartSlideShow();
	Unlock();
	auto* other = new BWindow(BRect(600, 400, 700, 500), "other", B_TITLED_WINDOW, 0);
	other->Show();
	fApp.WaitForIdle();
	// The second window must really have taken the activation, or the step below would prove
	// nothing about inactive windows.
	ASSERT_FALSE(fWindow->IsActive());
	fApp.Pulse(fWindow);
	EXPECT_EQ(Shown(), "b.png");
	other->Lock();
	other->Quit();
}
