// The selection through the clipboard and by dragging: copy in one window
// and paste in another at "be:location" or at (0, 0), cut, a clipboard
// without a bitmap, a drag dropped onto another view of the program that
// answers B_COPY_TARGET, a drop target of another program asking for data
// or a file, and the file names such a target may not give.
#include "ViewTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Clipboard.h>
#include <DataIO.h>
#include <Directory.h>
#include <Mime.h>
#include <Node.h>
#include <NodeInfo.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include "VistelConstants.h"

using namespace ViewTest;

namespace {

constexpr float kOrigin = 17;
constexpr rgb_color kRed = {200, 0, 0, 255};
constexpr rgb_color kBlue = {0, 0, 200, 255};

// Each pixel's colour tells its place: red = x * 2, green = y * 4.
rgb_color Place(int32 x, int32 y)
{
	return {uint8(x * 2), uint8(y * 4), 90, 255};
}

std::string PlacesBmp()
{
	const std::string path = ScratchFolder() + "/places.bmp";
	WriteBmp(path, 100, 50, Place);
	return path;
}

// Red and green of the pixel at (x, y) of a 32-bit bitmap.
std::pair<int, int> RedGreen(BBitmap* bitmap, int32 x, int32 y)
{
	const uint8* pixel =
	        static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow() + x * 4;
	return {pixel[2], pixel[1]};
}

// A second window with a view of its own, beside the fixture's.
struct SecondWindow
{
	SecondWindow(TestSupport::HeadlessApp& app, const std::string& path) : app(app)
	{
		window = new RecordingWindow(BRect(500, 50, 899, 349));
		view = new VistelView(BRect(0, 0, 399, 299), "image_view", B_FOLLOW_ALL,
		                      B_WILL_DRAW | B_FRAME_EVENTS | B_PULSE_NEEDED);
		window->AddChild(view);
		entry_ref ref = RefFor(path);
		view->SetImage(&ref);
		window->Show();
		app.WaitForIdle();
	}
	~SecondWindow()
	{
		window->Lock();
		window->Quit();
		app.WaitForIdle();
	}

	TestSupport::HeadlessApp& app;
	RecordingWindow* window;
	VistelView* view;
};

// A view of the program that takes drops: it notes the dragged message,
// answers with the type it wants and keeps the data it is sent.
class DropTarget : public BView
{
public:
	explicit DropTarget(const char* wanted)
	    : BView(BRect(0, 0, 199, 199), "drop_target", B_FOLLOW_ALL, B_WILL_DRAW), fWanted(wanted)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SIMPLE_DATA && message->WasDropped()) {
			dropped = *message;
			BMessage answer(B_COPY_TARGET);
			answer.AddString("be:types", fWanted.c_str());
			message->SendReply(&answer, this);
			return;
		}
		if (message->what == B_MIME_DATA) {
			const void* bytes = nullptr;
			ssize_t size = 0;
			if (message->FindData(fWanted.c_str(), B_MIME_TYPE, &bytes, &size) == B_OK)
				data.assign(static_cast<const uint8*>(bytes),
				            static_cast<const uint8*>(bytes) + size);
			return;
		}
		BView::MessageReceived(message);
	}

	BMessage dropped;
	std::vector<uint8> data;

private:
	std::string fWanted;
};

BBitmap* Decode(const std::vector<uint8>& data)
{
	BMemoryIO input(data.data(), data.size());
	BBitmapStream output;
	if (BTranslatorRoster::Default()->Translate(&input, nullptr, nullptr, &output,
	                                            B_TRANSLATOR_BITMAP) != B_OK)
		return nullptr;
	BBitmap* bitmap = nullptr;
	output.DetachBitmap(&bitmap);
	return bitmap;
}

class ClipboardTest : public ViewFixture
{
protected:
	void Select(BRect imageRect)
	{
		fApp.MoveMouse(fWindow, BPoint(imageRect.left + kOrigin, imageRect.top + kOrigin));
		fApp.Press();
		fApp.MoveMouse(fWindow, BPoint(imageRect.right + kOrigin, imageRect.bottom + kOrigin));
		fApp.Release();
		Lock();
		ASSERT_EQ(fView->SelectionRect(), imageRect);
		Unlock();
	}

	// Press inside the selection; the drag loop runs until the release, so
	// the input goes to the display without waiting for the window.
	void PressInSelection(BPoint viewPoint)
	{
		fApp.MoveMouse(fWindow, viewPoint);
		fApp.Backend().PressMouse(B_PRIMARY_MOUSE_BUTTON);
		Display::DragRequest request;
		while (!fApp.Backend().DragInProgress(&request))
			fApp.Backend().MoveMouse(Screen(viewPoint));
	}

	Display::IntPoint Screen(BPoint where)
	{
		BPoint screen = fApp.ToScreen(fWindow, where);
		return {int32(screen.x), int32(screen.y)};
	}

	void Copy()
	{
		Lock();
		fView->CopySelectionToClipboard();
		Unlock();
	}
};

} // namespace

TEST_F(ClipboardTest, CopyInOneWindowPastesAtTheSamePlaceInAnother)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(10, 10, 19, 14));
	Copy();
	SecondWindow other(fApp, SolidBmp(200, 100, kBlue));
	other.window->Lock();
	other.view->Paste();
	EXPECT_TRUE(other.view->HasSelection());
	EXPECT_EQ(other.view->SelectionRect(), BRect(10, 10, 19, 14));
	BBitmap* pasted = other.view->SelBitmap();
	ASSERT_NE(pasted, nullptr);
	EXPECT_EQ(pasted->Bounds(), BRect(0, 0, 9, 4));
	EXPECT_EQ(RedGreen(pasted, 0, 0), std::make_pair(20, 40));
	EXPECT_EQ(RedGreen(pasted, 9, 4), std::make_pair(38, 56));
	other.window->Unlock();
}

TEST_F(ClipboardTest, PasteOutsideTheImageGoesToTheCorner)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(60, 30, 69, 34));
	Copy();
	// The corner (60, 30) is outside an 8 x 8 image.
	SecondWindow small(fApp, SolidBmp(8, 8, kBlue));
	small.window->Lock();
	small.view->Paste();
	EXPECT_EQ(small.view->SelectionRect(), BRect(0, 0, 9, 4));
	// Merged, the parts beyond the image's edges are cut off.
	small.view->MergeSelection();
	BBitmap* image = small.view->GetBitmap();
	EXPECT_EQ(image->Bounds(), BRect(0, 0, 7, 7));
	EXPECT_EQ(RedGreen(image, 7, 4), std::make_pair(134, 136));
	EXPECT_EQ(RedGreen(image, 7, 5).first, 0);
	small.window->Unlock();
}

TEST_F(ClipboardTest, AMovedFloatingSelectionIsCopiedAtItsNewPlace)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(10, 10, 19, 14));
	PressInSelection(BPoint(kOrigin + 12, kOrigin + 12));
	fApp.Backend().MoveMouse(Screen(BPoint(kOrigin + 42, kOrigin + 22)));
	fApp.Backend().ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	Settle();
	Lock();
	ASSERT_EQ(fView->SelectionRect(), BRect(40, 20, 49, 24));
	Unlock();
	Copy();
	ASSERT_TRUE(be_clipboard->Lock());
	BPoint location;
	EXPECT_EQ(be_clipboard->Data()->FindPoint("be:location", &location), B_OK);
	EXPECT_EQ(location, BPoint(40, 20));
	be_clipboard->Unlock();
	Lock();
	// Pasted back in the same window, it floats there with the moved
	// pixels, those of (10, 10) onwards.
	fView->Paste();
	EXPECT_EQ(fView->SelectionRect(), BRect(40, 20, 49, 24));
	EXPECT_EQ(RedGreen(fView->SelBitmap(), 0, 0), std::make_pair(20, 40));
	Unlock();
}

TEST_F(ClipboardTest, ASelectionOverTheLeftEdgeIsPastedAtTheCorner)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(0, 10, 9, 14));
	PressInSelection(BPoint(kOrigin + 5, kOrigin + 12));
	fApp.Backend().MoveMouse(Screen(BPoint(kOrigin + 2, kOrigin + 12)));
	fApp.Backend().ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	Settle();
	Lock();
	ASSERT_EQ(fView->SelectionRect(), BRect(-3, 10, 6, 14));
	fView->CopySelectionToClipboard();
	fView->Paste();
	EXPECT_EQ(fView->SelectionRect(), BRect(0, 0, 9, 4));
	Unlock();
}

TEST_F(ClipboardTest, CutLeavesTheImageAndDropsTheSelection)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(10, 10, 19, 14));
	fWindow->Take();
	Lock();
	BBitmap* image = fView->GetBitmap();
	fView->Cut();
	EXPECT_FALSE(fView->HasSelection());
	EXPECT_EQ(fView->GetBitmap(), image);
	EXPECT_EQ(RedGreen(image, 10, 10), std::make_pair(20, 40));
	Unlock();
	Settle();
	auto notices = fWindow->Take();
	ASSERT_EQ(notices.size(), 1u);
	EXPECT_FALSE(notices[0].hasSelection);
	ASSERT_TRUE(be_clipboard->Lock());
	BMessage* data = be_clipboard->Data();
	const char* className = nullptr;
	EXPECT_EQ(data->FindString("class", &className), B_OK);
	EXPECT_STREQ(className, "BBitmap");
	be_clipboard->Unlock();
}

TEST_F(ClipboardTest, PasteWithTextOnTheClipboardDoesNothing)
{
	Load(PlacesBmp());
	ASSERT_TRUE(be_clipboard->Lock());
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, "hello", 5);
	be_clipboard->Commit();
	be_clipboard->Unlock();
	Settle();
	fWindow->Take();
	Lock();
	fView->Paste();
	EXPECT_FALSE(fView->HasSelection());
	Unlock();
	Settle();
	EXPECT_TRUE(fWindow->Take().empty());
}

TEST_F(ClipboardTest, ADropOntoAnotherViewOfTheProgramGetsTheDataItAsksFor)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(10, 10, 19, 14));
	auto* targetWindow = new BWindow(BRect(600, 400, 799, 599), "target", B_TITLED_WINDOW, 0);
	auto* target = new DropTarget("image/png");
	targetWindow->AddChild(target);
	targetWindow->Show();
	fApp.WaitForIdle();

	PressInSelection(BPoint(kOrigin + 12, kOrigin + 12));
	fApp.Backend().MoveMouse({700, 500});
	fApp.Backend().ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	Settle();

	targetWindow->Lock();
	// The drag message's fields, in the order they were added.
	const char* expectedNames[] = {"be:actions", "be:clip_name", "be:_source_point",    "be:_frame",
	                               "be:types",   "be:filetypes", "be:type_descriptions"};
	char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	for (int32 i = 0; i < 7; i++) {
		ASSERT_EQ(target->dropped.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		EXPECT_STREQ(name, expectedNames[i]);
	}
	int32 actions = 0;
	EXPECT_EQ(target->dropped.FindInt32("be:actions", &actions), B_OK);
	EXPECT_EQ(actions, int32(B_COPY_TARGET));
	BPoint source;
	EXPECT_EQ(target->dropped.FindPoint("be:_source_point", &source), B_OK);
	EXPECT_EQ(source, BPoint(12, 12));
	BRect frame;
	EXPECT_EQ(target->dropped.FindRect("be:_frame", &frame), B_OK);
	EXPECT_EQ(frame, BRect(10, 10, 19, 14));
	// Every offered type once per format, no interchange type, and the
	// generic file type last.
	int32 types = 0;
	int32 fileTypes = 0;
	target->dropped.GetInfo("be:types", &type, &types);
	target->dropped.GetInfo("be:filetypes", &type, &fileTypes);
	EXPECT_EQ(types, fileTypes + 1);
	const char* value = nullptr;
	bool offersPng = false;
	for (int32 i = 0; target->dropped.FindString("be:types", i, &value) == B_OK; i++) {
		EXPECT_STRNE(value, "image/x-be-bitmap");
		offersPng |= std::string(value) == "image/png";
	}
	EXPECT_TRUE(offersPng);
	EXPECT_EQ(target->dropped.FindString("be:types", types - 1, &value), B_OK);
	EXPECT_STREQ(value, B_FILE_MIME_TYPE);

	std::unique_ptr<BBitmap> received(Decode(target->data));
	ASSERT_NE(received, nullptr);
	EXPECT_EQ(received->Bounds(), BRect(0, 0, 9, 4));
	EXPECT_EQ(RedGreen(received.get(), 0, 0), std::make_pair(20, 40));
	targetWindow->Quit();
	fApp.WaitForIdle();
	// The drag has ended: the selection floats where it was, animated again.
	Lock();
	EXPECT_EQ(fView->SelectionRect(), BRect(10, 10, 19, 14));
	EXPECT_NE(fView->SelBitmap(), nullptr);
	Unlock();
}

TEST_F(ClipboardTest, AnotherProgramGetsTheDataOrAFileReplacedWhole)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(10, 10, 19, 14));
	PressInSelection(BPoint(kOrigin + 12, kOrigin + 12));
	Display::DragRequest request;
	ASSERT_TRUE(fApp.Backend().DragInProgress(&request));
	EXPECT_EQ(request.hotSpot.x, 2);
	EXPECT_EQ(request.hotSpot.y, 2);
	// The drag image is the selection at half opacity, its colours kept.
	ASSERT_EQ(request.imageWidth, 10);
	ASSERT_EQ(request.imageHeight, 5);
	EXPECT_TRUE(request.imageHasAlpha);
	EXPECT_EQ(request.image[0] >> 24, 128u);
	EXPECT_EQ((request.image[0] >> 16) & 0xff, 20u);
	EXPECT_EQ((request.image[0] >> 8) & 0xff, 40u);
	// The other program asks once the drop is made, as the platform's own
	// request would on its display thread.
	fApp.Backend().ReleaseMouse(B_PRIMARY_MOUSE_BUTTON);
	Settle();
	std::vector<uint8> data;
	ASSERT_EQ(request.producer("image/png", &data), B_OK);
	EXPECT_TRUE(std::find(request.mimeTypes.begin(), request.mimeTypes.end(), "image/png") !=
	            request.mimeTypes.end());
	// A type no translator writes gets no answer.
	std::vector<uint8> nothing;
	EXPECT_NE(request.producer("image/x-nothing", &nothing), B_OK);
	Settle();
	std::unique_ptr<BBitmap> received(Decode(data));
	ASSERT_NE(received, nullptr);
	EXPECT_EQ(received->Bounds(), BRect(0, 0, 9, 4));
}

TEST_F(ClipboardTest, AFileDropReplacesTheNamedFileOnlyWhenComplete)
{
	Load(PlacesBmp());
	Settle();
	Select(BRect(10, 10, 19, 14));
	const std::string folder = ScratchFolder() + "/drops";
	std::filesystem::remove_all(folder);
	std::filesystem::create_directories(folder);
	const std::string existing = folder + "/clip.png";
	WriteText(existing, "old contents");
	struct stat before;
	ASSERT_EQ(stat(existing.c_str(), &before), 0);

	entry_ref folderRef = RefFor(folder);
	auto drop = [&](const char* name, ssize_t size, const char* type = "image/png") {
		BMessage answer(B_COPY_TARGET);
		answer.AddString("be:filetypes", type);
		answer.AddRef("directory", &folderRef);
		answer.AddData("name", B_STRING_TYPE, name, size);
		Lock();
		fView->HandleDrop(&answer);
		Unlock();
	};
	drop("clip.png", 9);
	std::unique_ptr<BBitmap> written(BTranslationUtils::GetBitmap(existing.c_str()));
	ASSERT_NE(written, nullptr);
	EXPECT_EQ(written->Bounds(), BRect(0, 0, 9, 4));
	struct stat after;
	ASSERT_EQ(stat(existing.c_str(), &after), 0);
	EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a new file, not written over";
	char type[B_MIME_TYPE_LENGTH] = {};
	BNode node(existing.c_str());
	BNodeInfo info(&node);
	EXPECT_EQ(info.GetType(type), B_OK);
	EXPECT_STREQ(type, "image/png");

	// Names that leave the folder, or hide a second name behind a NUL, are
	// refused; nothing is written anywhere.
	drop("../escaped.png", 15);
	drop("sub/inner.png", 14);
	drop("..", 3);
	drop("clip.png\0x", 11);
	EXPECT_FALSE(std::filesystem::exists(ScratchFolder() + "/escaped.png"));
	int32 entries = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		(void)entry;
		entries++;
	}
	EXPECT_EQ(entries, 1) << "no temporary file is left behind";
	struct stat last;
	ASSERT_EQ(stat(existing.c_str(), &last), 0);
	EXPECT_EQ(last.st_ino, after.st_ino);

	// A translation that fails half-way leaves the file as it was.
	PagedFile(ScratchFolder() + "/translator-loaded.vpag", 1);
	const auto size = std::filesystem::file_size(existing);
	drop("clip.png", 9, "image/x-vistel-broken");
	EXPECT_EQ(std::filesystem::file_size(existing), size);
	written.reset(BTranslationUtils::GetBitmap(existing.c_str()));
	EXPECT_NE(written, nullptr) << "the old picture is damaged";
	entries = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		(void)entry;
		entries++;
	}
	EXPECT_EQ(entries, 1);
}
