// The system clipboard over a display whose clipboard is shared: what is
// committed is offered as image types converted on request, and what another
// program offers is read back as a data message. Runs the store over the
// headless backend, which plays the other program.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Clipboard.h"
#include "ClipboardImages.h"
#include "DisplayClipboard.h"
#include "Looper.h"
#include "TranslationDefs.h"
#include "display/Display.h"
#include "display/HeadlessBackend.h"

using namespace ClipboardTest;

namespace {

// Counts the clipboard notices it is sent.
class Watcher : public BLooper
{
public:
	Watcher() : BLooper("watcher") {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_CLIPBOARD_CHANGED) {
			BLooper::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> lock(fLock);
		fNotices++;
		fChanged.notify_all();
	}

	bool WaitForNotices(int32 count)
	{
		std::unique_lock<std::mutex> lock(fLock);
		return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fNotices >= count; });
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	int32 fNotices = 0;
};

class DisplayClipboardTest : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(Display::UseBackend("headless"), B_OK);
		std::string error;
		fBackend = Display::Open(Display::Options(), &error);
		ASSERT_NE(fBackend, nullptr) << error;
		fHeadless = static_cast<Display::HeadlessBackend*>(fBackend.get());
		fStore = std::make_shared<Interface::DisplayClipboardStore>(fBackend);
		Clipboard::SetDefaultStore(fStore);
		fWatcher = new Watcher();
		fWatcher->Run();
		ASSERT_EQ(fClipboard.StartWatching(BMessenger(fWatcher)), B_OK);
	}

	void TearDown() override
	{
		fClipboard.StopWatching(BMessenger(fWatcher));
		fWatcher->Lock();
		fWatcher->Quit();
		Clipboard::SetDefaultStore(nullptr);
		fStore.reset();
		Display::UseBackend(nullptr);
	}

	void Commit(const BMessage& data)
	{
		ASSERT_TRUE(fClipboard.Lock());
		fClipboard.Clear();
		*fClipboard.Data() = data;
		EXPECT_EQ(fClipboard.Commit(), B_OK);
		fClipboard.Unlock();
	}

	// The clipboard's data message as a reader sees it now.
	BMessage Data()
	{
		BMessage data;
		if (fClipboard.Lock()) {
			data = *fClipboard.Data();
			fClipboard.Unlock();
		}
		return data;
	}

	void Offer(const std::string& type, std::vector<uint8> bytes)
	{
		Display::ClipboardContent content;
		content.Add("text/html", {'<', 'p', '>'});
		content.Add(type, std::move(bytes));
		fHeadless->SetForeignClipboard(std::move(content));
	}

	std::shared_ptr<Display::Backend> fBackend;
	Display::HeadlessBackend* fHeadless = nullptr;
	std::shared_ptr<Interface::DisplayClipboardStore> fStore;
	Watcher* fWatcher = nullptr;
	BClipboard fClipboard{"system"};
};

TEST_F(DisplayClipboardTest, ACopiedBitmapIsOfferedAsImagesAndAsItsMessage)
{
	std::unique_ptr<BBitmap> bitmap = PatternBitmap(37, 23);
	Commit(ArchivedBitmap(*bitmap, BPoint(5, 6)));
	EXPECT_TRUE(fWatcher->WaitForNotices(1));

	std::vector<std::string> types;
	ASSERT_EQ(fBackend->ClipboardTypes(&types), B_OK);
	ASSERT_GE(types.size(), 3u);
	EXPECT_EQ(types.front(), "image/png");
	EXPECT_NE(std::find(types.begin(), types.end(), "image/bmp"), types.end());
	EXPECT_NE(std::find(types.begin(), types.end(), Interface::kClipboardMessageType), types.end());
	EXPECT_EQ(std::find(types.begin(), types.end(), "image/x-be-bitmap"), types.end());

	for (const char* type : {"image/png", "image/bmp"}) {
		std::vector<uint8> bytes;
		ASSERT_EQ(fBackend->ReadClipboard(type, &bytes), B_OK) << type;
		std::unique_ptr<BBitmap> decoded = Decode(bytes);
		ASSERT_NE(decoded, nullptr) << type;
		EXPECT_EQ(Mismatches(*decoded, 37, 23), 0) << type;
	}
	std::vector<uint8> flattened;
	ASSERT_EQ(fBackend->ReadClipboard(Interface::kClipboardMessageType, &flattened), B_OK);
	BMessage again;
	ASSERT_EQ(again.Unflatten(reinterpret_cast<const char*>(flattened.data()), flattened.size()),
	          B_OK);
	BPoint location;
	ASSERT_EQ(again.FindPoint("be:location", &location), B_OK);
	EXPECT_EQ(location, BPoint(5, 6));

	// The program itself reads back exactly what it committed.
	EXPECT_EQ(Data().FlattenedSize(), again.FlattenedSize());
}

TEST_F(DisplayClipboardTest, AnotherProgramsImageBecomesAnArchivedBitmap)
{
	std::unique_ptr<BBitmap> bitmap = PatternBitmap(40, 30);
	for (uint32 type : {uint32(B_PNG_FORMAT), uint32(B_BMP_FORMAT)}) {
		SCOPED_TRACE(type == B_PNG_FORMAT ? "png" : "bmp");
		Offer(type == B_PNG_FORMAT ? "image/png" : "image/bmp", Encode(*bitmap, type));
		BMessage data = Data();
		std::unique_ptr<BArchivable> pasted(BBitmap::Instantiate(&data));
		auto* pastedBitmap = dynamic_cast<BBitmap*>(pasted.get());
		ASSERT_NE(pastedBitmap, nullptr);
		EXPECT_EQ(Mismatches(*pastedBitmap, 40, 30), 0);
		EXPECT_FALSE(data.HasPoint("be:location"));
		BClipboard other("system"); // another reader sees the same
		ASSERT_TRUE(other.Lock());
		EXPECT_FALSE(other.DataSource().IsValid());
		other.Unlock();
	}
	EXPECT_TRUE(fWatcher->WaitForNotices(2));
}

TEST_F(DisplayClipboardTest, WhatIsNoImageGivesNoBitmap)
{
	std::unique_ptr<BBitmap> bitmap = PatternBitmap(8, 8);
	std::vector<uint8> png = Encode(*bitmap, B_PNG_FORMAT);
	std::vector<uint8> truncated(png.begin(), png.begin() + png.size() / 2);
	struct Case
	{
		const char* type;
		std::vector<uint8> bytes;
	} cases[] = {
	        {"text/plain;charset=utf-8", {'h', 'i'}},
	        {"image/png", truncated},
	        {"image/png", {}},
	        {"image/jpeg", {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}},
	        {Interface::kClipboardMessageType, {'n', 'o'}},
	        {"application/x-unknown", png},
	};
	for (const Case& c : cases) {
		Offer(c.type, c.bytes);
		BMessage data = Data();
		EXPECT_FALSE(data.HasString("class")) << c.type;
		std::unique_ptr<BArchivable> pasted(BBitmap::Instantiate(&data));
		EXPECT_EQ(pasted, nullptr) << c.type;
	}
	// Text crosses as the platform's text field.
	Offer("text/plain;charset=utf-8", {'h', 'i'});
	BMessage data = Data();
	const void* text = nullptr;
	ssize_t size = 0;
	ASSERT_EQ(data.FindData("text/plain", B_MIME_TYPE, &text, &size), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(text), size), "hi");
}

TEST_F(DisplayClipboardTest, AnotherInstancesMessageCrossesExactly)
{
	BMessage theirs('tEST');
	theirs.AddString("class", "BBitmap");
	theirs.AddInt32("field", 42);
	std::vector<uint8> flattened(theirs.FlattenedSize());
	theirs.Flatten(reinterpret_cast<char*>(flattened.data()), flattened.size());
	// Their PNG would be second best: the message wins.
	Offer(Interface::kClipboardMessageType, flattened);
	BMessage data = Data();
	EXPECT_EQ(data.what, uint32('tEST'));
	int32 field = 0;
	EXPECT_EQ(data.FindInt32("field", &field), B_OK);
	EXPECT_EQ(field, 42);
}

TEST_F(DisplayClipboardTest, OtherNamedClipboardsStayInTheProgram)
{
	BClipboard mine("private");
	ASSERT_TRUE(mine.Lock());
	mine.Data()->AddInt32("value", 7);
	EXPECT_EQ(mine.Commit(), B_OK);
	mine.Unlock();
	std::vector<std::string> types;
	ASSERT_EQ(fBackend->ClipboardTypes(&types), B_OK);
	EXPECT_TRUE(types.empty());
	EXPECT_FALSE(fBackend->OwnsClipboard());
}

} // namespace
