// BTextControl editing: caret, selection by keys and mouse, erasing,
// replacing, and the messages edits and Enter send.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "HeadlessApp.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "RecordingWindow.h"
#include "TextControl.h"
#include "Window.h"

namespace {

// Records the commands that controls send it.
class FieldWindow : public TestSupport::RecordingWindow
{
public:
	explicit FieldWindow(BRect frame) : TestSupport::RecordingWindow(frame, "field") {}
};

class TextControlTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new FieldWindow(BRect(100, 100, 399, 199));
		fField = new BTextControl(BRect(10, 10, 10 + 40 + 100, 30), "width", "Width: ", "",
		                          new BMessage('mPO^'));
		fWindow->AddChild(fField);
		fField->SetModificationMessage(new BMessage('edit'));
		fField->SetDivider(40);
		fField->SetAlignment(B_ALIGN_LEFT, B_ALIGN_RIGHT);
		fWindow->Show();
		fWindow->Lock();
		fField->MakeFocus(true);
		fWindow->Unlock();
		fApp.WaitForIdle();
	}

	void TearDown() override
	{
		fWindow->Lock();
		fWindow->Quit();
		fApp.WaitForIdle();
	}

	std::string Text()
	{
		fWindow->Lock();
		std::string text = fField->Text();
		fWindow->Unlock();
		return text;
	}

	void Type(const char* text)
	{
		for (const char* c = text; *c != 0; c++) {
			char bytes[2] = {*c, 0};
			fApp.TypeKey(bytes);
		}
	}

	void SetText(const char* text)
	{
		fWindow->Lock();
		fField->SetText(text);
		fWindow->Unlock();
		fApp.WaitForIdle();
		fWindow->Clear();
	}

	TestSupport::HeadlessApp fApp;
	FieldWindow* fWindow = nullptr;
	BTextControl* fField = nullptr;
};

} // namespace

TEST_F(TextControlTest, EditingKeysChangeTheTextAsExpected)
{
	struct Case
	{
		const char* start; // the caret starts at the end
		std::vector<std::string> keys;
		const char* result;
	} cases[] = {
	        {"", {"1", "5", "0"}, "150"},
	        {"100", {"\x08"}, "10"},
	        {"100", {"\x01", "\x7f"}, "00"},                // Home, Delete
	        {"100", {"\x1c", "\x1c", "9"}, "1900"},         // Left twice, insert
	        {"100", {"\x01", "\x04", "7"}, "1007"},         // Home, End
	        {"abc", {"\x01", "\x08"}, "abc"},               // Backspace at the start
	        {"abc", {"\x7f"}, "abc"},                       // Delete at the end
	        {"72 \xc2\xb0", {"\x08"}, "72 "},               // a two-byte character goes whole
	        {"72 \xc2\xb0", {"\x1c", "!"}, "72 !\xc2\xb0"}, // the caret steps over it whole
	};
	for (const Case& c : cases) {
		SetText(c.start);
		for (const std::string& key : c.keys)
			fApp.TypeKey(key.c_str());
		EXPECT_EQ(Text(), c.result) << "from \"" << c.start << "\"";
	}
}

TEST_F(TextControlTest, ShiftArrowsSelectAndTypingReplacesTheSelection)
{
	SetText("12345");
	fApp.TypeKey("\x1c", B_SHIFT_KEY);
	fApp.TypeKey("\x1c", B_SHIFT_KEY);
	int32 start = 0, end = 0;
	fWindow->Lock();
	fField->GetSelection(&start, &end);
	fWindow->Unlock();
	EXPECT_EQ(start, 3);
	EXPECT_EQ(end, 5);
	fApp.TypeKey("9");
	EXPECT_EQ(Text(), "1239");

	fApp.TypeKey("\x01", B_SHIFT_KEY); // Shift+Home selects to the start
	fApp.TypeKey("\x08");
	EXPECT_EQ(Text(), "");

	SetText("abcd");
	fApp.TypeKey("\x1c", B_SHIFT_KEY);
	fApp.TypeKey("\x1c"); // Left without Shift collapses to the selection's start
	fApp.TypeKey("X");
	EXPECT_EQ(Text(), "abcXd");
}

TEST_F(TextControlTest, EveryEditSendsTheModificationMessageAndEnterTheOwnOne)
{
	SetText("");
	Type("15");
	fApp.TypeKey("\x08");
	fApp.TypeKey("\x1c"); // a caret move is no edit
	EXPECT_EQ(fWindow->Whats(), (std::vector<uint32>{'edit', 'edit', 'edit'}));
	fWindow->Clear();
	fApp.TypeKey("\n");
	EXPECT_EQ(fWindow->Whats(), std::vector<uint32>{'mPO^'});

	// SetText counts as an edit; without a modification message it is silent.
	fWindow->Clear();
	fWindow->Lock();
	BMessage saved(*fField->ModificationMessage());
	fField->SetModificationMessage(nullptr);
	fField->SetText("48");
	fField->SetModificationMessage(new BMessage(saved));
	fField->SetText("49");
	fWindow->Unlock();
	fApp.WaitForIdle();
	EXPECT_EQ(fWindow->Whats(), std::vector<uint32>{'edit'});
	EXPECT_EQ(Text(), "49");
}

TEST_F(TextControlTest, MouseSetsTheCaretAndDragSelects)
{
	SetText("1000");
	fWindow->Lock();
	fField->SetAlignment(B_ALIGN_LEFT, B_ALIGN_LEFT);
	float textLeft = 10 + 40 + 3; // the field's left, plus its inset
	float digit = fField->StringWidth("0");
	fWindow->Unlock();
	// Click just right of the first digit, then drag over two more.
	BPoint first(textLeft + digit * 1 + 1, 20);
	fApp.MoveMouse(fWindow, first);
	fApp.Press();
	fApp.MoveMouse(fWindow, BPoint(textLeft + digit * 3 + 1, 20));
	fApp.Release();
	int32 start = 0, end = 0;
	fWindow->Lock();
	fField->GetSelection(&start, &end);
	fWindow->Unlock();
	EXPECT_EQ(start, 1);
	EXPECT_EQ(end, 3);
	fApp.TypeKey("5");
	EXPECT_EQ(Text(), "150");
}
