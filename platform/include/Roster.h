// BRoster: what the platform knows about applications across processes;
// here, the desktop's list of recently used documents.
#pragma once

#include "AppDefs.h" // B_SILENT_RELAUNCH
#include "AppResources.h"
#include "Entry.h"
#include "SupportDefs.h"

class BMessage;

// Recent documents live in the freedesktop list every desktop program
// shares, $XDG_DATA_HOME/recently-used.xbel (by default
// ~/.local/share/recently-used.xbel), in GLib's bookmark-file format. Each
// entry records the applications that used the file by their signatures,
// each with its own time stamp, so one application's list is what it added,
// newest first, while other programs see the same files in theirs.
//
// Writers of this process and of other processes that use this class take
// an exclusive lock (flock) on recently-used.xbel.lock in the same folder
// around read-modify-write, and replace the file atomically (temporary file
// in the folder, fsync, rename): readers always see a whole list. A list
// that cannot be parsed reads as empty and is never overwritten (adding
// fails with B_BAD_DATA, so the broken file stays for the user or the
// program that wrote it). The list keeps at most kMaxRecentDocuments
// entries; the least recently modified ones are dropped.
//
// Stateless; any thread may call it at any time.
class BRoster
{
public:
	static constexpr int32 kMaxRecentDocuments = 500;

	BRoster() = default;

	// Records document as used now by the application appSignature (the
	// running application's own signature when nullptr). The file's MIME type
	// comes from its user.mime_type attribute, else from sniffing.
	// B_BAD_VALUE without a document or a signature; B_ENTRY_NOT_FOUND when
	// the ref leads nowhere; B_BAD_DATA when the list exists but is broken.
	status_t AddToRecentDocuments(const entry_ref* document,
	                              const char* appSignature = nullptr) const;

	// Adds to refList's "refs" field up to maxCount of the existing documents
	// that signature used (any application when nullptr), newest first, whose
	// MIME type is fileType or of the supertype fileType names (any type when
	// nullptr). Files that no longer exist are skipped. A missing or broken
	// list gives no refs and B_OK.
	status_t GetRecentDocuments(BMessage* refList, int32 maxCount, const char* fileType = nullptr,
	                            const char* signature = nullptr) const;
	// The same with a list of acceptable types (none: any type).
	status_t GetRecentDocuments(BMessage* refList, int32 maxCount, const char* fileTypes[],
	                            int32 fileTypesCount, const char* signature = nullptr) const;
};

extern BRoster* be_roster;
