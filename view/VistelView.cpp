// VistelView construction, preferences, loading through the translator
// roster, pages, names and the notifications sent after a load.
#include "VistelView.h"

#include <cstring>

#include <Application.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <Roster.h>
#include <TranslatorRoster.h>
#include <Window.h>

#include "Scaler.h"
#include "SettingsProvider.h"
#include "VistelConstants.h"
#include "VistelResources.h"
#include "VistelSettings.h"

// Keeps one image loaded and tells the rest of the application about it. SetImage drops the old
// bitmap, has Translate fetch page fDocumentIndex through the translator roster, and after a
// success refreshes the caption, recent documents, window status and scroll bars. The page methods
// meet in GoToPage, which changes fDocumentIndex and reloads through SetImage(nullptr). A failed
// load returns early with no bitmap, while fCurrentRef still names the last file that loaded.
const rgb_color kborderColor = {0, 0, 0, 255};

// A rectangle of (0, 0, -1, -1) has its right edge left of its left edge and so stands for no
// selection. The slide show delay is in tenths of a second, as SetSlideShowDelay stores it: 30
// means 3 seconds.
VistelView::VistelView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fDocumentIndex(1), fDocumentCount(1),
      fBitmap(nullptr), fSelBitmap(nullptr), fZoom(1.0f), fScaleBilinear(false), fScaler(nullptr),
      fShrinkToBounds(false), fZoomToBounds(false), fHasBorder(true), fHoldsScroll(false),
      fResizing(false), fHAlignment(B_ALIGN_LEFT), fVAlignment(B_ALIGN_TOP), fLeft(0), fTop(0),
      fScaleX(1), fScaleY(1), fMovesImage(false), fMakesSelection(false), fAnimateSelection(true),
      fHasSelection(false), fSelectionRect(0, 0, -1, -1), fCopyFromRect(0, 0, -1, -1),
      fSlideShow(false), fSlideShowDelay(30), fSlideShowCountDown(0), fShowCaption(false)
{
	InitPatterns();

	// Each read passes the member's present value as the fallback, so a missing key, a missing
	// store or a failed lock leaves the default from the initializer list.
	VistelSettings* settings = Settings();
	if (settings != nullptr && settings->Lock()) {
		fShrinkToBounds = settings->GetBool("ShrinkToBounds", fShrinkToBounds);
		fZoomToBounds = settings->GetBool("ZoomToBounds", fZoomToBounds);
		fSlideShowDelay = settings->GetInt32("SlideShowDelay", fSlideShowDelay);
		fScaleBilinear = settings->GetBool("ScaleBilinear", fScaleBilinear);
		settings->Unlock();
	}

	// With a transparent view colour the system does not clear exposed areas first, which would
	// flicker; Draw has to cover the whole view itself.
	SetViewColor(B_TRANSPARENT_COLOR);
	SetHighColor(kborderColor);
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetPenSize(1.0f);
}

VistelView::~VistelView()
{
	DeleteBitmap();
}

// A view has no window or parent before it is attached, so the scroll bars cannot be fitted in the
// constructor.
void VistelView::AttachedToWindow()
{
	FixupScrollBars();
}

VistelSettings* VistelView::Settings()
{
	return SettingsProvider::Find();
}

// Without a store, or when it cannot be locked, the value is dropped silently; callers set their
// own member separately, so the change still holds for this view.
void VistelView::SettingsSetBool(const char* name, bool value)
{
	VistelSettings* settings = Settings();
	if (settings == nullptr || !settings->Lock())
		return;
	settings->SetBool(name, value);
	settings->Unlock();
}

void VistelView::DeleteBitmap()
{
	DeleteScaler();
	DeleteSelBitmap();
	delete fBitmap;
	// Draw and the clipboard methods take null to mean that there is no image, and it makes a
	// second call harmless.
	fBitmap = nullptr;
}

void VistelView::SetImage(const entry_ref* ref)
{
	// The old image goes first, whatever becomes of the new one.
	DeleteBitmap();
	SetHasSelection(false);
	fMakesSelection = false;

	// Null asks for a reload of the current file, which is how GoToPage shows another page without
	// resetting fDocumentIndex.
	entry_ref loadRef = ref != nullptr ? *ref : fCurrentRef;
	// A different file starts at its first page; a reload keeps the page
	// the page operations chose.
	if (loadRef != fCurrentRef)
		fDocumentIndex = 1;
	translator_info info;
	std::memset(&info, 0, sizeof(info));
	BMessage extension;
	if (!Translate(loadRef, &extension, &info))
		return;
	// Set only after a success, because folder stepping, GetName and GetPath all start from this
	// reference.
	fCurrentRef = loadRef;

	int32 count = 0;
	// A count that is missing or below 1 becomes 1, so the page checks have a usable range.
	if (extension.FindInt32("/documentCount", &count) == B_OK && count >= 1)
		fDocumentCount = count;
	else
		fDocumentCount = 1;

	// Must follow the updates of fCurrentRef and fDocumentCount, since the caption is built from
	// both.
	BuildCaption(info.name);
	AddToRecentDocuments();
	BMessage status(MSG_UPDATE_STATUS);
	status.AddString("status", info.name);
	SendToWindow(&status);
	FixupScrollBars();
	Invalidate();
}

// Overwrites fBitmap without deleting it, so the caller must have run DeleteBitmap first; on
// failure fBitmap is left untouched.
bool VistelView::Translate(const entry_ref& ref, BMessage* extension, translator_info* info)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	if (roster == nullptr)
		return false;
	BFile file(&ref, B_READ_ONLY);
	// The page number has to be in the message before Identify, as both roster calls read the same
	// extension.
	if (extension->AddInt32("/documentIndex", fDocumentIndex) != B_OK)
		return false;
	if (roster->Identify(&file, extension, info, 0, nullptr, B_TRANSLATOR_BITMAP) != B_OK)
		return false;
	BBitmapStream stream;
	if (roster->Translate(&file, info, extension, &stream, B_TRANSLATOR_BITMAP, 0, nullptr) != B_OK)
		return false;
	BBitmap* bitmap = nullptr;
	// The stream owns the bitmap until it is detached and would otherwise delete it on leaving
	// this method.
	if (stream.DetachBitmap(&bitmap) != B_OK || bitmap == nullptr)
		return false;
	fBitmap = bitmap;
	return true;
}

// Page 2 of 5 gives "/boot/a.tiff, 2/5, TIFF image"; a document with one page gives "/boot/a.tiff,
// TIFF image".
void VistelView::BuildCaption(const char* formatName)
{
	GetPath(&fCaption);
	if (fDocumentCount > 1) {
		BString page;
		page.SetToFormat(", %d/%d", static_cast<int>(fDocumentIndex),
		                 static_cast<int>(fDocumentCount));
		fCaption << page;
	}
	fCaption << ", " << formatName;
}

// Stops after Identify and translates no pixels, which keeps it cheap enough for FindNextImage to
// try one folder entry after another.
bool VistelView::IsImage(const entry_ref* ref)
{
	if (ref == nullptr)
		return false;
	BFile file(ref, B_READ_ONLY);
	translator_info info;
	std::memset(&info, 0, sizeof(info));
	BMessage extension;
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	if (roster == nullptr)
		return false;
	if (extension.AddInt32("/documentIndex", fDocumentIndex) != B_OK)
		return false;
	return roster->Identify(&file, &extension, &info, 0, nullptr, B_TRANSLATOR_BITMAP) == B_OK;
}

void VistelView::GetName(BString* name)
{
	name->SetTo("");
	// False means that a symbolic link is not followed, so the link's own name is reported; on
	// failure the name stays empty.
	BEntry entry(&fCurrentRef, false);
	char leaf[B_FILE_NAME_LENGTH];
	if (entry.InitCheck() == B_OK && entry.GetName(leaf) == B_OK)
		name->SetTo(leaf);
}

void VistelView::GetPath(BString* path)
{
	path->SetTo("");
	BEntry entry(&fCurrentRef, false);
	BPath filePath;
	if (entry.InitCheck() == B_OK && entry.GetPath(&filePath) == B_OK && filePath.Path() != nullptr)
		path->SetTo(filePath.Path());
}

void VistelView::GoToPage(int32 page)
{
	// Asking for the current page is ignored too, which spares a needless reload. With 5 pages, 0
	// and 6 are refused.
	if (page < 1 || page > fDocumentCount || page == fDocumentIndex)
		return;
	fDocumentIndex = page;
	SetImage(nullptr);
}

void VistelView::FirstPage()
{
	if (fDocumentIndex != 1)
		GoToPage(1);
}

void VistelView::LastPage()
{
	if (fDocumentIndex != fDocumentCount)
		GoToPage(fDocumentCount);
}

void VistelView::NextPage()
{
	if (fDocumentIndex < fDocumentCount)
		GoToPage(fDocumentIndex + 1);
}

void VistelView::PrevPage()
{
	if (fDocumentIndex >= 2)
		GoToPage(fDocumentIndex - 1);
}

void VistelView::AddToRecentDocuments()
{
	if (be_roster != nullptr)
		be_roster->AddToRecentDocuments(&fCurrentRef, kAppSignature);
	be_app_messenger.SendMessage(MSG_UPDATE_RECENT_DOCUMENTS);
}

// A null status still sends the update message, only without its "status" field.
void VistelView::Notify(const char* status)
{
	BMessage message(MSG_UPDATE_STATUS);
	if (status != nullptr)
		message.AddString("status", status);
	SendToWindow(&message);
	FixupScrollBars();
	Invalidate();
}

void VistelView::SendToWindow(BMessage* message)
{
	if (Window() == nullptr)
		return;
	// No reply is awaited; the timeout concerns only delivery to the window's message port.
	BMessenger(Window()).SendMessage(message, static_cast<BHandler*>(nullptr), B_INFINITE_TIMEOUT);
}
