// The image view tests' scratch home, BMP writer and window fixture.
#include "ViewTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <InterfaceDefs.h>
#include <TranslatorRoster.h>

#include "TempFolder.h"
#include "VistelConstants.h"

#include <filesystem>

namespace ViewTest {

namespace {

// Appends the low bytes of value, least significant first, as BMP headers need on any machine: 54
// in 4 bytes becomes 36 00 00 00 in hex. The count must not exceed 4, the size of value.
void PutLe(std::string& out, uint32 value, int bytes)
{
	for (int i = 0; i < bytes; i++)
		out += static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

// The test program's scratch home, removed when the program ends.
struct ScratchFolderOwner
{
	TestSupport::TempFolder folder{"view-test"};
	// Must stay declared after folder: members are initialised in order of declaration, and this
	// one reads folder. When no folder could be made it falls back to /tmp.
	std::string path = folder.Path().empty() ? std::string("/tmp") : folder.Path();

	ScratchFolderOwner()
	{
		// With the /tmp fallback the environment is left as it was.
		if (folder.Path().empty())
			return;
		setenv("HOME", path.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
		setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
		setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
	}
};

const std::string& ScratchFolder()
{
	// Built on the first call, so code that runs during static initialisation also gets a finished
	// folder and environment, whichever source file starts first.
	static const ScratchFolderOwner folder;
	return folder.path;
}

// Set up before any test builds a settings store.
static const std::string& sScratch = ScratchFolder();

void WriteBmp(const std::string& path, int32 width, int32 height,
              const std::function<rgb_color(int32 x, int32 y)>& color)
{
	// BMP rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes of pixels and rows
	// of 12, a width of 20 gives 60 and needs no padding.
	const uint32 rowBytes = (uint32(width) * 3 + 3) & ~3u;
	const uint32 pixelBytes = rowBytes * uint32(height);
	std::string out = "BM";
	// The pixels follow a file header of 14 bytes and an info header of 40, hence the 54 here and
	// in the offset field below.
	PutLe(out, 54 + pixelBytes, 4);
	PutLe(out, 0, 4);
	PutLe(out, 54, 4);
	PutLe(out, 40, 4);
	PutLe(out, uint32(width), 4);
	PutLe(out, uint32(height), 4);
	PutLe(out, 1, 2);
	PutLe(out, 24, 2);
	PutLe(out, 0, 4);
	PutLe(out, pixelBytes, 4);
	PutLe(out, 2835, 4);
	PutLe(out, 2835, 4);
	PutLe(out, 0, 4);
	PutLe(out, 0, 4);
	// A positive height in the header means that the rows are stored bottom up, so the last row is
	// written first. The colour function still gets y counted from the top.
	for (int32 y = height - 1; y >= 0; y--) {
		std::string row;
		for (int32 x = 0; x < width; x++) {
			rgb_color c = color(x, y);
			// The format stores each pixel as blue, green, red.
			row += static_cast<char>(c.blue);
			row += static_cast<char>(c.green);
			row += static_cast<char>(c.red);
		}
		row.resize(rowBytes, '\0');
		out += row;
	}
	// The stream is a temporary, so the file is flushed and closed before the function returns and
	// can be read at once. A failed write is not reported.
	std::ofstream(path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

std::string SolidBmp(int32 width, int32 height, rgb_color color)
{
	char name[96];
	// The name holds the size and the red, green and blue values. Colours that differ only in
	// alpha share one file, which is right because a 24-bit BMP stores no alpha.
	std::snprintf(name, sizeof(name), "/solid-%dx%d-%02x%02x%02x.bmp", int(width), int(height),
	              color.red, color.green, color.blue);
	std::string path = ScratchFolder() + name;
	std::ifstream existing(path);
	if (!existing.good())
		WriteBmp(path, width, height, [color](int32, int32) { return color; });
	return path;
}

void WriteText(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

std::string PagedFile(const std::string& path, int32 pages, color_space space)
{
	// The static makes the roster load the translators once per program. The result is kept, so a
	// failed load fails every test that calls this, not just the first.
	static const bool added =
	        BTranslatorRoster::Default()->AddTranslators(VISTEL_VIEW_TEST_TRANSLATORS) == B_OK;
	EXPECT_TRUE(added);
	char text[64];
	std::snprintf(text, sizeof(text), "VPAG %d %x\n", int(pages), unsigned(space));
	WriteText(path, text);
	return path;
}

entry_ref RefFor(const std::string& path)
{
	entry_ref ref;
	// A bad path marks the test as failed but does not stop it; the caller still gets a ref.
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
	return ref;
}

std::string TestData(const char* relative)
{
	return std::string(VISTEL_TESTDATA_DIR) + "/" + relative;
}

RecordingWindow::RecordingWindow(BRect frame) : BWindow(frame, "view test", B_TITLED_WINDOW, 0) {}

void RecordingWindow::MessageReceived(BMessage* message)
{
	if (message->what == MSG_SLIDE_SHOW) {
		fSlideShowRequests++;
		return;
	}
	if (message->what == MSG_UPDATE_STATUS || message->what == MSG_SELECTION) {
		// hasSelection starts out false and changes only if the message has the field, so a notice
		// without it looks the same as one that says false.
		Notice notice{message->what, false, {}, false};
		const char* status = nullptr;
		if (message->FindString("status", &status) == B_OK) {
			notice.hasStatus = true;
			notice.status = status;
		}
		bool selection = false;
		if (message->FindBool("has_selection", &selection) == B_OK)
			notice.hasSelection = selection;
		// Messages arrive on the window's thread while the test calls Take() from its own, so both
		// hold fLock around the list.
		std::lock_guard<std::mutex> lock(fLock);
		fNotices.push_back(notice);
		return;
	}
	BWindow::MessageReceived(message);
}

void RecordingWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	const bool invalidate = message->what == MSG_INVALIDATE;
	BWindow::DispatchMessage(message, handler);
	// Counted after the dispatch, so a test that sees the number rise knows that the handler has
	// already run.
	if (invalidate)
		fInvalidations++;
}

std::vector<RecordingWindow::Notice> RecordingWindow::Take()
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<Notice> notices;
	// Swapping with an empty list hands over each notice once; the next Take() starts from
	// nothing.
	notices.swap(fNotices);
	return notices;
}

std::atomic<int32> RecordingApp::sRecentNotices{0};

void RecordingApp::MessageReceived(BMessage* message)
{
	if (message->what == MSG_UPDATE_RECENT_DOCUMENTS) {
		sRecentNotices++;
		return;
	}
	BApplication::MessageReceived(message);
}

namespace {

TestSupport::HeadlessApp::Options RecordingOptions(VistelSettings* settings)
{
	TestSupport::HeadlessApp::Options options;
	// The lambda captures a bare pointer, so the caller must keep the store alive for as long as
	// the application uses it.
	options.makeApplication = [settings] { return new RecordingApp(settings); };
	return options;
}

// A store over a settings folder of its own, so that what one test leaves
// in its settings file is not read by the next.
std::unique_ptr<VistelSettings> FreshSettings()
{
	// The scratch home is the program's own, so a count names each uniquely.
	static int sCount = 0;
	std::string folder = ScratchFolder() + "/config-" + std::to_string(++sCount);
	std::error_code error;
	if (std::filesystem::create_directories(folder, error))
		setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
	return std::make_unique<VistelSettings>();
}

} // namespace

// fSettings is declared before fApp, so the store exists when the application is made and outlives
// it on destruction.
ViewFixture::ViewFixture() : fSettings(FreshSettings()), fApp(RecordingOptions(fSettings.get()))
{
	// Coordinates are inclusive: 0 to 399 is 400 pixels, and the vertical bar starts at 400. The
	// window is larger than the view by exactly the two bars.
	const float right = 399 + B_V_SCROLL_BAR_WIDTH;
	const float bottom = 299 + B_H_SCROLL_BAR_HEIGHT;
	fWindow = new RecordingWindow(BRect(50, 50, 50 + right, 50 + bottom));
	fView = new VistelView(BRect(0, 0, 399, 299), "image_view", B_FOLLOW_ALL,
	                       B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE | B_FRAME_EVENTS | B_PULSE_NEEDED);
	fWindow->AddChild(fView);
	fVertical = new BScrollBar(BRect(400, 0, right, 299), "vscroll", fView, 0, 0, B_VERTICAL);
	fHorizontal = new BScrollBar(BRect(0, 300, 399, bottom), "hscroll", fView, 0, 0, B_HORIZONTAL);
	fWindow->AddChild(fVertical);
	fWindow->AddChild(fHorizontal);
	fWindow->Show();
	fApp.WaitForIdle();
	// Showing the window can itself cause notices. Dropping them once all is idle lets a test
	// count only what it sets off.
	fWindow->Take();
	RecordingApp::sRecentNotices = 0;
}

ViewFixture::~ViewFixture()
{
	// Quit() needs the window locked and deletes it along with its child views, so fWindow, fView
	// and the bars must not be used afterwards.
	fWindow->Lock();
	fWindow->Quit();
	fApp.WaitForIdle();
}

void ViewFixture::Load(const std::string& path)
{
	entry_ref ref = RefFor(path);
	Lock();
	// Nothing here checks that the image loaded; a test that depends on it has to look at the
	// view's bitmap.
	fView->SetImage(&ref);
	Unlock();
}

void ViewFixture::Settle()
{
	fApp.WaitForIdle();
}

} // namespace ViewTest
