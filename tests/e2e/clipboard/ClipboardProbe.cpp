// A small program of the platform for the clipboard and drag tests: it puts
// a pattern bitmap on the system clipboard, reports what the clipboard holds
// as it changes, or shows a window whose view drags the pattern out and
// answers the drop target, as the viewer does. It reports on standard output,
// one line an event.
//
//	clipboard-probe copy WIDTH HEIGHT [noise] [quit]
//	clipboard-probe watch
//	clipboard-probe drag [big]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Autolock.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "Clipboard.h"
#include "ClipboardImages.h"
#include "DataIO.h"
#include "Directory.h"
#include "File.h"
#include "Mime.h"
#include "TranslatorRoster.h"
#include "View.h"
#include "Window.h"

namespace {

void Say(const std::string& line)
{
	std::printf("%s\n", line.c_str());
	std::fflush(stdout);
}

// The peak memory of this process in KiB, to show that a claim was refused
// before memory was made for it.
long PeakKilobytes()
{
	std::ifstream status("/proc/self/status");
	for (std::string line; std::getline(status, line);) {
		if (line.compare(0, 6, "VmHWM:") == 0)
			return std::atol(line.c_str() + 6);
	}
	return -1;
}

// The output type code of the first translator that writes mime from a bitmap.
uint32 TypeForMime(const char* mime)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	if (roster->GetAllTranslators(&ids, &count) != B_OK)
		return 0;
	std::unique_ptr<translator_id[]> owned(ids);
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		roster->GetOutputFormats(ids[i], &formats, &formatCount);
		for (int32 j = 0; j < formatCount; j++) {
			if (std::strcmp(formats[j].MIME, mime) == 0 && formats[j].type != B_TRANSLATOR_BITMAP)
				return formats[j].type;
		}
	}
	return 0;
}

// Drags the pattern out as the viewer drags a selection: every format a
// translator writes, then the generic file type.
class DragView : public BView
{
public:
	DragView(BRect frame, bool big)
	    : BView(frame, "drag", B_FOLLOW_ALL, B_WILL_DRAW),
	      fBitmap(big ? ClipboardTest::PatternBitmap(1200, 900, true)
	                  : ClipboardTest::PatternBitmap(64, 48))
	{
	}

	void Draw(BRect) override { DrawBitmap(fBitmap.get(), BPoint(0, 0)); }

	void MouseDown(BPoint where) override
	{
		BMessage drag(B_SIMPLE_DATA);
		drag.AddInt32("be:actions", B_COPY_TARGET);
		drag.AddString("be:clip_name", "Bitmap Clip");
		for (const char* type : {"image/png", "image/bmp"}) {
			drag.AddString("be:types", type);
			drag.AddString("be:filetypes", type);
			drag.AddString("be:type_descriptions", type);
		}
		drag.AddString("be:types", B_FILE_MIME_TYPE);
		DragMessage(&drag, new BBitmap(fBitmap.get()), B_OP_ALPHA, where);
		Say("dragging");
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_COPY_TARGET) {
			BView::MessageReceived(message);
			return;
		}
		const char* fileType = nullptr;
		const char* name = nullptr;
		entry_ref folder;
		if (message->FindString("be:filetypes", &fileType) == B_OK &&
		    message->FindRef("directory", &folder) == B_OK &&
		    message->FindString("name", &name) == B_OK) {
			BDirectory directory(&folder);
			BFile file(&directory, name, B_WRITE_ONLY);
			BBitmapStream stream(new BBitmap(fBitmap.get()));
			BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &file,
			                                        TypeForMime(fileType));
			Say(std::string("file ") + fileType);
			return;
		}
		const char* type = nullptr;
		if (message->FindString("be:types", &type) != B_OK)
			return;
		BBitmapStream stream(new BBitmap(fBitmap.get()));
		BMallocIO output;
		if (BTranslatorRoster::Default()->Translate(&stream, nullptr, nullptr, &output,
		                                            TypeForMime(type)) != B_OK)
			return;
		BMessage reply(B_MIME_DATA);
		reply.AddData(type, B_MIME_TYPE, output.Buffer(), output.BufferLength());
		message->SendReply(&reply);
		Say(std::string("data ") + type);
	}

private:
	std::unique_ptr<BBitmap> fBitmap;
};

class ProbeApp : public BApplication
{
public:
	explicit ProbeApp(std::vector<std::string> arguments)
	    : BApplication("application/x-vnd.vistel-clipboard-probe"), fArguments(std::move(arguments))
	{
	}

	void ReadyToRun() override
	{
		const std::string& mode = fArguments.at(0);
		if (mode == "copy")
			Copy();
		else if (mode == "watch")
			Watch();
		else if (mode == "drag")
			Drag();
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_CLIPBOARD_CHANGED)
			Report();
		else
			BApplication::MessageReceived(message);
	}

private:
	bool Has(const char* word) const
	{
		for (const std::string& argument : fArguments) {
			if (argument == word)
				return true;
		}
		return false;
	}

	void Copy()
	{
		int32 width = std::atoi(fArguments.at(1).c_str());
		int32 height = std::atoi(fArguments.at(2).c_str());
		std::unique_ptr<BBitmap> bitmap = ClipboardTest::PatternBitmap(width, height, Has("noise"));
		if (be_clipboard->Lock()) {
			be_clipboard->Clear();
			*be_clipboard->Data() = ClipboardTest::ArchivedBitmap(*bitmap);
			Say(be_clipboard->Commit() == B_OK ? "copied" : "not copied");
			be_clipboard->Unlock();
		}
		if (Has("quit"))
			PostMessage(B_QUIT_REQUESTED);
	}

	void Watch()
	{
		be_clipboard->StartWatching(be_app_messenger);
		Report();
	}

	// What a paste would take: an archived bitmap, with its size and pixels.
	void Report()
	{
		std::string line = "none";
		if (be_clipboard->Lock()) {
			BMessage data(*be_clipboard->Data());
			be_clipboard->Unlock();
			std::unique_ptr<BArchivable> object(BBitmap::Instantiate(&data));
			if (auto* bitmap = dynamic_cast<BBitmap*>(object.get())) {
				line = "bitmap " + std::to_string(bitmap->Bounds().IntegerWidth() + 1) + " " +
				       std::to_string(bitmap->Bounds().IntegerHeight() + 1) + " " +
				       std::to_string(ClipboardTest::Checksum(*bitmap));
			}
		}
		Say(line + " peak " + std::to_string(PeakKilobytes()));
	}

	void Drag()
	{
		auto* window = new BWindow(BRect(100, 100, 299, 299), "clipboard-probe", B_TITLED_WINDOW,
		                           B_NOT_RESIZABLE);
		window->AddChild(new DragView(window->Bounds(), Has("big")));
		window->Show();
		Say("shown");
	}

	std::vector<std::string> fArguments;
};

} // namespace

int main(int argc, char** argv)
{
	if (argc < 2)
		return 2;
	ProbeApp app(std::vector<std::string>(argv + 1, argv + argc));
	app.Run();
	return 0;
}
