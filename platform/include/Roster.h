// BRoster: what the platform knows about applications across processes;
// here, the desktop's list of recently used documents.
#pragma once

#include "AppDefs.h" // B_SILENT_RELAUNCH
#include "AppResources.h"
#include "Entry.h"
#include "SupportDefs.h"

class BMessage;

// Posted to the application (no fields) when the roster has read a recent-
// documents list that differs from the one it answered with before: the
// first read after start, another program's change, a write finished. An
// application that shows recent documents asks for them again.
enum : uint32
{
	B_RECENT_DOCUMENTS_CHANGED = 'ARCD',
};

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
// that cannot be parsed reads as empty and is never overwritten (the broken
// file stays for the user or the program that wrote it), and neither is
// anything but a regular file of at most 128 MiB in its place. Each
// application keeps at most kMaxRecentDocuments entries: beyond that its
// oldest records are dropped (an entry no other application uses goes with
// them). Other programs' entries are never dropped, and every entry a write
// does not change keeps its bytes.
//
// No call waits for the file. A thread of the roster reads the list when it
// is first asked and whenever the file was replaced, and writes the
// documents added, in the background (once the first window has shown its
// first frame) and before the process exits normally; the calls answer from
// what it read, with the documents still being written in front. When a
// read brings a change, the application gets B_RECENT_DOCUMENTS_CHANGED.
// Any thread may call it at any time.
class BRoster
{
public:
	static constexpr int32 kMaxRecentDocuments = 500;

	BRoster() = default;

	// Records document as used now by the application appSignature (the
	// running application's own signature when nullptr). The file's MIME type
	// comes from its user.mime_type attribute, else from sniffing.
	// B_BAD_VALUE without a document or a signature; B_ENTRY_NOT_FOUND when
	// the ref leads nowhere or there is no data folder. A broken list is
	// found later, by the roster's thread, and left as it is.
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
