// Copy, cut and paste through the clipboard, and dragging the selection out.
#include "VistelView.h"

#include <Directory.h>
#include <Message.h>
#include <TranslationDefs.h>

// FIXME: the clipboard and dragging are being written.
void VistelView::CopySelectionToClipboard() {}

void VistelView::Cut() {}

void VistelView::Paste() {}

void VistelView::BeginDrag(BPoint) {}

bool VistelView::AddSupportedTypes(BMessage*, BBitmap*)
{
	return false;
}

bool VistelView::OutputFormatForType(BBitmap*, const char*, translation_format*)
{
	return false;
}

void VistelView::SendInMessage(BMessage*, BBitmap*, translation_format*) {}

void VistelView::SaveToFile(BDirectory*, const char*, BBitmap*, translation_format*) {}

void VistelView::HandleDrop(BMessage*) {}
