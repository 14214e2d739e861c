// Dragging out of a view: the display gets the offered types and the image,
// and another program's requests for data or a file reach the view as
// B_COPY_TARGET messages that it answers; a drop that no other program
// takes reaches the view under the pointer in the program's own windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Bitmap.h"
#include "DragFile.h"
#include "HeadlessApp.h"
#include "Mime.h"
#include "Path.h"
#include "TempFolder.h"
#include "TypeConstants.h"
#include "Views.h"

using TestSupport::HeadlessApp;

namespace {

class DraggingView : public BView
{
public:
	DraggingView(BRect frame, EventLog* log) : BView(frame, "dragging", B_FOLLOW_NONE, 0), fLog(log)
	{
	}

	void MouseDown(BPoint where) override
	{
		auto* image = new BBitmap(BRect(0, 0, 1999, 2), B_RGBA32);
		BMessage drag(B_SIMPLE_DATA);
		drag.AddString("be:types", "text/plain");
		drag.AddString("be:types", "image/png");
		drag.AddString("be:filetypes", "text/plain");
		drag.AddString("be:filetypes", "image/png");
		drag.AddString("be:types", B_FILE_MIME_TYPE);
		drag.AddString("be:clip_name", "Clip");
		DragMessage(&drag, image, B_OP_ALPHA, where);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_COPY_TARGET) {
			BView::MessageReceived(message);
			return;
		}
		entry_ref folder;
		const char* name = nullptr;
		const char* fileType = nullptr;
		if (message->FindRef("directory", &folder) == B_OK &&
		    message->FindString("name", &name) == B_OK &&
		    message->FindString("be:filetypes", &fileType) == B_OK) {
			BPath path(&folder);
			path.Append(name);
			// The platform made the file; the view opens it without creating.
			std::ofstream file(path.Path(), std::ios::in | std::ios::out);
			if (writeFiles)
				file << "file contents";
			fLog->Add(std::string("file ") + fileType + (file.is_open() ? "" : " missing"));
			return;
		}
		const char* type = nullptr;
		message->FindString("be:types", &type);
		fLog->Add(std::string("data ") + type);
		BMessage reply(B_MIME_DATA);
		reply.AddData(type, B_MIME_TYPE, "hello", 5);
		message->SendReply(&reply);
	}

	EventLog* fLog;
	bool writeFiles = true;
};

class ViewDragTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new BWindow(BRect(0, 0, 99, 99), "drag", B_TITLED_WINDOW, 0);
		fView = new DraggingView(BRect(0, 0, 99, 99), &fLog);
		fWindow->AddChild(fView);
		fWindow->Show();
		fApp.MoveMouse(fWindow, BPoint(10, 20));
		ASSERT_FALSE(fFolder.empty());
	}

	std::vector<std::string> FolderContents()
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(fFolder))
			names.push_back(entry.path().filename());
		return names;
	}

	EventLog fLog; // outlives the windows
	HeadlessApp fApp;
	BWindow* fWindow = nullptr;
	DraggingView* fView = nullptr;
	TestSupport::TempFolder fTemp{"drag"};
	const std::string& fFolder = fTemp.Path();
};

TEST_F(ViewDragTest, RequestsForDataReachTheView)
{
	fApp.Press();
	Display::DragRequest request;
	ASSERT_TRUE(fApp.Backend().DragInProgress(&request));
	EXPECT_EQ(request.source, fApp.IdOf(fWindow));
	// The generic file type is offered last, as the bytes of the file format.
	EXPECT_EQ(request.mimeTypes,
	          (std::vector<std::string>{"text/plain", "image/png", B_FILE_MIME_TYPE}));
	EXPECT_EQ(request.imageWidth, 1024);
	EXPECT_EQ(request.imageHeight, 3);
	EXPECT_TRUE(request.imageHasAlpha);
	EXPECT_EQ(request.hotSpot, (Display::IntPoint{10, 20}));
	EXPECT_EQ(request.fileName, "Clip.png");
	std::vector<uint8> data;
	ASSERT_EQ(fApp.Backend().TakeDrop("text/plain", &data), B_OK);
	EXPECT_EQ(std::string(data.begin(), data.end()), "hello");
	fApp.Release();
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"data text/plain"});

	fApp.Press();
	ASSERT_EQ(fApp.Backend().TakeDrop(B_FILE_MIME_TYPE, &data), B_OK);
	fApp.Release();
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"data image/png"});
}

TEST_F(ViewDragTest, AFileGoesUnderTheNameTheTargetChose)
{
	fApp.Press();
	ASSERT_TRUE(fApp.Backend().DragInProgress());
	ASSERT_EQ(fApp.Backend().TakeDropAsFile(fFolder), B_OK);
	fApp.Release();
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"file image/png"});
	EXPECT_EQ(FolderContents(), std::vector<std::string>{"Clip.png"});
	std::stringstream contents;
	contents << std::ifstream(std::string(fFolder) + "/Clip.png").rdbuf();
	EXPECT_EQ(contents.str(), "file contents");
}

TEST_F(ViewDragTest, AFailedWriteAndHostileNamesLeaveTheFolderAsItWas)
{
	// An existing file of that name survives a view that writes nothing.
	std::ofstream(std::string(fFolder) + "/keep.png") << "old";
	fView->writeFiles = false;
	fApp.Press();
	Display::DragRequest request;
	ASSERT_TRUE(fApp.Backend().DragInProgress(&request));
	EXPECT_NE(request.writeFile(fFolder, "keep.png"), B_OK);
	EXPECT_EQ(fLog.Take(), std::vector<std::string>{"file image/png"});
	for (const char* name : {"../x", "a/b", "..", ".", ""})
		EXPECT_EQ(request.writeFile(fFolder, name), B_BAD_VALUE) << name;
	EXPECT_NE(request.writeFile(std::string(fFolder) + "/missing", "x.png"), B_OK);
	fApp.Backend().CancelDrag();
	fApp.Release();
	EXPECT_TRUE(fLog.Take().empty());
	EXPECT_EQ(FolderContents(), std::vector<std::string>{"keep.png"});
	std::stringstream contents;
	contents << std::ifstream(std::string(fFolder) + "/keep.png").rdbuf();
	EXPECT_EQ(contents.str(), "old");
}

TEST(DragFileTest, ProposedNamesCarryTheFormatsExtension)
{
	struct Case
	{
		const char* clip;
		const char* type;
		const char* name;
	} cases[] = {
	        {"Bitmap Clip", "image/png", "Bitmap Clip.png"},
	        {"photo.png", "image/png", "photo.png"},
	        {"", "image/gif", "Clip.gif"},
	        {"../up", "image/png", "Clip.png"},
	        {"Clip", "image/x-vistel-unknown", "Clip.vistel-unknown"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Interface::ProposedFileName(c.clip, c.type), c.name) << c.clip << " " << c.type;
	EXPECT_EQ(Interface::ChosenFileType({"image/bmp", "image/png"}), "image/png");
	EXPECT_EQ(Interface::ChosenFileType({"image/bmp", "image/gif"}), "image/bmp");
}

// Takes drops: notes them, answers with the type it wants and notes the data.
class DropView : public BView
{
public:
	DropView(BRect frame, EventLog* log) : BView(frame, "drop", B_FOLLOW_NONE, 0), fLog(log) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SIMPLE_DATA && message->WasDropped()) {
			BPoint where = message->DropPoint();
			fLog->Add("dropped at " + std::to_string(int(where.x)) + "," +
			          std::to_string(int(where.y)));
			BMessage answer(B_COPY_TARGET);
			answer.AddString("be:types", "text/plain");
			message->SendReply(&answer, this);
			return;
		}
		if (message->what == B_MIME_DATA) {
			const void* bytes = nullptr;
			ssize_t size = 0;
			if (message->FindData("text/plain", B_MIME_TYPE, &bytes, &size) == B_OK)
				fLog->Add("got " + std::string(static_cast<const char*>(bytes), size_t(size)));
			return;
		}
		BView::MessageReceived(message);
	}

private:
	EventLog* fLog;
};

TEST(ViewDropTest, ADropNoOtherProgramTakesReachesTheViewUnderThePointer)
{
	EventLog log;
	HeadlessApp app;
	auto* source = new BWindow(BRect(0, 0, 99, 99), "drag", B_TITLED_WINDOW, 0);
	source->AddChild(new DraggingView(BRect(0, 0, 99, 99), &log));
	source->Show();
	auto* target = new BWindow(BRect(200, 0, 299, 99), "drop", B_TITLED_WINDOW, 0);
	target->AddChild(new DropView(BRect(10, 10, 89, 89), &log));
	target->Show();
	app.WaitForIdle();

	// Let go over the target's view: it gets the message, its answer goes
	// to the dragging view, whose reply comes back to it.
	app.MoveMouse(source, BPoint(10, 20));
	app.Press();
	ASSERT_TRUE(app.Backend().DragInProgress());
	app.Backend().MoveMouse({250, 50});
	app.Release();
	app.WaitForIdle();
	EXPECT_EQ(log.Take(),
	          (std::vector<std::string>{"dropped at 250,50", "data text/plain", "got hello"}));

	// Over the target window but outside its view, or over no window at
	// all: nothing.
	for (Display::IntPoint where : {Display::IntPoint{203, 3}, Display::IntPoint{500, 500}}) {
		app.MoveMouse(source, BPoint(10, 20));
		app.Press();
		app.Backend().MoveMouse(where);
		app.Release();
		app.WaitForIdle();
		EXPECT_TRUE(log.Take().empty()) << where.x;
	}

	// A drop another program took is not handed on as well.
	app.MoveMouse(source, BPoint(10, 20));
	app.Press();
	std::vector<uint8> data;
	ASSERT_EQ(app.Backend().TakeDrop("text/plain", &data), B_OK);
	app.Backend().MoveMouse({250, 50});
	app.Release();
	app.WaitForIdle();
	EXPECT_EQ(log.Take(), std::vector<std::string>{"data text/plain"});
}

} // namespace
