// Stepping through the shown file's folder and the slide show.
#include "VistelView.h"

#include <List.h>

// FIXME: browsing and the slide show are being written.
bool VistelView::FindNextImage(entry_ref*, bool, bool)
{
	return false;
}

int VistelView::CompareEntries(const void*, const void*)
{
	return 0;
}

void VistelView::FreeEntries(BList*) {}

bool VistelView::FirstFile()
{
	return false;
}

bool VistelView::NextFile()
{
	return false;
}

bool VistelView::PrevFile()
{
	return false;
}

bool VistelView::ShowNextImage(bool, bool)
{
	return false;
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
	fSlideShowDelay = static_cast<int32>(seconds * 10);
}
