// Dragging out of a view: the display gets the offered types and the image,
// and another program's requests for data or a file reach the view as
// B_COPY_TARGET messages that it answers; a drop that no other program
// takes reaches the view under the pointer in the program's own windows.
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

TEST(ViewDragTest, ADropNoOtherProgramTakesReachesTheViewUnderThePointer)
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
