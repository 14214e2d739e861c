// BClipboard: local edits, commits seen by other clipboard objects, counts,
// and watchers told of every commit.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Clipboard.h"

using AppTest::RecordingLooper;
using AppTest::WaitForIdle;

namespace {

// Uses several clipboard objects of one name in one process to show how a commit travels from one
// to the others. Each object edits its own copy under its lock, and only Commit publishes it and
// raises the shared count. Watchers run on their own thread, so a test waits for the watcher to go
// idle before it reads the record. Names differ between tests because the contents outlive the
// objects' locks.
TEST(ClipboardTest, CommitsReachOtherClipboardsOfTheSameName)
{
	BClipboard writer("clipboard-test-share");
	BClipboard reader("clipboard-test-share");
	EXPECT_EQ(writer.Data(), nullptr) << "no data without the lock";
	EXPECT_EQ(writer.Clear(), B_NOT_ALLOWED);
	EXPECT_EQ(writer.Commit(), B_NOT_ALLOWED);

	// Taken as a baseline, so the checks do not depend on the count starting at zero.
	uint32 before = writer.SystemCount();
	ASSERT_TRUE(writer.Lock());
	ASSERT_EQ(writer.Clear(), B_OK);
	writer.Data()->AddString("text/plain", "copied");
	ASSERT_EQ(writer.Commit(), B_OK);
	EXPECT_EQ(writer.LocalCount(), before + 1);
	writer.Unlock();
	EXPECT_EQ(reader.SystemCount(), before + 1);

	ASSERT_TRUE(reader.Lock());
	const char* text = nullptr;
	EXPECT_EQ(reader.Data()->FindString("text/plain", &text), B_OK);
	EXPECT_STREQ(text, "copied");
	// Locking brought the reader up to date, so its own count now equals the shared one.
	EXPECT_EQ(reader.LocalCount(), before + 1);
	// Local edits stay local until committed; Revert drops them.
	reader.Data()->AddInt32("scribble", 1);
	ASSERT_EQ(reader.Revert(), B_OK);
	EXPECT_FALSE(reader.Data()->HasInt32("scribble"));
	reader.Unlock();

	BClipboard other("clipboard-test-other");
	ASSERT_TRUE(other.Lock());
	EXPECT_TRUE(other.Data()->IsEmpty());
	other.Unlock();
}

TEST(ClipboardTest, CommitCanRefuseWhenSomeoneElseCommitted)
{
	BClipboard mine("clipboard-test-race");
	BClipboard theirs("clipboard-test-race");
	ASSERT_TRUE(mine.Lock());
	mine.Data()->AddString("who", "mine");
	ASSERT_TRUE(theirs.Lock());
	theirs.Data()->AddString("who", "theirs");
	ASSERT_EQ(theirs.Commit(), B_OK);
	theirs.Unlock();
	// The other commit came after this object took its copy, so the strict form refuses. The plain
	// form goes ahead and replaces what the other wrote.
	EXPECT_EQ(mine.Commit(true), B_ERROR);
	EXPECT_EQ(mine.Commit(false), B_OK);
	mine.Unlock();
}

TEST(ClipboardTest, WatchersHearOfEveryCommitUntilTheyStop)
{
	auto* watcher = new RecordingLooper("watcher");
	watcher->Run();
	BMessenger messenger(watcher);
	BClipboard clipboard("clipboard-test-watch");
	ASSERT_EQ(clipboard.StartWatching(messenger), B_OK);
	for (int i = 0; i < 2; i++) {
		ASSERT_TRUE(clipboard.Lock());
		clipboard.Clear();
		clipboard.Data()->AddInt32("round", i);
		ASSERT_EQ(clipboard.Commit(), B_OK);
		clipboard.Unlock();
	}
	ASSERT_EQ(WaitForIdle(watcher), B_OK);
	EXPECT_EQ(watcher->Codes(), (std::vector<uint32>{B_CLIPBOARD_CHANGED, B_CLIPBOARD_CHANGED}));

	ASSERT_EQ(clipboard.StopWatching(messenger), B_OK);
	EXPECT_EQ(clipboard.StopWatching(messenger), B_BAD_VALUE);
	ASSERT_TRUE(clipboard.Lock());
	ASSERT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
	ASSERT_EQ(WaitForIdle(watcher), B_OK);
	// Still the two from the loop: the commit after StopWatching sent nothing.
	EXPECT_EQ(watcher->Codes().size(), 2u);
	AppTest::QuitLooper(watcher);

	// A watcher that has gone is no trouble to the committer.
	auto* gone = new RecordingLooper("gone");
	ASSERT_EQ(clipboard.StartWatching(BMessenger(gone)), B_OK);
	// The looper was never run, so this thread has held its lock since construction and may call
	// Quit directly.
	gone->Quit();
	ASSERT_TRUE(clipboard.Lock());
	EXPECT_EQ(clipboard.Commit(), B_OK);
	clipboard.Unlock();
}

} // namespace
