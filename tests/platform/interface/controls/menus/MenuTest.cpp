// Menus without tracking: the item list, lookups through submenus, marks
// and radio mode, shortcut labels and layout.
#include "MenuTestSupport.h"

#include "InterfaceDefs.h"
#include "PopUpMenu.h"

using namespace MenuTests;

namespace {

// A deleted item or menu sets its flag, so tests see what RemoveItems deletes.
class CountedItem : public BMenuItem
{
public:
	// The flag belongs to the test. The item keeps a pointer to it and writes it once, from its
	// destructor.
	CountedItem(const char* label, bool* deleted) : BMenuItem(label, nullptr), fDeleted(deleted) {}
	~CountedItem() override { *fDeleted = true; }

private:
	bool* fDeleted;
};

// GoogleTest builds a new fixture for each test, so the headless application is up before the test
// body makes its first menu and goes away after the body's local menus.
class MenuModelTest : public ::testing::Test
{
protected:
	TestSupport::HeadlessApp fApp;
};

} // namespace

TEST_F(MenuModelTest, ItemListAddsAtIndexRemovesAndFindsThroughSubmenus)
{
	BMenu menu("File");
	BMenuItem* first = Item(&menu, "First", 'frst');
	BMenuItem* third = Item(&menu, "Third", 'thrd');
	BMenuItem* second = new BMenuItem("Second", new BMessage('scnd'));
	// "Third" already sits at index 1, so inserting there must push it to index 2 rather than
	// replace it.
	ASSERT_TRUE(menu.AddItem(second, 1));
	EXPECT_FALSE(menu.AddItem(second)) << "an item belongs to one menu";
	// Lives on the stack, so a refused AddItem must leave ownership with the caller.
	BMenuItem stray("x", nullptr);
	EXPECT_FALSE(menu.AddItem(&stray, 9)) << "index past the end";

	BMenu* submenu = new BMenu("Open");
	// The label ends in an ellipsis, three bytes in UTF-8, which the lookup by label below has to
	// match as well.
	BMenuItem* deep = Item(submenu, "Deep \xe2\x80\xa6", 'deep');
	BMenuItem* openItem = new BMenuItem(submenu, new BMessage('open'));
	menu.AddItem(openItem);
	menu.AddSeparatorItem();

	// Three plain items, the submenu's item and the separator. "Deep" belongs to the submenu and
	// is not counted, although FindItem reaches it.
	EXPECT_EQ(menu.CountItems(), 5);
	EXPECT_EQ(menu.ItemAt(0), first);
	EXPECT_EQ(menu.ItemAt(1), second);
	EXPECT_EQ(menu.ItemAt(2), third);
	EXPECT_EQ(menu.ItemAt(5), nullptr);
	EXPECT_EQ(menu.ItemAt(-1), nullptr);
	EXPECT_EQ(menu.IndexOf(third), 2);
	EXPECT_EQ(menu.IndexOf(submenu), 3);
	EXPECT_EQ(menu.SubmenuAt(3), submenu);
	// The item was built from a menu and not from a label, so it takes the menu's name.
	EXPECT_STREQ(openItem->Label(), "Open");
	EXPECT_EQ(submenu->Superitem(), openItem);
	EXPECT_EQ(submenu->Supermenu(), &menu);

	EXPECT_EQ(menu.FindItem('deep'), deep) << "found through the submenu";
	EXPECT_EQ(menu.FindItem('open'), openItem) << "a submenu's item has its own message";
	EXPECT_EQ(menu.FindItem('none'), nullptr);
	EXPECT_EQ(menu.FindItem("Deep \xe2\x80\xa6"), deep);

	EXPECT_TRUE(menu.RemoveItem(second));
	// Removing an item detaches it without deleting it, so the test deletes it itself.
	EXPECT_EQ(second->Menu(), nullptr);
	EXPECT_EQ(menu.IndexOf(third), 1);
	delete second;
	EXPECT_EQ(menu.RemoveItem(0), first);
	delete first;
	EXPECT_FALSE(menu.RemoveItem(first));
}

TEST_F(MenuModelTest, RemoveItemsDeletesOnlyWhenAsked)
{
	BMenu menu("Recent");
	bool deleted[4] = {};
	for (int32 i = 0; i < 4; i++)
		menu.AddItem(new CountedItem("item", &deleted[i]));
	// Indexes 3 and 4 are asked for and only 3 exists. The range is refused as a whole, so item 3
	// stays too.
	EXPECT_FALSE(menu.RemoveItems(3, 2, true)) << "a range past the end removes nothing";
	EXPECT_EQ(menu.CountItems(), 4);

	// Fetched before the removal, since afterwards the menu no longer leads to the item and the
	// test has to delete it.
	BMenuItem* kept = menu.ItemAt(0);
	ASSERT_TRUE(menu.RemoveItems(0, 1, false));
	EXPECT_FALSE(deleted[0]);
	delete kept;
	EXPECT_TRUE(deleted[0]);

	// The remaining items have moved down by one, so indexes 0 and 1 now hold the items with flags
	// 1 and 2.
	ASSERT_TRUE(menu.RemoveItems(0, 2, true));
	EXPECT_TRUE(deleted[1]);
	EXPECT_TRUE(deleted[2]);
	EXPECT_FALSE(deleted[3]);
	EXPECT_EQ(menu.CountItems(), 1);
}

TEST_F(MenuModelTest, RadioModeKeepsOneMarkAndLabelFollowsTheMarkedItem)
{
	BMenu menu("Delay");
	BMenuItem* items[3] = {Item(&menu, "1 s", 'dly1'), Item(&menu, "2 s", 'dly2'),
	                       Item(&menu, "3 s", 'dly3')};
	items[0]->SetMarked(true);
	items[1]->SetMarked(true);
	EXPECT_TRUE(items[0]->IsMarked()) << "without radio mode marks are independent";
	// With two items marked, the first in menu order is returned.
	EXPECT_EQ(menu.FindMarked(), items[0]);

	menu.SetRadioMode(true);
	// Both marks set before radio mode must go, so marking an item has to clear all the others,
	// not just the first one found.
	items[2]->SetMarked(true);
	EXPECT_FALSE(items[0]->IsMarked());
	EXPECT_FALSE(items[1]->IsMarked());
	EXPECT_EQ(menu.FindMarkedIndex(), 2);

	BPopUpMenu* popup = new BPopUpMenu("Choose");
	BMenuItem* a = Item(popup, "Alpha", 'alph');
	BMenuItem* b = Item(popup, "Beta", 'beta');
	BMenu owner("owner");
	// Adding a menu wraps it in an item of the owner. That item carries the label, so Superitem()
	// is usable only from here on.
	owner.AddItem(popup);
	EXPECT_TRUE(popup->IsRadioMode());
	EXPECT_TRUE(popup->IsLabelFromMarked());
	a->SetMarked(true);
	EXPECT_STREQ(popup->Superitem()->Label(), "Alpha");
	b->Invoke(); // choosing in radio mode marks the item (even without a target)
	EXPECT_TRUE(b->IsMarked());
	EXPECT_FALSE(a->IsMarked());
	EXPECT_STREQ(popup->Superitem()->Label(), "Beta");

	// Turning radio mode off also turns off taking the label from the marked item, as without it
	// several items could be marked.
	popup->SetRadioMode(false);
	EXPECT_FALSE(popup->IsLabelFromMarked()) << "label from marked needs radio mode";
}

TEST_F(MenuModelTest, EnabledStateFollowsMenusAbove)
{
	BMenu menu("Edit");
	BMenu* sub = new BMenu("More");
	BMenuItem* deep = Item(sub, "Deep", 'deep');
	menu.AddItem(sub);
	EXPECT_TRUE(deep->IsEnabled());
	menu.SetEnabled(false);
	// Nothing was set on the item itself; its answer depends on the menus and items above it.
	EXPECT_FALSE(deep->IsEnabled()) << "a disabled menu disables everything below it";
	menu.SetEnabled(true);
	// Disables the item that opens the submenu instead of a menu, and the effect must still reach
	// both the submenu and the item inside it.
	sub->Superitem()->SetEnabled(false);
	EXPECT_FALSE(sub->IsEnabled());
	EXPECT_FALSE(deep->IsEnabled());
	// An item disabled only from above refuses to be invoked as well.
	EXPECT_EQ(deep->Invoke(), B_NOT_ALLOWED);
}

TEST_F(MenuModelTest, ShortcutLabelsAreWrittenTheDesktopsWay)
{
	struct Case
	{
		char key;
		// Modifiers in addition to Ctrl, which appears even when this is 0. B_OPTION_KEY is
		// written as Alt.
		uint32 modifiers;
		const char* label;
	} cases[] = {
	        {'O', 0, "Ctrl+O"},
	        {'o', 0, "Ctrl+O"},
	        {'S', B_SHIFT_KEY, "Shift+Ctrl+S"},
	        {B_LEFT_ARROW, B_SHIFT_KEY, "Shift+Ctrl+\xe2\x86\x90"},
	        {B_RIGHT_ARROW, 0, "Ctrl+\xe2\x86\x92"},
	        {B_UP_ARROW, 0, "Ctrl+\xe2\x86\x91"},
	        {B_DOWN_ARROW, B_OPTION_KEY, "Alt+Ctrl+\xe2\x86\x93"},
	        {B_ENTER, 0, "Ctrl+Enter"},
	        {'1', 0, "Ctrl+1"},
	        {0, 0, ""},
	};
	// A lower case key gives the same label as its capital, arrows become UTF-8 arrow signs, and
	// key 0 means no shortcut and an empty label.
	for (const Case& c : cases) {
		// The key is printed as a number because the arrow and Enter keys are control characters.
		EXPECT_EQ(menu_shortcut_label(c.key, c.modifiers), c.label) << int(c.key);
		BMenuItem item("x", nullptr, c.key, c.modifiers);
		EXPECT_EQ(item.ShortcutLabel(), c.label);
	}
}

TEST_F(MenuModelTest, LayoutPutsColumnsUnderOneAnotherAndRowsSideBySide)
{
	BMenu column("Column", B_ITEMS_IN_COLUMN);
	BMenuItem* a = Item(&column, "Short", 'shrt');
	column.AddSeparatorItem();
	BMenuItem* b = Item(&column, "A much longer label", 'long', 'L');
	// The menu was never shown in a window, so asking for a frame must be enough to have a valid
	// layout.
	EXPECT_EQ(a->Frame().left, b->Frame().left);
	EXPECT_EQ(a->Frame().right, b->Frame().right) << "a column is as wide as its widest item";
	EXPECT_GT(b->Frame().top, a->Frame().bottom);
	EXPECT_TRUE(column.Bounds().Contains(b->Frame()));

	BMenuBar bar(BRect(0, 0, 300, 40), "bar");
	BMenuItem* file = new BMenuItem(new BMenu("File"));
	BMenuItem* edit = new BMenuItem(new BMenu("Edit"));
	bar.AddItem(file);
	bar.AddItem(edit);
	EXPECT_EQ(file->Frame().top, edit->Frame().top);
	EXPECT_GT(edit->Frame().left, file->Frame().right);
	// Width() is right minus left, so edges 0 and 300 give 300.
	EXPECT_EQ(bar.Bounds().Width(), 300) << "a bar keeps its width";
	// The 40 passed in is more than one row of items needs, so the bar must shrink, yet still
	// reach the bottom of its items.
	EXPECT_LT(bar.Bounds().Height(), 40) << "and fits its height to the items";
	EXPECT_GE(bar.Bounds().Height(), file->Frame().bottom);
}
