// Printing from an image window in the real application on the headless
// display: page setup first, the print options dialog with its coupled
// fields driven by typing, the options saved and loaded through the
// settings, and the printed PDF's page and image placement read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Control.h"
#include "DialogDriver.h"
#include "Message.h"
#include "PdfFacts.h"
#include "TextControl.h"
#include "ViewerHarness.h"
#include "VistelConstants.h"
#include "VistelSettings.h"

using namespace TestSupport;
using namespace ViewerTest;

namespace {

// CUPS pointed at a server that is not there, so the print dialog offers
// the PDF file alone; Letter paper.
class PrintEnvironment
{
public:
	PrintEnvironment()
	{
		setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
		setenv("PAPERSIZE", "letter", 1);
	}
	~PrintEnvironment()
	{
		unsetenv("CUPS_SERVER");
		unsetenv("PAPERSIZE");
	}
};

// One viewer with one image window, started with the given settings file
// (none when empty).
struct PrintingViewer
{
	PrintingViewer(int32 width, int32 height, const BMessage* settings = nullptr)
	    : path(Prepare(home, width, height, settings)), app(ViewerOptions({path}))
	{
		WaitForLaunch(app);
		std::vector<VistelWindow*> windows = ImageWindows();
		window = windows.size() == 1 ? windows[0] : nullptr;
	}

	static std::string Prepare(TemporaryHome& home, int32 width, int32 height,
	                           const BMessage* settings)
	{
		if (settings != nullptr) {
			std::string flat(size_t(settings->FlattenedSize()), '\0');
			settings->Flatten(flat.data(), ssize_t(flat.size()));
			std::ofstream(home.File("config/Vistel_settings"), std::ios::binary) << flat;
		}
		return home.WriteQuadrantImage("image.png", width, height);
	}

	// "Print…": confirms the page setup when it is asked for and returns
	// the print options dialog, or nullptr when none opened.
	BWindow* OpenOptions(bool pageSetupFirst = true)
	{
		BMessenger(window).SendMessage(MSG_PREPARE_PRINT);
		if (pageSetupFirst) {
			BWindow* setup = WaitForActiveWindow(app, "Page Setup");
			if (setup == nullptr)
				return nullptr;
			Settle(setup);
			app.Backend().TypeKey("\n");
		}
		BWindow* options = WaitForActiveWindow(app, "Print Options");
		if (options != nullptr)
			Settle(options);
		return options;
	}

	// Presses "Job Setup", then answers the print dialog with keys (Enter
	// keeps the offered file, $HOME/image.pdf).
	void JobSetupAndPrint(BWindow* options, const char* printKeys = "\n")
	{
		ClickInto(app, options, "job setup");
		BWindow* dialog = WaitForActiveWindow(app, "Print");
		ASSERT_NE(dialog, nullptr);
		Settle(dialog);
		app.Backend().TypeKey(printKeys);
		app.WaitForIdle();
	}

	std::string FieldText(BWindow* options, const char* name)
	{
		BAutolock lock(options);
		auto* field = dynamic_cast<BTextControl*>(options->FindView(name));
		return field != nullptr ? field->Text() : "(none)";
	}

	std::string SelectedRadio(BWindow* options)
	{
		BAutolock lock(options);
		std::string selected;
		for (const char* name : {"fit_to_page", "zoom_factor", "dpi", "width_and_height"}) {
			auto* radio = dynamic_cast<BControl*>(options->FindView(name));
			if (radio != nullptr && radio->Value() == B_CONTROL_ON)
				selected += name;
		}
		return selected;
	}

	std::string Pdf() const { return home.File("image.pdf"); }

	PrintEnvironment environment;
	TemporaryHome home;
	std::string path;
	TestSupport::HeadlessApp app;
	VistelWindow* window = nullptr;
};

BMessage StoredOptions(int32 option, std::initializer_list<std::pair<const char*, float>> values)
{
	BMessage settings('Vset');
	settings.AddInt32("PO:Option", option);
	for (const auto& [name, value] : values)
		settings.AddFloat(name, value);
	return settings;
}

} // namespace

TEST(VistelWindowPrintTest, TheDialogOpensBesideTheWindowAndCouplesItsFieldsThroughTyping)
{
	PrintingViewer viewer(1000, 800);
	ASSERT_NE(viewer.window, nullptr);
	BWindow* options = viewer.OpenOptions();
	ASSERT_NE(options, nullptr);
	{
		BAutolock lock(options);
		BAutolock windowLock(viewer.window);
		EXPECT_EQ(options->Frame().LeftTop(), viewer.window->Frame().LeftTop() + BPoint(30, 50));
	}
	EXPECT_EQ(viewer.SelectedRadio(options), "fit_to_page");
	EXPECT_EQ(viewer.FieldText(options, "zoom_factor_text"), "100");
	EXPECT_EQ(viewer.FieldText(options, "dpi_text"), "72");
	EXPECT_EQ(viewer.FieldText(options, "width"), "1000");
	EXPECT_EQ(viewer.FieldText(options, "height"), "800");

	struct Case
	{
		const char* field;
		const char* typed;
		const char* partner;
		const char* shown;
	};
	const Case cases[] = {
	        {"zoom_factor_text", "1", "dpi_text", "7200"},
	        {"zoom_factor_text", "150", "dpi_text", "48"},
	        {"dpi_text", "300", "zoom_factor_text", "24"},
	        {"width", "500", "height", "400"},
	};
	for (const Case& c : cases) {
		RetypeField(viewer.app, options, c.field, c.typed);
		EXPECT_EQ(viewer.FieldText(options, c.field), c.typed);
		EXPECT_EQ(viewer.FieldText(options, c.partner), c.shown) << c.field << " " << c.typed;
	}
	// Editing numbers selects no radio button.
	EXPECT_EQ(viewer.SelectedRadio(options), "fit_to_page");

	// The close box reports -1: nothing is saved, printed or changed.
	viewer.app.Backend().RequestClose(BWindow::Private(options).DisplayId());
	viewer.app.WaitForIdle();
	EXPECT_EQ(ShownTitled(viewer.app, "Print"), Display::kNoWindow);
	VistelSettings* store = static_cast<VistelApp*>(viewer.app.Application())->Settings();
	ASSERT_TRUE(store->Lock());
	EXPECT_EQ(store->GetFloat("PO:ZoomFactor", -1), -1);
	store->Unlock();
	options = viewer.OpenOptions(false);
	ASSERT_NE(options, nullptr);
	EXPECT_EQ(viewer.FieldText(options, "zoom_factor_text"), "100");
	EXPECT_EQ(viewer.FieldText(options, "dpi_text"), "72");
}

TEST(VistelWindowPrintTest, CancellingTheFirstPageSetupOpensNothing)
{
	PrintingViewer viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	BMessenger(viewer.window).SendMessage(MSG_PREPARE_PRINT);
	BWindow* setup = WaitForActiveWindow(viewer.app, "Page Setup");
	ASSERT_NE(setup, nullptr);
	Settle(setup);
	viewer.app.Backend().TypeKey("\x1b");
	viewer.app.WaitForIdle();
	EXPECT_EQ(ShownTitled(viewer.app, "Print Options"), Display::kNoWindow);
	// The next "Print…" asks for the page setup again.
	EXPECT_NE(viewer.OpenOptions(), nullptr);
}

TEST(VistelWindowPrintTest, ThePrintedImageIsPlacedAndScaledAsTheOptionSays)
{
	struct Case
	{
		const char* what;
		int32 width, height;
		BMessage stored;
		const char* radio;      // selected when the dialog opens
		const char* typedWidth; // typed into the width field, or nullptr
		double printedWidth, printedHeight;
	};
	const Case cases[] = {
	        {"fit, wide", 1000, 500, BMessage(), "fit_to_page", nullptr, 540, 270},
	        {"fit, tall", 500, 1000, BMessage(), "fit_to_page", nullptr, 360, 720},
	        // A stored zoom factor without a DPI: the DPI follows it.
	        {"zoom 0.5", 1000, 500, StoredOptions(1, {{"PO:ZoomFactor", 0.5f}}), "zoom_factor",
	         nullptr, 500, 250},
	        {"300 DPI", 1000, 500, StoredOptions(2, {{"PO:DPI", 300}}), "dpi", nullptr, 240, 120},
	        {"option 4, width typed", 1000, 500, StoredOptions(4, {}), "width_and_height", "300",
	         300, 150},
	        {"option 7", 1000, 500, StoredOptions(7, {}), "", nullptr, 1000, 500},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		PrintingViewer viewer(c.width, c.height, c.stored.IsEmpty() ? nullptr : &c.stored);
		ASSERT_NE(viewer.window, nullptr);
		BWindow* options = viewer.OpenOptions();
		ASSERT_NE(options, nullptr);
		EXPECT_EQ(viewer.SelectedRadio(options), c.radio);
		if (std::string(c.what) == "zoom 0.5") {
			EXPECT_EQ(viewer.FieldText(options, "zoom_factor_text"), "50");
			EXPECT_EQ(viewer.FieldText(options, "dpi_text"), "144");
		}
		if (c.typedWidth != nullptr)
			RetypeField(viewer.app, options, "width", c.typedWidth);
		viewer.JobSetupAndPrint(options);

		PdfFacts facts = ReadPdf(viewer.Pdf());
		EXPECT_EQ(facts.pages, 1);
		EXPECT_EQ(facts.pageWidth, 612);
		EXPECT_EQ(facts.pageHeight, 792);
		ASSERT_EQ(facts.images.size(), 1u);
		EXPECT_EQ(facts.images[0].width, c.width);
		EXPECT_EQ(facts.images[0].height, c.height);
		// pdfimages rounds the resolution to whole pixels per inch.
		EXPECT_NEAR(72.0 * c.width / facts.images[0].xppi, c.printedWidth, c.printedWidth * 0.005);
		// At two pixels per point; the renderer may add one pixel at an edge.
		InkBox ink = InkOnFirstPage(viewer.Pdf(), viewer.home.File("ink"), 144);
		EXPECT_NEAR(ink.left / 2.0, 36, 0.5);
		EXPECT_NEAR(ink.top / 2.0, 36, 0.5);
		// Whatever reaches past the paper is not seen on it.
		EXPECT_NEAR(ink.right / 2.0, std::min(36 + c.printedWidth, 612.0), 0.5);
		EXPECT_NEAR(ink.bottom / 2.0, std::min(36 + c.printedHeight, 792.0), 0.5);
	}
}

TEST(VistelWindowPrintTest, OptionsConfirmedInTheDialogStaySavedWhenThePrintDialogIsCancelled)
{
	PrintingViewer viewer(1000, 500);
	ASSERT_NE(viewer.window, nullptr);
	BWindow* options = viewer.OpenOptions();
	ASSERT_NE(options, nullptr);
	ClickInto(viewer.app, options, "zoom_factor", BPoint(20, 5));
	EXPECT_EQ(viewer.SelectedRadio(options), "zoom_factor");
	RetypeField(viewer.app, options, "zoom_factor_text", "50");
	viewer.JobSetupAndPrint(options, "\x1b");

	EXPECT_FALSE(std::filesystem::exists(viewer.Pdf()));
	VistelSettings* store = static_cast<VistelApp*>(viewer.app.Application())->Settings();
	ASSERT_TRUE(store->Lock());
	EXPECT_EQ(store->GetInt32("PO:Option", -1), 1);
	EXPECT_FLOAT_EQ(store->GetFloat("PO:ZoomFactor", -1), 0.5f);
	EXPECT_FLOAT_EQ(store->GetFloat("PO:DPI", -1), 144);
	EXPECT_FLOAT_EQ(store->GetFloat("PO:Width", -1), 1000);
	EXPECT_FLOAT_EQ(store->GetFloat("PO:Height", -1), 500);
	store->Unlock();
}
