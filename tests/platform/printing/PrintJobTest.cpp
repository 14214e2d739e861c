// The print job: its settings and their defaults, the PDF that DrawView
// records (page size, images at their own pixel size, where things land),
// the file written in one step, and the print dialogs driven by keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "Autolock.h"
#include "Bitmap.h"
#include "DialogDriver.h"
#include "Font.h"
#include "HeadlessApp.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "PdfFacts.h"
#include "PrintJob.h"
#include "RadioButton.h"
#include "TempFolder.h"
#include "View.h"
#include "Window.h"
#include "WindowPrivate.h"

using namespace TestSupport;

namespace {

// A scratch folder that is also $HOME, with CUPS pointed at a server that
// is not there (the dialogs then offer the PDF file alone) and Letter paper.
class PrintJobTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fTemp.Path().empty());
		fFolder = fTemp.Path();
		// Saved before anything is changed, together with whether the variable was set at all, so
		// that TearDown can tell an empty variable from a missing one.
		for (const char* name : {"HOME", "CUPS_SERVER", "PAPERSIZE"}) {
			const char* old = getenv(name);
			fSaved.push_back({name, old != nullptr ? old : "", old != nullptr});
		}
		setenv("HOME", fFolder.c_str(), 1);
		setenv("CUPS_SERVER", (fFolder / "no-cups.sock").c_str(), 1);
		setenv("PAPERSIZE", "letter", 1);
	}

	void TearDown() override
	{
		for (const Saved& saved : fSaved) {
			if (saved.set)
				setenv(saved.name.c_str(), saved.value.c_str(), 1);
			else
				unsetenv(saved.name.c_str());
		}
	}

	std::string File(const std::string& name) const { return (fFolder / name).string(); }

	// Lists everything in the folder, so a temporary file left behind by a job shows up as an
	// extra name.
	std::set<std::string> FolderNames() const
	{
		std::set<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(fFolder))
			names.insert(entry.path().filename().string());
		return names;
	}

	// Settings that send the job to file without the print dialog.
	static BMessage* ToFile(const std::string& path, int32 orientation = 0)
	{
		// Allocated with new because the tests pass it straight to SetSettings, which takes
		// ownership, and do not free it.
		BMessage* settings = new BMessage();
		settings->AddString("paper", "Letter");
		// Sizes are in points, 72 to the inch: 612 by 792 is 8.5 by 11 inches, and the margins of
		// 36 below are half an inch.
		settings->AddFloat("paper_width", 612);
		settings->AddFloat("paper_height", 792);
		settings->AddInt32("orientation", orientation);
		for (const char* margin : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
			settings->AddFloat(margin, 36);
		settings->AddString("destination", "");
		settings->AddString("file", path.c_str());
		return settings;
	}

	struct Saved
	{
		std::string name;
		std::string value;
		bool set;
	};

	TestSupport::TempFolder fTemp{"printjob"};
	std::filesystem::path fFolder;
	std::vector<Saved> fSaved;
};

// Draws its bitmap at the origin, as a printed image view does, and a
// filled square when asked.
class PrintedView : public BView
{
public:
	// The bitmap is borrowed, so it must outlive the view.
	explicit PrintedView(BBitmap* bitmap)
	    : BView(bitmap->Bounds(), "printed", B_FOLLOW_NONE, B_WILL_DRAW), fBitmap(bitmap)
	{
	}

	void Draw(BRect) override
	{
		// Noted during the drawing itself, since IsPrinting is false again once the job's DrawView
		// has returned.
		sawPrinting = IsPrinting();
		if (square.IsValid()) {
			SetHighColor(200, 0, 0);
			FillRect(square);
			return;
		}
		DrawBitmap(fBitmap);
	}

	// Right and bottom lie before left and top, which makes the rect invalid; Draw then prints the
	// bitmap instead of a square.
	BRect square = BRect(0, 0, -1, -1);
	bool sawPrinting = false;

private:
	BBitmap* fBitmap;
};

std::unique_ptr<BBitmap> DarkBitmap(int32 width, int32 height)
{
	// The edges of a BRect are inclusive, hence the minus one: a width of 10 spans 0 to 9.
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	// The same value in every byte gives a dark grey, (48, 48, 48), which counts as ink on the
	// white page.
	memset(bitmap->Bits(), 0x30, size_t(bitmap->BitsLength()));
	return bitmap;
}

// Prints view's rect scaled by scale at the printable area's left-top.
void PrintOnePage(BPrintJob& job, BView* view, BRect rect, float scale)
{
	// Runs a whole job, so the file is complete when this returns. The view's scale is set just
	// around DrawView and put back to 1, which lets a test print the same view again.
	BRect printable = job.PrintableRect();
	job.BeginJob();
	view->SetScale(scale);
	job.DrawView(view, rect, printable.LeftTop());
	view->SetScale(1);
	job.SpoolPage();
	job.CommitJob();
}

} // namespace

TEST_F(PrintJobTest, SettingsFallBackToTheDefaultsForWhatIsMissingOrOutOfRange)
{
	BPrintJob job("settings");
	EXPECT_EQ(job.PaperRect(), BRect(0, 0, 612, 792));
	// Inclusive edges again: 612 - 36 - 1 = 575 and 792 - 36 - 1 = 755.
	EXPECT_EQ(job.PrintableRect(), BRect(36, 36, 575, 755));

	struct Case
	{
		const char* what;
		float width, height, margin;
		int32 orientation;
		BRect printable;
	};
	// Landscape swaps the sides, so A4 becomes 842 wide. Paper and margins fall back separately: a
	// sheet of one point turns into Letter but keeps its zero margins, giving 611 by 791. Margins
	// of 300 leave 612 - 600 = 12 points of width, which counts as no room, and the default
	// margins return.
	const Case cases[] = {
	        {"A4 landscape", 595, 842, 18, 1, BRect(18, 18, 842 - 18 - 1, 595 - 18 - 1)},
	        {"paper not a number", NAN, 842, 36, 0, BRect(36, 36, 575, 755)},
	        {"paper of a point", 1, 1, 0, 0, BRect(0, 0, 611, 791)},
	        {"negative margins", 612, 792, -5, 0, BRect(36, 36, 575, 755)},
	        {"margins leave no room", 612, 792, 300, 0, BRect(36, 36, 575, 755)},
	};
	for (const Case& c : cases) {
		BMessage* settings = new BMessage();
		settings->AddFloat("paper_width", c.width);
		settings->AddFloat("paper_height", c.height);
		settings->AddInt32("orientation", c.orientation);
		for (const char* margin : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
			settings->AddFloat(margin, c.margin);
		job.SetSettings(settings);
		EXPECT_EQ(job.PrintableRect(), c.printable) << c.what;
		// Settings returns a copy that the caller must delete. It has to be valid even after
		// values were refused, since the job hands out what it uses and not what it was given.
		std::unique_ptr<BMessage> copy(job.Settings());
		EXPECT_TRUE(job.IsSettingsMessageValid(copy.get())) << c.what;
	}
}

TEST_F(PrintJobTest, DrawViewEmbedsTheBitmapAtItsPixelSizeScaledByTheView)
{
	struct Case
	{
		int32 width, height;
		float scale;
		int32 orientation;
		InkBox ink; // in points on the page
		double pageWidth;
	};
	// The ink starts at the margins and grows by pixels times scale: 1000 * 0.54 = 540 points,
	// plus 36, ends at 576. The landscape case checks that the page, too, is turned, at 792 wide.
	const Case cases[] = {
	        {1000, 500, 0.54f, 0, {36, 36, 576, 306}, 612},
	        {500, 1000, 0.72f, 0, {36, 36, 396, 756}, 612},
	        {200, 100, 2.0f, 1, {36, 36, 436, 236}, 792},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.width);
		std::unique_ptr<BBitmap> bitmap = DarkBitmap(c.width, c.height);
		PrintedView view(bitmap.get());
		std::string path = File("page.pdf");
		BPrintJob job("page");
		job.SetSettings(ToFile(path, c.orientation));
		PrintOnePage(job, &view, bitmap->Bounds(), c.scale);
		EXPECT_TRUE(view.sawPrinting);
		EXPECT_FALSE(view.IsPrinting());

		PdfFacts facts = ReadPdf(path);
		EXPECT_EQ(facts.pages, 1);
		EXPECT_EQ(facts.pageWidth, c.pageWidth);
		ASSERT_EQ(facts.images.size(), 1u);
		EXPECT_EQ(facts.images[0].width, c.width);
		EXPECT_EQ(facts.images[0].height, c.height);
		// The scale changes the resolution and not the pixels: 1000 pixels over 540 points are 72
		// / 0.54, about 133 per inch.
		EXPECT_NEAR(facts.images[0].xppi, 72 / c.scale, 1);
		InkBox ink = InkOnFirstPage(path, File("ink"));
		EXPECT_EQ(ink.left, c.ink.left);
		EXPECT_EQ(ink.top, c.ink.top);
		EXPECT_EQ(ink.right, c.ink.right);
		EXPECT_EQ(ink.bottom, c.ink.bottom);
	}
}

TEST_F(PrintJobTest, ShapesLandWhereTheViewPutsThemScaledAndCutToTheRect)
{
	std::unique_ptr<BBitmap> bitmap = DarkBitmap(100, 100);
	PrintedView view(bitmap.get());
	struct Case
	{
		BRect square;
		float scale;
		InkBox ink;
	};
	// A square from 10 to 19 covers ten units, so at scale 1 it runs from 36 + 10 = 46 to 36 + 20
	// = 56. At scale 2 the offset within the view doubles as well, from 36 + 20 = 56 to 36 + 40 =
	// 76, while the margin stays 36.
	const Case cases[] = {
	        {BRect(10, 20, 19, 29), 1, {46, 56, 56, 66}},
	        {BRect(10, 20, 19, 29), 2, {56, 76, 76, 96}},
	        // Reaching past the printed rect (0..99) is cut at its edge.
	        {BRect(90, 0, 149, 9), 1, {126, 36, 136, 46}},
	};
	for (const Case& c : cases) {
		view.square = c.square;
		std::string path = File("shapes.pdf");
		BPrintJob job("shapes");
		job.SetSettings(ToFile(path));
		PrintOnePage(job, &view, BRect(0, 0, 99, 99), c.scale);
		InkBox ink = InkOnFirstPage(path, File("ink"));
		EXPECT_EQ(ink.left, c.ink.left) << c.scale;
		EXPECT_EQ(ink.top, c.ink.top) << c.scale;
		EXPECT_EQ(ink.right, c.ink.right) << c.scale;
		EXPECT_EQ(ink.bottom, c.ink.bottom) << c.scale;
		// No image in the file means the square was recorded as a shape, not as a picture of the
		// view.
		EXPECT_TRUE(ReadPdf(path).images.empty());
	}
}

TEST_F(PrintJobTest, PatternsAndTextArePrintedInTheViewsColours)
{
	// Draws a B_MIXED_COLORS square in red on blue, and a word.
	class PatternView : public BView
	{
	public:
		PatternView() : BView(BRect(0, 0, 99, 99), "pattern", B_FOLLOW_NONE, B_WILL_DRAW) {}

		void Draw(BRect) override
		{
			SetHighColor(255, 0, 0);
			SetLowColor(0, 0, 255);
			FillRect(BRect(0, 0, 7, 7), B_MIXED_COLORS);
			SetHighColor(0, 0, 0);
			// The face the test set-up installs.
			BFont font(be_plain_font);
			// Named outright so that the font check at the end of the test knows what to look for.
			font.SetFamilyAndStyle("DejaVu Sans", "Book");
			SetFont(&font);
			DrawString("Ink", BPoint(20, 40));
		}
	};
	PatternView view;
	std::string path = File("pattern.pdf");
	BPrintJob job("pattern");
	job.SetSettings(ToFile(path));
	// Each pattern pixel 4 points square, at the page's (36, 36).
	PrintOnePage(job, &view, view.Bounds(), 4);
	PageRaster page = RenderFirstPage(path, File("page"));
	// One raster pixel per point, so the positions below can be given in points.
	ASSERT_EQ(page.width, 612);
	// Row 0 of the pattern is 0xaa: bit 7, the leftmost pixel, is high.
	EXPECT_EQ(page.At(36 + 2, 36 + 2), 0xff0000u);
	// Each sample is taken in the middle of a 4-point pattern pixel: 2 lies in the first and 6 in
	// the second. The next row is shifted by one, so the colours swap.
	EXPECT_EQ(page.At(36 + 6, 36 + 2), 0x0000ffu);
	EXPECT_EQ(page.At(36 + 2, 36 + 6), 0x0000ffu);
	EXPECT_EQ(page.At(36 + 6, 36 + 6), 0xff0000u);
	// The word: black ink above its baseline at (36 + 80, 36 + 160).
	int black = 0;
	// The band begins well below the pattern, which ends at 36 + 32, so the count covers just the
	// word. Only pure black counts, and the softened edges of the letters do not.
	for (int y = 36 + 110; y < 36 + 162; y++) {
		for (int x = 36 + 80; x < 36 + 200; x++)
			black += page.At(x, y) == 0 ? 1 : 0;
	}
	EXPECT_GT(black, 100);
	// A font listed by pdffonts shows that the word was stored as text and not as pixels.
	EXPECT_NE(CommandOutput("pdffonts " + Quoted(path)).find("DejaVu"), std::string::npos);
}

TEST_F(PrintJobTest, TheFileIsReplacedOnlyWhenTheJobIsCommitted)
{
	std::string path = File("out.pdf");
	{
		// The inner block closes the stream, so the three bytes are on disk before a job looks at
		// the file.
		std::ofstream old(path);
		old << "old";
	}
	std::unique_ptr<BBitmap> bitmap = DarkBitmap(10, 10);
	PrintedView view(bitmap.get());

	BPrintJob cancelled("cancelled");
	cancelled.SetSettings(ToFile(path));
	cancelled.BeginJob();
	EXPECT_TRUE(cancelled.CanContinue());
	cancelled.DrawView(&view, bitmap->Bounds(), BPoint(36, 36));
	cancelled.SpoolPage();
	cancelled.CancelJob();
	// Cancelling after a spooled page must leave neither a temporary file nor a changed target,
	// which still holds the three bytes of "old".
	EXPECT_EQ(FolderNames(), std::set<std::string>{"out.pdf"});
	EXPECT_EQ(std::filesystem::file_size(path), 3u);

	BPrintJob job("committed");
	job.SetSettings(ToFile(path));
	job.BeginJob();
	job.DrawView(&view, bitmap->Bounds(), BPoint(36, 36));
	job.SpoolPage();
	// The page is already spooled, yet the old file is untouched; the new one takes its place in
	// CommitJob.
	EXPECT_EQ(std::filesystem::file_size(path), 3u);
	job.CommitJob();
	EXPECT_EQ(FolderNames(), std::set<std::string>{"out.pdf"});
	EXPECT_EQ(ReadPdf(path).pages, 1);
}

TEST_F(PrintJobTest, WithoutAChosenDestinationNothingIsRecorded)
{
	BPrintJob job("nowhere");
	// No settings were given and no dialog was run, so there is nowhere to print to. The later
	// calls must still be harmless: SpoolPage reports an error and CommitJob creates no file.
	job.BeginJob();
	EXPECT_FALSE(job.CanContinue());
	EXPECT_EQ(job.SpoolPage(), B_ERROR);
	job.CommitJob();
	EXPECT_TRUE(FolderNames().empty());
}

TEST_F(PrintJobTest, ThePrintDialogOffersOnlyThePdfFileWithoutACupsServer)
{
	HeadlessApp app;
	std::string typed = File("typed.pdf");
	struct Case
	{
		const char* keys; // typed after the file name; nullptr types none
		status_t status;
		const char* file;
	};
	const Case cases[] = {
	        {"\n", B_OK, "typed.pdf"},
	        {"\x1b", B_CANCELED, nullptr},
	};
	for (const Case& c : cases) {
		BPrintJob job("holiday.png");
		// Stays -1 when the driver finds no dialog, so the check for 1 below fails instead of
		// passing by accident.
		int32 choices = -1;
		// ConfigJob does not return until the dialog is closed, so the keys have to come from a
		// second thread.
		std::thread driver([&] {
			BWindow* dialog = WaitForActiveWindow(app, "Print");
			Settle(dialog);
			if (dialog == nullptr)
				return;
			{
				// Another thread's window must be locked while its views are read. The block
				// releases the lock before typing starts, because the dialog needs it to handle
				// the keys.
				BAutolock lock(dialog);
				choices = 0;
				// Runs at most once, so it adds one if the view exists. A "destination" view would
				// bring the count to two.
				for (BView* view = dialog->FindView("pdf"); view != nullptr; view = nullptr)
					choices++;
				if (dialog->FindView("destination") != nullptr)
					choices++;
			}
			// The file's name is selected: typing replaces it.
			TypeInto(app, dialog, typed);
			app.Backend().TypeKey(c.keys);
		});
		status_t status = job.ConfigJob();
		// Joined before choices is read, as the driver thread writes it.
		driver.join();
		EXPECT_EQ(status, c.status);
		EXPECT_EQ(choices, 1);
		std::unique_ptr<BMessage> settings(job.Settings());
		const char* file = nullptr;
		if (c.file != nullptr) {
			ASSERT_EQ(settings->FindString("file", &file), B_OK);
			EXPECT_EQ(std::string(file), File(c.file));
			const char* destination = nullptr;
			ASSERT_EQ(settings->FindString("destination", &destination), B_OK);
			EXPECT_STREQ(destination, "");
		} else {
			// The name was typed in this case too, but Escape must keep it out of the job's
			// settings.
			EXPECT_NE(settings->FindString("file", &file), B_OK);
		}
	}
}

TEST_F(PrintJobTest, PageSetupConfirmsTheDefaultsAndRefusesMarginsThatLeaveNoRoom)
{
	HeadlessApp app;
	BPrintJob job("page");
	std::thread driver([&] {
		BWindow* dialog = WaitForActiveWindow(app, "Page Setup");
		if (dialog == nullptr)
			return;
		Settle(dialog);
		// 600 on the left and the default 36 on the right exceed the width of 612, so this Enter
		// is refused. The three backspaces that follow erase "600" before 72 is typed.
		RetypeField(app, dialog, "margin_left", "600\n");
		// Still open: a left margin of 600 leaves nothing of Letter.
		TypeInto(app, dialog, "\b\b\b72");
		app.Backend().TypeKey("\n");
	});
	status_t status = job.ConfigPage();
	driver.join();
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(job.PaperRect(), BRect(0, 0, 612, 792));
	// Just the left edge moved; the other margins kept their default of 36.
	EXPECT_EQ(job.PrintableRect(), BRect(72, 36, 575, 755));
}

TEST_F(PrintJobTest, PageSetupTakesTheChosenPaperAndOrientation)
{
	HeadlessApp app;
	BPrintJob job("page");
	std::string first, title;
	// Reads the chosen paper from the menu bar's first item, under the window's lock. A missing
	// bar or item gives an empty string, so the comparison fails rather than the test crashing.
	auto paperTitle = [](BWindow* dialog) {
		BAutolock lock(dialog);
		auto* bar = dynamic_cast<BMenuBar*>(dialog->FindView("paper_bar"));
		return bar != nullptr && bar->ItemAt(0) != nullptr ? std::string(bar->ItemAt(0)->Label())
		                                                   : std::string();
	};
	std::thread driver([&] {
		BWindow* dialog = WaitForActiveWindow(app, "Page Setup");
		if (dialog == nullptr)
			return;
		Settle(dialog);
		first = paperTitle(dialog);
		// The last three of the standard sizes are A4, A5 and B5.
		ClickInto(app, dialog, "paper_bar", BPoint(250, 5));
		// Moving up from the end passes B5 and A5 and stops at A4, which Enter then takes.
		TypeInto(app, dialog, std::string(3, char(B_UP_ARROW)) + "\n");
		ClickInto(app, dialog, "landscape", BPoint(40, 5));
		// Read before the last Enter, while the dialog still exists.
		title = paperTitle(dialog);
		app.Backend().TypeKey("\n");
	});
	status_t status = job.ConfigPage();
	driver.join();
	EXPECT_EQ(status, B_OK);
	EXPECT_EQ(first, "Letter (8.5 × 11 in)");
	EXPECT_EQ(title, "A4 (210 × 297 mm)");
	// A4 is 595 by 842 points; landscape swaps the two.
	EXPECT_EQ(job.PaperRect(), BRect(0, 0, 842, 595));
	std::unique_ptr<BMessage> settings(job.Settings());
	const char* paper = nullptr;
	ASSERT_EQ(settings->FindString("paper", &paper), B_OK);
	// The settings hold the short name, not the menu label with its measurements.
	EXPECT_STREQ(paper, "A4");
}
