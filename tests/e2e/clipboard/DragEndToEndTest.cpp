// Dragging out of a view of the platform into other programs: a drop target
// written here takes PNG data, and, as a file manager, has the file written
// into a folder it names; names that walk out of the folder write nothing.
// The probe's view drags and answers; xdotool moves the pointer.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ClipboardImages.h"
#include "DropTarget.h"
#include "Mime.h"
#include "ProbeProcess.h"
#include "TempFolder.h"
#include "X11Support.h"
#include "XScreen.h"

using namespace ClipboardTest;

namespace {

class DragEndToEndTest : public testing::Test
{
protected:
	void SetUp() override
	{
		if (SharedServer() == nullptr || !XTest::OnPath("xdotool"))
			GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed";
		std::vector<std::string> arguments = {ProbePath(), "drag"};
		if (std::string(testing::UnitTest::GetInstance()->current_test_info()->name())
		            .find("Large") != std::string::npos)
			arguments.push_back("big");
		fProbe = std::make_unique<Process>(arguments);
		ASSERT_EQ(fProbe->Line(), "shown");
		XTest::Screen screen;
		ASSERT_TRUE(
		        XTest::WaitFor([&] { return screen.Find("clipboard-probe", true) != 0; }, 10000));
		fProbeWindow = screen.Find("clipboard-probe", true);
		// Pressed only once the view has drawn, so that it is there to press.
		uint32 drawn = PatternPixel(10, 10, arguments.size() > 2) & 0xffffff;
		ASSERT_TRUE(XTest::WaitFor([&] { return screen.Pixel(110, 110) == drawn; }, 10000))
		        << std::hex << screen.Pixel(110, 110);
		ASSERT_FALSE(fTemp.Path().empty());
		fParent = fTemp.Path();
		fFolder = fParent + "/Pictures here";
		std::filesystem::create_directory(fFolder);
	}

	void TearDown() override { fProbe.reset(); }

	// Presses on the probe's view, drags onto the target and releases.
	void DragOnto(DropTarget& target)
	{
		ASSERT_TRUE(target.Mapped());
		ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "150", "150", "mousedown", "1"}), 0);
		ASSERT_EQ(fProbe->Line(), "dragging");
		ASSERT_EQ(XTest::Run({"xdotool", "mousemove", "300", "320", "mousemove", "450", "350"}), 0);
		ASSERT_TRUE(target.AnswerPosition());
		ASSERT_EQ(XTest::Run({"xdotool", "mouseup", "1"}), 0);
	}

	std::vector<std::string> Contents(const std::string& folder)
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(folder))
			names.push_back(entry.path().filename());
		std::sort(names.begin(), names.end());
		return names;
	}

	std::unique_ptr<Process> fProbe;
	xcb_window_t fProbeWindow = 0;
	TestSupport::TempFolder fTemp{"drop"};
	std::string fParent;
	std::string fFolder;
};

TEST_F(DragEndToEndTest, ADropTargetReceivesTheImageAsPNG)
{
	DropTarget target(400, 300);
	DragOnto(target);
	auto drop = target.AcceptUntilDrop();
	ASSERT_NE(drop, nullptr);
	// More than three types: the list is on the source window.
	EXPECT_EQ(target.enterFlags & 1, 1u);
	EXPECT_EQ(target.enterFlags >> 24, 5u);
	std::string list = target.Observer().Property(target.Source(), "XdndTypeList");
	std::vector<xcb_atom_t> types(list.size() / 4);
	memcpy(types.data(), list.data(), types.size() * 4);
	std::vector<xcb_atom_t> expected = {target.Atom("image/png"), target.Atom("image/bmp"),
	                                    target.Atom(B_FILE_MIME_TYPE),
	                                    target.Atom("XdndDirectSave0")};
	EXPECT_EQ(types, expected);
	EXPECT_EQ(target.Observer().Property(target.Source(), "XdndDirectSave0"), "Bitmap Clip.png");

	xcb_timestamp_t time = drop->data.data32[2];
	std::unique_ptr<BBitmap> png = Decode(Bytes(target.Convert("image/png", time)));
	ASSERT_NE(png, nullptr);
	EXPECT_EQ(Mismatches(*png, 64, 48), 0);
	EXPECT_EQ(fProbe->Line(), "data image/png");
	// A file manager that takes raw data gets the bytes of the file's format.
	std::unique_ptr<BBitmap> raw = Decode(Bytes(target.Convert(B_FILE_MIME_TYPE, time)));
	ASSERT_NE(raw, nullptr);
	EXPECT_EQ(Mismatches(*raw, 64, 48), 0);
	EXPECT_EQ(target.Convert("image/gif", time), "<refused>");
	target.Finish();
	// Our own windows take no drops.
	EXPECT_TRUE(target.Observer().Property(fProbeWindow, "XdndAware").empty());
}

TEST_F(DragEndToEndTest, DirectSaveWritesTheFileIntoTheFolderNamed)
{
	DropTarget target(400, 300);
	DragOnto(target);
	auto drop = target.AcceptUntilDrop();
	ASSERT_NE(drop, nullptr);
	xcb_timestamp_t time = drop->data.data32[2];
	std::string folderUri = "file://" + fParent + "/Pictures%20here";

	// Names that leave the folder, or hide a slash, write nothing.
	for (const char* name : {"/../x.png", "/a%2Fb.png", "/%2E%2E/y.png", "/"})
		EXPECT_EQ(target.DirectSave(folderUri + name, time), "E") << name;
	EXPECT_TRUE(Contents(fFolder).empty());
	EXPECT_EQ(Contents(fParent), std::vector<std::string>{"Pictures here"});

	EXPECT_EQ(target.DirectSave(folderUri + "/Chosen%20name.png", time), "S");
	EXPECT_EQ(fProbe->Line(), "file image/png");
	target.Finish();
	EXPECT_EQ(Contents(fFolder), std::vector<std::string>{"Chosen name.png"});
	std::ifstream file(fFolder + "/Chosen name.png", std::ios::binary);
	std::stringstream bytes;
	bytes << file.rdbuf();
	std::unique_ptr<BBitmap> written = Decode(Bytes(bytes.str()));
	ASSERT_NE(written, nullptr);
	EXPECT_EQ(Mismatches(*written, 64, 48), 0);
}

TEST_F(DragEndToEndTest, ALargeImageIsHandedOverByIncr)
{
	DropTarget target(400, 300);
	DragOnto(target);
	auto drop = target.AcceptUntilDrop();
	ASSERT_NE(drop, nullptr);
	std::string png = target.Convert("image/png", drop->data.data32[2]);
	EXPECT_EQ(target.incrReads, 1);
	target.Finish();
	std::unique_ptr<BBitmap> decoded = Decode(Bytes(png));
	ASSERT_NE(decoded, nullptr) << png.size();
	EXPECT_EQ(Mismatches(*decoded, 1200, 900, true), 0);
}

} // namespace
