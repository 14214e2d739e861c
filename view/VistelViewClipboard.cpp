// Copy, cut and paste of the selection through the clipboard, and dragging
// it out: the drag message offers every format the translators can write,
// and a drop target's answer gets the data in a reply or in a file.
#include "VistelView.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <Clipboard.h>
#include <DataIO.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <Mime.h>
#include <NodeInfo.h>
#include <OS.h>
#include <TranslationDefs.h>
#include <TranslatorRoster.h>

namespace {

// The interchange type every translator reads; not a format worth offering.
constexpr const char* kBitmapMimeType = "image/x-be-bitmap";
// Tries at a free temporary name before a save gives up.
constexpr int32 kTemporaryNameTries = 16;

// The translators that accept bitmap (wrapped in a stream that is detached
// again before returning, so the caller keeps it). Caller owns the result.
status_t TranslatorsFor(BTranslatorRoster* roster, BBitmap* bitmap, translator_info** info,
                        int32* count)
{
	BBitmapStream stream(bitmap);
	status_t status = roster->GetTranslators(&stream, nullptr, info, count);
	BBitmap* detached = nullptr;
	stream.DetachBitmap(&detached);
	return status;
}

// Calls visit with every output format of every translator that takes
// bitmap, translator by translator; visit returns false to pass over the rest
// of that translator's formats.
template <typename Visit> void VisitOutputFormats(BBitmap* bitmap, Visit visit)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_info* info = nullptr;
	int32 count = 0;
	if (roster == nullptr || bitmap == nullptr ||
	    TranslatorsFor(roster, bitmap, &info, &count) != B_OK)
		return;
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		if (roster->GetOutputFormats(info[i].translator, &formats, &formatCount) != B_OK)
			continue;
		for (int32 j = 0; j < formatCount && visit(formats[j]); j++) {
		}
	}
	delete[] info;
}

// A leaf name a drop target may ask the view to write: no folder part, no
// way up, no embedded NUL (a name cut short at one would be another file).
bool IsPlainLeafName(const char* name, ssize_t size)
{
	if (name == nullptr || name[0] == '\0')
		return false;
	if (size >= 0 && static_cast<size_t>(size) != std::strlen(name) + 1)
		return false;
	if (std::strchr(name, '/') != nullptr)
		return false;
	return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

} // namespace

void VistelView::CopySelectionToClipboard()
{
	if (!fHasSelection || fBitmap == nullptr || be_clipboard == nullptr)
		return;
	if (!be_clipboard->Lock())
		return;
	be_clipboard->Clear();
	if (BMessage* data = be_clipboard->Data()) {
		std::unique_ptr<BBitmap> copy(CopySelection(255));
		if (copy != nullptr && copy->Archive(data, true) == B_OK) {
			data->AddPoint("be:location", fSelectionRect.LeftTop());
			be_clipboard->Commit();
		}
	}
	be_clipboard->Unlock();
}

void VistelView::Cut()
{
	CopySelectionToClipboard();
	ClearSelection();
}

void VistelView::Paste()
{
	// Without an image there is nothing to float the pasted pixels over.
	if (fBitmap == nullptr || be_clipboard == nullptr || !be_clipboard->Lock())
		return;
	BMessage* data = be_clipboard->Data();
	BBitmap* pasted = nullptr;
	if (data != nullptr) {
		BArchivable* object = BBitmap::Instantiate(data);
		pasted = dynamic_cast<BBitmap*>(object);
		if (pasted == nullptr)
			delete object;
		else if (!pasted->IsValid()) {
			delete pasted;
			pasted = nullptr;
		}
	}
	if (pasted != nullptr) {
		MergeSelection();
		SetHasSelection(true);
		fSelBitmap = pasted;
		fCopyFromRect.Set(0, 0, -1, -1);
		fSelectionRect = pasted->Bounds();
		BPoint location;
		if (data->FindPoint("be:location", &location) == B_OK &&
		    fBitmap->Bounds().Contains(location))
			fSelectionRect.OffsetBy(location);
		Invalidate();
	}
	be_clipboard->Unlock();
}

void VistelView::BeginDrag(BPoint sourcePoint)
{
	BBitmap* dragImage = CopySelection(128);
	if (dragImage == nullptr)
		return;
	SetMouseEventMask(B_POINTER_EVENTS, 0);
	BMessage message(B_SIMPLE_DATA);
	message.AddInt32("be:actions", B_COPY_TARGET);
	message.AddString("be:clip_name", "Bitmap Clip");
	message.AddPoint("be:_source_point", sourcePoint);
	message.AddRect("be:_frame", fSelectionRect);
	if (!AddSupportedTypes(&message, dragImage)) {
		delete dragImage;
		return;
	}
	message.AddString("be:types", B_FILE_MIME_TYPE);
	fAnimateSelection = false;
	// The drag image is at the image's own scale whatever the zoom, so the
	// grabbed pixel stays under the pointer. The platform takes it over.
	DragMessage(&message, dragImage, B_OP_ALPHA, sourcePoint - fSelectionRect.LeftTop(), nullptr);
}

bool VistelView::AddSupportedTypes(BMessage* msg, BBitmap* bitmap)
{
	bool found = false;
	VisitOutputFormats(bitmap, [&](const translation_format& format) {
		found = true;
		if (std::strcmp(format.MIME, kBitmapMimeType) != 0) {
			msg->AddString("be:types", format.MIME);
			msg->AddString("be:filetypes", format.MIME);
			msg->AddString("be:type_descriptions", format.name);
		}
		return true;
	});
	return found;
}

bool VistelView::OutputFormatForType(BBitmap* bitmap, const char* type, translation_format* format)
{
	if (type == nullptr)
		return false;
	// The last translator offering the type wins; within one, its first
	// matching format.
	bool found = false;
	VisitOutputFormats(bitmap, [&](const translation_format& offered) {
		if (std::strcmp(offered.MIME, type) != 0)
			return true;
		*format = offered;
		found = true;
		return false;
	});
	return found;
}

void VistelView::SendInMessage(BMessage* msg, BBitmap* bitmap, translation_format* format)
{
	BBitmapStream stream(bitmap);
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	BMallocIO data;
	if (roster == nullptr ||
	    roster->Translate(&stream, nullptr, nullptr, &data, format->type) != B_OK)
		return;
	BMessage reply(B_MIME_DATA);
	reply.AddData(format->MIME, B_MIME_TYPE, data.Buffer(),
	              static_cast<ssize_t>(data.BufferLength()), true, 1);
	msg->SendReply(&reply, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}

void VistelView::SaveToFile(BDirectory* dir, const char* name, BBitmap* bitmap,
                            translation_format* format)
{
	BBitmapStream stream(bitmap);
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	if (roster == nullptr || dir == nullptr || dir->InitCheck() != B_OK ||
	    !IsPlainLeafName(name, -1))
		return;

	// The data goes to a new file beside the one named and replaces it only
	// once complete, so a failed translation leaves the old file whole.
	BString temporaryName;
	BFile file;
	for (int32 i = 0; i < kTemporaryNameTries; i++) {
		temporaryName.SetToFormat(".vistel-%lld-%d.part", static_cast<long long>(system_time()),
		                          static_cast<int>(i));
		if (file.SetTo(dir, temporaryName.String(),
		               B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS) == B_OK)
			break;
	}
	if (file.InitCheck() != B_OK)
		return;
	BEntry temporary(dir, temporaryName.String(), false);
	if (roster->Translate(&stream, nullptr, nullptr, &file, format->type) != B_OK) {
		file.Unset();
		temporary.Remove();
		return;
	}
	BNodeInfo nodeInfo(&file);
	if (nodeInfo.InitCheck() == B_OK)
		nodeInfo.SetType(format->MIME);
	file.Unset();
	if (temporary.Rename(name, true) != B_OK)
		temporary.Remove();
}

void VistelView::HandleDrop(BMessage* msg)
{
	const char* type = nullptr;
	const char* name = nullptr;
	const void* nameData = nullptr;
	ssize_t nameSize = -1;
	entry_ref directory;
	const bool fileMode = msg->FindString("be:filetypes", &type) == B_OK &&
	                      msg->FindRef("directory", &directory) == B_OK &&
	                      msg->FindString("name", &name) == B_OK;
	if (fileMode)
		msg->FindData("name", B_STRING_TYPE, &nameData, &nameSize);
	else if (msg->FindString("be:types", &type) != B_OK)
		type = nullptr;

	BBitmap* bitmap = CopySelection(255);
	if (bitmap == nullptr)
		return;
	translation_format format;
	if (!OutputFormatForType(bitmap, type != nullptr ? type : "", &format)) {
		delete bitmap;
		return;
	}
	if (fileMode) {
		if (!IsPlainLeafName(name, nameSize)) {
			delete bitmap;
			return;
		}
		BDirectory folder(&directory);
		SaveToFile(&folder, name, bitmap, &format);
	} else if (type != nullptr)
		SendInMessage(msg, bitmap, &format);
	else
		delete bitmap;
}
