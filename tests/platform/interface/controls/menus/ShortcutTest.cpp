// Command keys as a user types them: a character that needs Shift matches a
// shortcut defined without it, while Shift stays significant where the
// character does not need it.
#include "MenuTestSupport.h"

#include "InterfaceDefs.h"

using namespace MenuTests;

namespace {

// Key codes of a PC keyboard, as the display numbers them.
constexpr int32 kEqualsKey = 0x1d;
constexpr int32 kMinusKey = 0x1c;
constexpr int32 kKeypadPlus = 0x3a;
constexpr int32 kKeypadMinus = 0x25;
constexpr int32 kSlashKey = 0x55;

class ShortcutTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fWindow = new RecordingWindow(BRect(100, 100, 499, 399));
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 399, 20), "menu_bar");
		BMenu* view = new BMenu("View");
		Item(view, "Zoom In", 'zmin', '+');
		Item(view, "Zoom Out", 'zmot', '-');
		Item(view, "Select All", 'sall', 'A');
		bar->AddItem(view);
		BMenu* browse = new BMenu("Browse");
		Item(browse, "First Page", 'frst', B_LEFT_ARROW, B_SHIFT_KEY);
		Item(browse, "Previous Page", 'prev', B_LEFT_ARROW);
		Item(browse, "Next File", 'next', B_DOWN_ARROW);
		Item(browse, "Page 1", 'pg01', '1');
		bar->AddItem(browse);
		fWindow->AddChild(bar);
		// The window's own table follows the same rule.
		BMessage* help = new BMessage('help');
		help->AddPointer("source", nullptr);
		fWindow->AddShortcut('?', 0, help);
		fWindow->Show();
		fApp.WaitForIdle();
	}

	void TearDown() override
	{
		fWindow->Lock();
		fWindow->Quit();
		fApp.WaitForIdle();
	}

	TestSupport::HeadlessApp fApp;
	RecordingWindow* fWindow = nullptr;
};

} // namespace

TEST_F(ShortcutTest, TheProducedCharacterMatchesAndOnlyANeededShiftIsIgnored)
{
	constexpr uint32 kCommand = B_COMMAND_KEY | B_CONTROL_KEY;
	constexpr uint32 kShift = B_SHIFT_KEY;
	struct Case
	{
		const char* bytes;
		uint32 modifiers;
		int32 key;
		uint32 expected; // 0: nothing is sent
	} cases[] = {
	        {"+", kCommand | kShift, kEqualsKey, 'zmin'}, // Shift+'=' types '+'
	        {"+", kCommand | kShift, 0, 'zmin'},          // the same, told by the character
	        {"=", kCommand, kEqualsKey, 0},               // '=' is not '+'
	        {"+", kCommand, kKeypadPlus, 'zmin'},         // the keypad needs no Shift
	        {"+", kCommand | kShift, kKeypadPlus, 0},     // so an added Shift counts
	        {"-", kCommand, kMinusKey, 'zmot'},
	        {"-", kCommand, kKeypadMinus, 'zmot'},
	        {"_", kCommand | kShift, kMinusKey, 0}, // Shift+'-' types '_'
	        {"\x1c", kCommand | kShift, 0, 'frst'},
	        {"\x1c", kCommand, 0, 'prev'},
	        {"\x1f", kCommand | kShift, 0, 0}, // "Next File" has no Shift
	        {"a", kCommand, 0, 'sall'},
	        {"A", kCommand | kShift, 0, 0}, // Shift+A is not Command+A
	        {"!", kCommand | kShift, 0, 0}, // Shift+'1' types '!', not '1'
	        {"1", kCommand, 0, 'pg01'},
	        {"?", kCommand | kShift, kSlashKey, 'help'},
	        {"+", kShift, kEqualsKey, 0}, // no Command
	};
	for (const Case& c : cases) {
		fWindow->Clear();
		fApp.TypeKey(c.bytes, c.modifiers, c.key);
		std::vector<uint32> expected;
		if (c.expected != 0)
			expected.push_back(c.expected);
		EXPECT_EQ(fWindow->Whats(), expected)
		        << "bytes " << int(c.bytes[0]) << " key " << c.key << " modifiers " << c.modifiers;
	}
}
