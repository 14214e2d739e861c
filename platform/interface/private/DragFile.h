// Files that a drop target asks a dragging view to write: the name offered,
// the checks on the name the target chose, and writing through a temporary
// file so that a failed write leaves nothing behind.
#pragma once

#include <string>
#include <vector>

#include "SupportDefs.h"

namespace Interface {

// The file type a drag writes: PNG where offered, else the first type.
std::string ChosenFileType(const std::vector<std::string>& fileTypes);

// The usual file name extension of a MIME type, from the shared MIME
// database's globs; where it knows none, the subtype without "x-".
std::string ExtensionForType(const std::string& mimeType);

// The clip name with the type's extension ("Bitmap Clip.png"); a clip name
// that already ends with it keeps it as it is.
std::string ProposedFileName(const std::string& clipName, const std::string& mimeType);

// A name that stays inside the folder it is put in: not empty, no slash,
// no NUL, not "." or "..".
bool IsPlainFileName(const std::string& name);

// A new, empty file beside where `name` shall be, for the view to write
// into. Used on the drag's answering thread only.
class PendingFile
{
public:
	PendingFile() = default;
	PendingFile(const PendingFile&) = delete;
	PendingFile& operator=(const PendingFile&) = delete;
	~PendingFile(); // removes the temporary file unless it was kept

	// Creates the temporary file in directory (which must be a folder).
	status_t Create(const std::string& directory, const std::string& name);
	const std::string& TemporaryName() const { return fTemporaryName; }
	// Puts what was written in place under the final name; B_ERROR when
	// nothing was written (the temporary file is then removed).
	status_t Keep();

private:
	std::string fDirectory;
	std::string fName;
	std::string fTemporaryName;
	bool fCreated = false;
};

} // namespace Interface
