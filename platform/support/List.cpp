// BList on a vector of pointers, with range checks on every index.
#include "List.h"

#include <algorithm>

// Keeps an ordered array of untyped pointers that the list stores but never frees or looks into.
// Calls that take an index check it against the current count and report failure through false or
// a null pointer, leaving the items alone. Calls that take an item look it up by pointer value
// first and then work by index. Null pointers and duplicates are accepted as items.
BList::BList(int32 blockSize) : fBlockSize(blockSize > 0 ? blockSize : 20) {}

BList::BList(const BList& other) = default;

BList::BList(BList&& other) noexcept : fItems(std::move(other.fItems)), fBlockSize(other.fBlockSize)
{
	other.fItems.clear();
}

BList::~BList() = default;

BList& BList::operator=(const BList& other) = default;

BList& BList::operator=(BList&& other) noexcept
{
	if (this != &other) {
		fItems = std::move(other.fItems);
		other.fItems.clear();
	}
	return *this;
}

bool BList::AddItem(void* item)
{
	// Room grows by fBlockSize items at a time: with a block of 20, the 21st item makes room for
	// 40.
	if (fItems.size() == fItems.capacity())
		fItems.reserve(fItems.size() + static_cast<size_t>(fBlockSize));
	fItems.push_back(item);
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	// An index equal to the count is allowed here and appends.
	if (index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	return true;
}

bool BList::AddList(const BList* list)
{
	return list != nullptr && AddList(list, CountItems());
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == nullptr || index < 0 || index > CountItems())
		return false;
	// Copy first, so that adding a list to itself works.
	std::vector<void*> items(list->fItems);
	fItems.insert(fItems.begin() + index, items.begin(), items.end());
	return true;
}

// Removes just the first match when the same pointer is stored more than once.
bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	void* item = fItems[static_cast<size_t>(index)];
	fItems.erase(fItems.begin() + index);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= CountItems() || count < 0)
		return false;
	// Clamping against the remaining items, not adding count first, keeps the sum from
	// overflowing. With 5 items, index 3 and count 10, end is 3 + 2 = 5.
	int32 end = index + std::min(count, CountItems() - index);
	fItems.erase(fItems.begin() + index, fItems.begin() + end);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= CountItems())
		return false;
	fItems[static_cast<size_t>(index)] = item;
	return true;
}

void BList::MakeEmpty()
{
	fItems.clear();
}

void BList::SortItems(int (*compareFunc)(const void*, const void*))
{
	if (compareFunc == nullptr)
		return;
	// The comparison takes pointers to the items, as qsort passes them.
	std::stable_sort(fItems.begin(), fItems.end(), [compareFunc](void* const& a, void* const& b) {
		// Each argument is the address of a slot, so compareFunc must dereference once to reach
		// the item pointer. Items that compare equal keep their order.
		return compareFunc(&a, &b) < 0;
	});
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
	if (indexA < 0 || indexA >= CountItems() || indexB < 0 || indexB >= CountItems())
		return false;
	std::swap(fItems[static_cast<size_t>(indexA)], fItems[static_cast<size_t>(indexB)]);
	return true;
}

// toIndex is the item's final place; those between shift by one. In A B C D, moving 0 to 2 gives B
// C A D, and moving 3 to 1 gives A D B C.
bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (fromIndex < 0 || fromIndex >= CountItems() || toIndex < 0 || toIndex >= CountItems())
		return false;
	auto from = fItems.begin() + fromIndex;
	auto to = fItems.begin() + toIndex;
	if (fromIndex < toIndex)
		std::rotate(from, from + 1, to + 1);
	else
		std::rotate(to, from, from + 1);
	return true;
}

// A null result can also be a stored null item; only the index tells them apart.
void* BList::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? fItems[static_cast<size_t>(index)] : nullptr;
}

void* BList::FirstItem() const
{
	return fItems.empty() ? nullptr : fItems.front();
}

void* BList::LastItem() const
{
	return fItems.empty() ? nullptr : fItems.back();
}

int32 BList::IndexOf(void* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : static_cast<int32>(found - fItems.begin());
}

// Stops as soon as func returns true. The size is read again on each pass, so items appended by
// func are visited as well.
void BList::DoForEach(bool (*func)(void* item))
{
	if (func == nullptr)
		return;
	for (size_t i = 0; i < fItems.size(); i++) {
		if (func(fItems[i]))
			break;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* argument), void* argument)
{
	if (func == nullptr)
		return;
	for (size_t i = 0; i < fItems.size(); i++) {
		if (func(fItems[i], argument))
			break;
	}
}
