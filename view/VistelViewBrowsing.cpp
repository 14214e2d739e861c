// Stepping through the shown file's folder in the order of the names,
// ignoring case, and the slide show that steps on by itself.
#include "VistelView.h"

#include <strings.h>

#include <Directory.h>
#include <Entry.h>
#include <List.h>
#include <Window.h>

#include "VistelSettings.h"

namespace {

const char* LeafOf(const entry_ref* ref)
{
	return ref != nullptr && ref->name != nullptr ? ref->name : "";
}

} // namespace

bool VistelView::FindNextImage(entry_ref* ref, bool next, bool rewind)
{
	BEntry entry(&fCurrentRef, false);
	BDirectory parent;
	if (entry.InitCheck() != B_OK || entry.GetParent(&parent) != B_OK)
		return false;

	// The folder is read afresh on every step: no list is kept between
	// steps, so files added or removed meanwhile are seen.
	BList entries;
	entry_ref found;
	while (parent.GetNextRef(&found) == B_OK) {
		if (found == fCurrentRef)
			entries.AddItem(&fCurrentRef);
		else
			entries.AddItem(new entry_ref(found));
	}
	entries.SortItems(CompareEntries);

	const int32 position = entries.IndexOf(&fCurrentRef);
	if (position >= 0)
		entries.RemoveItem(position);

	bool result = false;
	if (next) {
		for (int32 i = rewind ? 0 : position; i >= 0 && i < entries.CountItems(); i++) {
			entry_ref* candidate = static_cast<entry_ref*>(entries.ItemAt(i));
			if (IsImage(candidate)) {
				*ref = *candidate;
				result = true;
				break;
			}
		}
	} else {
		for (int32 i = position - 1; i >= 0; i--) {
			entry_ref* candidate = static_cast<entry_ref*>(entries.ItemAt(i));
			if (IsImage(candidate)) {
				*ref = *candidate;
				result = true;
				break;
			}
		}
	}
	FreeEntries(&entries);
	return result;
}

int VistelView::CompareEntries(const void* a, const void* b)
{
	const entry_ref* first = *static_cast<const entry_ref* const*>(a);
	const entry_ref* second = *static_cast<const entry_ref* const*>(b);
	return strcasecmp(LeafOf(first), LeafOf(second));
}

void VistelView::FreeEntries(BList* list)
{
	for (int32 i = 0; i < list->CountItems(); i++) {
		entry_ref* ref = static_cast<entry_ref*>(list->ItemAt(i));
		// The shown file's own reference is a member, not a copy.
		if (ref != &fCurrentRef)
			delete ref;
	}
	list->MakeEmpty();
}

bool VistelView::ShowNextImage(bool next, bool rewind)
{
	entry_ref ref;
	if (!FindNextImage(&ref, next, rewind))
		return false;
	SetImage(&ref);
	return true;
}

bool VistelView::FirstFile()
{
	return ShowNextImage(true, true);
}

bool VistelView::NextFile()
{
	return ShowNextImage(true, false);
}

bool VistelView::PrevFile()
{
	return ShowNextImage(false, false);
}

void VistelView::StartSlideShow()
{
	fSlideShow = true;
	fSlideShowCountDown = fSlideShowDelay;
}

void VistelView::StopSlideShow()
{
	fSlideShow = false;
}

void VistelView::SetSlideShowDelay(float seconds)
{
	// A value no int32 can hold (or none at all) would make the cut below
	// undefined; it changes nothing.
	const float tenths = seconds * 10;
	if (!(tenths > -2147483648.0f && tenths < 2147483648.0f))
		return;
	fSlideShowDelay = static_cast<int32>(tenths);
	VistelSettings* settings = Settings();
	if (settings == nullptr || !settings->Lock())
		return;
	settings->SetInt32("SlideShowDelay", fSlideShowDelay);
	settings->Unlock();
}

void VistelView::Pulse()
{
	if (fHasSelection && fAnimateSelection && fBitmap != nullptr && Window() != nullptr &&
	    Window()->IsActive()) {
		RotatePatterns();
		DrawSelectionBox(fSelectionRect);
	}
	if (!fSlideShow)
		return;
	if (--fSlideShowCountDown > 0)
		return;
	fSlideShowCountDown = fSlideShowDelay;
	if (!NextFile())
		FirstFile();
}
