// Dragging out of a view: the display gets the offered types and the image,
// and another program's requests for data or a file reach the view as
// B_COPY_TARGET messages that it answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Bitmap.h"
#include "HeadlessApp.h"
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
		drag.AddString("be:types", "application/octet-stream");
		drag.AddString("be:filetypes", "text/plain");
		drag.AddString("be:clip_name", "clip.txt");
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
		if (message->FindRef("directory", &folder) == B_OK &&
		    message->FindString("name", &name) == B_OK) {
			BPath path(&folder);
			path.Append(name);
			std::ofstream(path.Path()) << "file contents";
			fLog->Add(std::string("file ") + name);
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
};

TEST(ViewDragTest, RequestsForDataAndFilesReachTheView)
{
	EventLog log; // outlives the windows
	HeadlessApp app;
	auto* window = new BWindow(BRect(0, 0, 99, 99), "drag", B_TITLED_WINDOW, 0);
	window->AddChild(new DraggingView(BRect(0, 0, 99, 99), &log));
	window->Show();
	app.MoveMouse(window, BPoint(10, 20));
	app.Press();

	Display::DragRequest request;
	ASSERT_TRUE(app.Backend().DragInProgress(&request));
	EXPECT_EQ(request.source, app.IdOf(window));
	EXPECT_EQ(request.mimeTypes, std::vector<std::string>{"text/plain"});
	EXPECT_EQ(request.imageWidth, 1024);
	EXPECT_EQ(request.imageHeight, 3);
	EXPECT_TRUE(request.imageHasAlpha);
	EXPECT_EQ(request.hotSpot, (Display::IntPoint{10, 20}));
	EXPECT_EQ(request.fileName, "clip.txt");
	std::vector<uint8> data;
	ASSERT_EQ(app.Backend().TakeDrop("text/plain", &data), B_OK);
	EXPECT_EQ(std::string(data.begin(), data.end()), "hello");
	app.Release();
	EXPECT_EQ(log.Take(), std::vector<std::string>{"data text/plain"});

	TestSupport::TempFolder folder("drag");
	app.Press();
	ASSERT_TRUE(app.Backend().DragInProgress());
	ASSERT_EQ(app.Backend().TakeDropAsFile(folder.Path()), B_OK);
	app.Release();
	EXPECT_EQ(log.Take(), std::vector<std::string>{"file clip.txt"});
	std::string file = folder / "clip.txt";
	std::stringstream contents;
	contents << std::ifstream(file).rdbuf();
	EXPECT_EQ(contents.str(), "file contents");
}

} // namespace
