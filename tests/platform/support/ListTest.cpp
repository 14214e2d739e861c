// BList: index checks, moves and sorting of borrowed pointers.
#include <gtest/gtest.h>

#include "List.h"

namespace {

// Checks BList with pointers into one static array whose elements hold their own index. ListOf
// builds a list from indexes and Order turns a list back into digits, so items 0, 2 and 4 read
// "024". The list only borrows the pointers, and the tests must leave the array unchanged, or the
// digits would no longer name the items.
int gItems[6] = {0, 1, 2, 3, 4, 5};

void* Item(int index)
{
	return &gItems[index];
}

std::string Order(const BList& list)
{
	std::string order;
	for (int32 i = 0; i < list.CountItems(); i++)
		order += static_cast<char>('0' + *static_cast<int*>(list.ItemAt(i)));
	return order;
}

BList ListOf(std::initializer_list<int> indexes)
{
	BList list;
	for (int index : indexes)
		list.AddItem(Item(index));
	return list;
}

} // namespace

TEST(List, IndexesAreChecked)
{
	BList list = ListOf({0, 1, 2});
	// With three items, index 3 is the last one allowed and appends; 4 would leave a hole.
	EXPECT_FALSE(list.AddItem(Item(3), 4));
	EXPECT_FALSE(list.AddItem(Item(3), -1));
	EXPECT_TRUE(list.AddItem(Item(3), 3));
	EXPECT_EQ(list.ItemAt(4), nullptr);
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	// The int32 cast selects removal by index, which returns the item; removal by pointer returns
	// a bool.
	EXPECT_EQ(list.RemoveItem(int32(7)), nullptr);
	EXPECT_FALSE(list.ReplaceItem(4, Item(0)));
	EXPECT_FALSE(list.SwapItems(0, 4));
	EXPECT_FALSE(list.MoveItem(-1, 0));
	EXPECT_FALSE(list.RemoveItems(4, 1));
	EXPECT_EQ(Order(list), "0123");
	EXPECT_EQ(BList().FirstItem(), nullptr);
	EXPECT_EQ(BList().LastItem(), nullptr);
}

TEST(List, EditingOperations)
{
	BList list = ListOf({0, 1, 2, 3, 4});
	EXPECT_EQ(list.RemoveItem(int32(1)), Item(1));
	EXPECT_TRUE(list.RemoveItem(Item(3)));
	EXPECT_FALSE(list.RemoveItem(Item(3)));
	EXPECT_EQ(Order(list), "024");
	// The target index counts after the item is taken out: 0 leaves "24" and goes in at index 2,
	// giving "240".
	EXPECT_TRUE(list.MoveItem(0, 2));
	EXPECT_EQ(Order(list), "240");
	EXPECT_TRUE(list.MoveItem(2, 0));
	EXPECT_EQ(Order(list), "024");
	EXPECT_TRUE(list.SwapItems(0, 2));
	EXPECT_EQ(Order(list), "420");
	// "420" goes in after the first 4, giving 4, 420, 20. The list is its own source, so shifting
	// its items must not disturb what is still to be copied.
	EXPECT_TRUE(list.AddList(&list, 1)); // a list into itself
	EXPECT_EQ(Order(list), "442020");
	// A count past the end is cut to the five items that remain, while a start past the end fails.
	EXPECT_TRUE(list.RemoveItems(1, 100));
	EXPECT_EQ(Order(list), "4");
	EXPECT_EQ(list.IndexOf(Item(4)), 0);
	EXPECT_FALSE(list.HasItem(Item(0)));
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
}

TEST(List, SortPassesPointersToItemsAndForEachStops)
{
	BList list = ListOf({3, 1, 5, 0});
	list.SortItems([](const void* a, const void* b) {
		// The comparator receives the addresses of the list's slots, not the items, hence the
		// double dereference.
		int left = **static_cast<int* const*>(a);
		int right = **static_cast<int* const*>(b);
		return left - right;
	});
	EXPECT_EQ(Order(list), "0135");
	int visited = 0;
	list.DoForEach(
	        [](void* item, void* count) {
		        ++*static_cast<int*>(count);
		        // Returning true ends the walk: 0, 1 and 3 are visited and 5 is not, so the count
		        // is 3.
		        return *static_cast<int*>(item) == 3;
	        },
	        &visited);
	EXPECT_EQ(visited, 3);
	BList copy(list);
	EXPECT_EQ(copy, list);
}
