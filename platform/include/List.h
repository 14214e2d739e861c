// BList: an ordered list of untyped pointers.
#pragma once

#include <vector>

#include "SupportDefs.h"

// A growable array of void* items. It borrows the items: deleting them is the
// owner's job. Not locked; use from one thread at a time.
class BList
{
public:
	explicit BList(int32 blockSize = 20);
	BList(const BList& other);
	BList(BList&& other) noexcept;
	virtual ~BList();

	BList& operator=(const BList& other);
	BList& operator=(BList&& other) noexcept;
	bool operator==(const BList& other) const { return fItems == other.fItems; }
	bool operator!=(const BList& other) const { return fItems != other.fItems; }

	// Adding fails (false) only for an index outside 0..CountItems().
	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool AddList(const BList* list, int32 index);

	// Removes the first occurrence of item.
	bool RemoveItem(void* item);
	// Removes and returns the item at index, nullptr when out of range.
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	void SortItems(int (*compareFunc)(const void*, const void*));
	bool SwapItems(int32 indexA, int32 indexB);
	bool MoveItem(int32 fromIndex, int32 toIndex);

	// nullptr when out of range.
	void* ItemAt(int32 index) const;
	void* FirstItem() const;
	void* LastItem() const;
	// No range check.
	void* ItemAtFast(int32 index) const { return fItems[static_cast<size_t>(index)]; }
	void* Items() const { return const_cast<void**>(fItems.data()); }

	bool HasItem(void* item) const { return IndexOf(item) >= 0; }
	int32 IndexOf(void* item) const;
	int32 CountItems() const { return static_cast<int32>(fItems.size()); }
	bool IsEmpty() const { return fItems.empty(); }

	// Calls func for each item until it returns true.
	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* argument), void* argument);

private:
	std::vector<void*> fItems;
	int32 fBlockSize;
};
