// VistelWindow's Save As: a save panel for the chosen translator and format,
// and writing the image through that translator. The image goes to a new
// file beside the target first, which replaces the target only once the
// translator has succeeded, so a failed save never costs the user an
// existing file.
#include "VistelWindow.h"

#include <Alert.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FilePanel.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Path.h>
#include <TranslatorRoster.h>

#include <filesystem>
#include <string>

#include "VistelConstants.h"
#include "VistelView.h"

namespace {

const char kWriteErrorText[] = "Error writing image file.";

constexpr int32 kTemporaryTries = 64;

// A file of its own, created beside the target under a hidden name that no
// other entry has, for the translator to write into. Removed when it is
// not moved over the target. Lives on the window's thread; owns the file.
class TemporaryFile
{
public:
	explicit TemporaryFile(const BDirectory& folder);
	~TemporaryFile();

	status_t InitCheck() const { return fFile.InitCheck(); }
	BFile* File() { return &fFile; }
	// Gives the file the permission bits of mode.
	void SetPermissions(mode_t mode);
	// Flushes the file to the disk, closes it and renames it to name,
	// replacing what was there.
	status_t Replace(const char* name);

private:
	BEntry fEntry;
	BFile fFile;
	bool fMoved = false;
};

TemporaryFile::TemporaryFile(const BDirectory& folder)
{
	// The clock's low bits and a counter make the name; creating it
	// exclusively makes it ours.
	uint64 seed = uint64(system_time());
	for (int32 attempt = 0; attempt < kTemporaryTries; attempt++) {
		std::string name =
		        ".vistel-save-" + std::to_string(seed % 1000000007) + "-" + std::to_string(attempt);
		fFile.SetTo(&folder, name.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		if (fFile.InitCheck() == B_OK) {
			fEntry.SetTo(&folder, name.c_str());
			return;
		}
		if (fFile.InitCheck() != B_FILE_EXISTS)
			return;
	}
}

TemporaryFile::~TemporaryFile()
{
	fFile.Unset();
	if (!fMoved && fEntry.InitCheck() == B_OK)
		fEntry.Remove();
}

void TemporaryFile::SetPermissions(mode_t mode)
{
	BPath path;
	if (fEntry.GetPath(&path) != B_OK)
		return;
	std::error_code ignored;
	std::filesystem::permissions(
	        path.Path(), std::filesystem::perms(mode) & std::filesystem::perms::mask, ignored);
}

status_t TemporaryFile::Replace(const char* name)
{
	status_t status = fFile.Sync();
	fFile.Unset();
	if (status != B_OK)
		return status;
	status = fEntry.Rename(name, true);
	if (status != B_OK)
		return status;
	fMoved = true;
	// The folder's entry is flushed too, so that the new file survives a crash.
	BDirectory folder;
	if (fEntry.GetParent(&folder) == B_OK)
		folder.Sync();
	return B_OK;
}

// Where the image goes: the folder and leaf name of the file that name in
// directory means, following a symbolic link to the file it leads to. False
// when there is no such place, or when the file there is no regular file or
// cannot be written, as opening it for writing would tell.
bool FindSavePlace(const entry_ref& directory, const char* name, BDirectory* folder, char* leaf,
                   mode_t* existingMode)
{
	BDirectory chosen(&directory);
	if (chosen.InitCheck() != B_OK)
		return false;
	BEntry target(&chosen, name, true);
	if (target.InitCheck() != B_OK || target.GetParent(folder) != B_OK ||
	    target.GetName(leaf) != B_OK)
		return false;
	*existingMode = 0;
	if (!target.Exists())
		return true;
	struct stat st;
	if (!target.IsFile() || target.GetStat(&st) != B_OK)
		return false;
	BFile writable(&target, B_WRITE_ONLY);
	if (writable.InitCheck() != B_OK)
		return false;
	*existingMode = st.st_mode;
	return true;
}

} // namespace

void VistelWindow::SaveAs(BMessage* message)
{
	int32 translator = 0;
	int32 type = 0;
	if (message->FindInt32("be:translator", &translator) != B_OK ||
	    message->FindInt32("be:type", &type) != B_OK)
		return;
	BMessage* request = new BMessage(MSG_SAVE_PANEL);
	request->AddInt32("be:translator", translator);
	request->AddInt32("be:type", type);
	BMessenger target(this);
	fSavePanel =
	        new BFilePanel(B_SAVE_PANEL, &target, nullptr, 0, false, request, nullptr, false, true);
	if (fSavePanel->Window() != nullptr)
		fSavePanel->Window()->SetWorkspaces(B_CURRENT_WORKSPACE);
	fSavePanel->Show();
}

void VistelWindow::SaveToFile(BMessage* message)
{
	entry_ref directory;
	const char* name = nullptr;
	int32 translator = 0;
	int32 type = 0;
	if (message->FindRef("directory", &directory) != B_OK ||
	    message->FindString("name", &name) != B_OK ||
	    message->FindInt32("be:translator", &translator) != B_OK ||
	    message->FindInt32("be:type", &type) != B_OK)
		return;
	BBitmap* bitmap = fImageView->GetBitmap();
	if (bitmap == nullptr)
		return;

	BDirectory folder;
	char leaf[B_FILE_NAME_LENGTH];
	mode_t existingMode = 0;
	if (!FindSavePlace(directory, name, &folder, leaf, &existingMode))
		return;
	TemporaryFile file(folder);
	if (file.InitCheck() != B_OK)
		return;
	if (existingMode != 0)
		file.SetPermissions(existingMode);

	BBitmapStream stream(bitmap);
	status_t status = BTranslatorRoster::Default()->Translate(translator, &stream, nullptr,
	                                                          file.File(), uint32(type));
	// The view keeps its bitmap, whatever the outcome.
	BBitmap* detached = nullptr;
	stream.DetachBitmap(&detached);
	if (status == B_OK)
		status = file.Replace(leaf);
	if (status != B_OK) {
		BAlert* alert = new BAlert(nullptr, kWriteErrorText, "OK", nullptr, nullptr,
		                           B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
	}
}
