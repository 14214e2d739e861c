// Save As in the real application on the headless display: the save panel
// for a chosen format, one panel at a time while the window refuses to
// close, the image as the view holds it written through the translator, and
// a failing translator that leaves the user's old file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Bitmap.h"
#include "Entry.h"
#include "Menu.h"
#include "MenuItem.h"
#include "TextControl.h"
#include "TranslationDefs.h"
#include "TranslationUtils.h"
#include "VistelConstants.h"
#include "WindowFixture.h"

using namespace ViewerTest;

namespace {

// The "Save As…" item's message for the PNG format.
BMessage PngChoice(OneWindow& viewer)
{
	BAutolock lock(viewer.window);
	BMenu* saveAs = viewer.bar->SubmenuAt(0)->SubmenuAt(2);
	for (int32 i = 0; saveAs != nullptr && i < saveAs->CountItems(); i++) {
		BMessage* message = saveAs->ItemAt(i)->Message();
		int32 type = 0;
		if (message->FindInt32("be:type", &type) == B_OK && uint32(type) == B_PNG_FORMAT)
			return *message;
	}
	ADD_FAILURE() << "no PNG item in Save As";
	return BMessage();
}

// The shown windows that are neither image windows nor alerts: the save panels.
std::vector<BWindow*> ShownPanels()
{
	std::vector<BWindow*> panels;
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (dynamic_cast<VistelWindow*>(window) != nullptr || window->IsHidden())
			continue;
		panels.push_back(window);
	}
	return panels;
}

std::string Contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entries of folder whose names begin with a dot: temporary files left over.
int32 HiddenEntries(const std::string& folder)
{
	int32 count = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		if (entry.path().filename().string()[0] == '.')
			count++;
	}
	return count;
}

BMessage SaveRequest(const std::string& folder, const char* name, int32 translator, int32 type)
{
	BMessage request(MSG_SAVE_PANEL);
	entry_ref directory;
	EXPECT_EQ(get_ref_for_path(folder.c_str(), &directory), B_OK);
	request.AddRef("directory", &directory);
	request.AddString("name", name);
	request.AddInt32("be:translator", translator);
	request.AddInt32("be:type", type);
	return request;
}

} // namespace

TEST(VistelWindowSaveTest, SaveAsWritesTheRotatedImageOverTheOldFileThroughThePanel)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	std::string target = viewer.home.File("saved.png");
	{
		std::ofstream old(target, std::ios::binary);
		old << std::string(100000, 'x');
	}
	ASSERT_EQ(chmod(target.c_str(), 0600), 0);
	viewer.Command(MSG_ROTATE_90);

	BMessage choice = PngChoice(viewer);
	viewer.Send(&choice);
	std::vector<BWindow*> panels = ShownPanels();
	ASSERT_EQ(panels.size(), 1u) << "the save panel is open";
	{
		BAutolock lock(panels[0]);
		auto* name = dynamic_cast<BTextControl*>(panels[0]->FindView("name"));
		ASSERT_NE(name, nullptr);
		name->SetText("saved.png");
	}
	viewer.app.TypeKey("\n"); // Save
	viewer.app.TypeKey("\n"); // Replace the file that is there
	EXPECT_TRUE(ShownPanels().empty()) << "the panel closed when done";

	BBitmap* saved = BTranslationUtils::GetBitmap(target.c_str());
	ASSERT_NE(saved, nullptr);
	EXPECT_EQ(saved->Bounds(), BRect(0, 0, 79, 99)) << "rotated by 90 degrees";
	// Clockwise: the left-bottom quadrant comes to the left top.
	auto pixel = [&](int32 x, int32 y) {
		const uint8* p =
		        static_cast<const uint8*>(saved->Bits()) + y * saved->BytesPerRow() + x * 4;
		return uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
	};
	EXPECT_EQ(pixel(10, 10), kQuadrants[2]);
	EXPECT_EQ(pixel(70, 10), kQuadrants[0]);
	EXPECT_EQ(pixel(10, 90), kQuadrants[3]);
	delete saved;
	EXPECT_LT(Contents(target).size(), 100000u) << "the whole old content is gone";
	struct stat st;
	ASSERT_EQ(stat(target.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0600u) << "the replaced file keeps its permissions";
	EXPECT_EQ(HiddenEntries(viewer.home.File("")), 0) << "no temporary file is left";
	viewer.Command(MSG_CLOSE);
	EXPECT_TRUE(ImageWindows().empty()) << "with the panel gone the window closes";
}

TEST(VistelWindowSaveTest, OnePanelAtATimeAndTheWindowStaysWhileItIsOpen)
{
	OneWindow viewer(100, 80);
	ASSERT_NE(viewer.window, nullptr);
	BMessage choice = PngChoice(viewer);
	viewer.Send(&choice);
	ASSERT_EQ(ShownPanels().size(), 1u);
	BWindow* first = ShownPanels()[0];
	viewer.Send(&choice);
	EXPECT_EQ(ShownPanels(), std::vector<BWindow*>{first}) << "a second choice is ignored";

	viewer.Command(MSG_CLOSE);
	viewer.app.RequestClose(viewer.window);
	EXPECT_EQ(ImageWindows().size(), 1u) << "Close and the close box are refused";

	// A choice without its fields opens nothing, even with no panel open.
	viewer.app.TypeKey("\x1b"); // Cancel
	EXPECT_TRUE(ShownPanels().empty());
	BMessage bare(B_TRANSLATION_MENU);
	viewer.Send(&bare);
	EXPECT_TRUE(ShownPanels().empty());
	viewer.Send(&choice);
	EXPECT_EQ(ShownPanels().size(), 1u) << "after the panel closed a new one opens";
	viewer.app.TypeKey("\x1b");
	EXPECT_EQ(HiddenEntries(viewer.home.File("")), 0);
	viewer.app.RequestClose(viewer.window);
	EXPECT_TRUE(ImageWindows().empty());
}

TEST(VistelWindowSaveTest, AFailingTranslatorShowsTheAlertAndLeavesTheOldFile)
{
	AlertAnswerer answerer("");
	OneWindow viewer(100, 80, &answerer);
	ASSERT_NE(viewer.window, nullptr);
	std::string target = viewer.home.File("old.png");
	{
		std::ofstream old(target, std::ios::binary);
		old << "the user's picture";
	}
	BMessage choice = PngChoice(viewer);
	int32 translator = -1;
	ASSERT_EQ(choice.FindInt32("be:translator", &translator), B_OK);

	// A type the translator cannot write: it refuses.
	BMessage refused = SaveRequest(viewer.home.File(""), "old.png", translator, 'NONE');
	viewer.Send(&refused);
	EXPECT_EQ(answerer.Answered(), 1);
	EXPECT_EQ(answerer.Text(), "Error writing image file.");
	EXPECT_EQ(answerer.Buttons(), "OK");
	EXPECT_EQ(Contents(target), "the user's picture");
	EXPECT_EQ(HiddenEntries(viewer.home.File("")), 0) << "the temporary file is removed";

	// A request that lacks a field, or names a folder as the file, writes
	// nothing and shows nothing.
	BMessage partial = SaveRequest(viewer.home.File(""), "new.png", translator, B_PNG_FORMAT);
	partial.RemoveName("be:type");
	viewer.Send(&partial);
	std::filesystem::create_directory(viewer.home.File("folder.png"));
	BMessage folder = SaveRequest(viewer.home.File(""), "folder.png", translator, B_PNG_FORMAT);
	viewer.Send(&folder);
	EXPECT_EQ(answerer.Answered(), 1);
	EXPECT_FALSE(BEntry(viewer.home.File("new.png").c_str()).Exists());
	EXPECT_TRUE(BEntry(viewer.home.File("folder.png").c_str()).IsDirectory());

	// The same translator with its own type writes the file.
	BMessage good = SaveRequest(viewer.home.File(""), "old.png", translator, B_PNG_FORMAT);
	viewer.Send(&good);
	EXPECT_EQ(answerer.Answered(), 1);
	BBitmap* saved = BTranslationUtils::GetBitmap(target.c_str());
	ASSERT_NE(saved, nullptr);
	EXPECT_EQ(saved->Bounds(), BRect(0, 0, 99, 79));
	delete saved;
	answerer.Stop();
}
