// BPath: absolute path names, normalised in text.
#include "Path.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Directory.h"
#include "private/StoragePrivate.h"

// Holds one absolute path as a heap string with ".", ".." and extra slashes already worked out.
// The SetTo forms, GetParent and Append lead to SetTo with a path and a leaf, which joins, makes
// absolute, normalises and stores the text. fName is non-null exactly when fStatus is B_OK. The
// work is done on the text, so links are not followed and the path need not exist.
BPath::BPath() : fName(nullptr), fStatus(B_NO_INIT) {}

BPath::BPath(const char* dir, const char* leaf, bool normalize) : BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) : BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const entry_ref* ref) : BPath()
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) : BPath()
{
	SetTo(entry);
}

BPath::BPath(const BPath& other) : BPath()
{
	*this = other;
}

BPath& BPath::operator=(const BPath& other)
{
	if (this == &other)
		return *this;
	Unset();
	if (other.fName == nullptr) {
		fStatus = other.fStatus;
		return *this;
	}
	fName = strdup(other.fName);
	fStatus = fName != nullptr ? B_OK : B_NO_MEMORY;
	return *this;
}

BPath::~BPath()
{
	Unset();
}

status_t BPath::SetTo(const char* path, const char* leaf, bool /*normalize*/)
{
	// Copied first: path or leaf may point into this object's own text.
	std::string combined = path != nullptr ? path : "";
	// Also worked out before Unset, because leaf may point into the text that Unset frees.
	bool badLeaf = leaf != nullptr && leaf[0] == '/';
	if (leaf != nullptr && leaf[0] != '\0')
		combined += std::string("/") + leaf;
	Unset();
	if (path == nullptr || combined.empty() || badLeaf)
		return fStatus = B_BAD_VALUE;
	std::string absolute;
	status_t status = Storage::MakeAbsolute(combined.c_str(), &absolute);
	if (status != B_OK)
		return fStatus = status;
	std::string normal = Storage::NormalizeText(absolute);
	// Leaves room for the terminating NUL within B_PATH_NAME_LENGTH bytes.
	if (normal.size() >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	fName = strdup(normal.c_str());
	return fStatus = fName != nullptr ? B_OK : B_NO_MEMORY;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	if (dir == nullptr || dir->InitCheck() != B_OK) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	return SetTo(dir->PathName(), leaf, normalize);
}

status_t BPath::SetTo(const entry_ref* ref)
{
	std::string path;
	status_t status = Storage::RefToPath(ref, &path);
	if (status != B_OK) {
		Unset();
		return fStatus = status;
	}
	return SetTo(path.c_str());
}

status_t BPath::SetTo(const BEntry* entry)
{
	if (entry == nullptr) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	// GetPath can fail before it touches this object, so the old path is cleared below to keep it
	// from outliving the error.
	status_t status = entry->GetPath(this);
	if (status != B_OK) {
		Unset();
		fStatus = status;
	}
	return status;
}

// Passes its own text to SetTo, which copies it before freeing it. A null or empty path leaves the
// text as it is; an absolute one fails and unsets the object.
status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return B_NO_INIT;
	return SetTo(fName, path, normalize);
}

void BPath::Unset()
{
	std::free(fName);
	fName = nullptr;
	fStatus = B_NO_INIT;
}

status_t BPath::InitCheck() const
{
	return fStatus;
}

const char* BPath::Path() const
{
	return fName;
}

const char* BPath::Leaf() const
{
	if (fName == nullptr)
		return nullptr;
	// The stored text has a slash in it, so strrchr finds one. For the root the result is an empty
	// string. The pointer is valid until the path is changed.
	return std::strrchr(fName, '/') + 1;
}

status_t BPath::GetParent(BPath* path) const
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (fName == nullptr)
		return B_NO_INIT;
	if (std::strcmp(fName, "/") == 0)
		return B_ENTRY_NOT_FOUND;
	// For "/a/b" this is "/a/", and SetTo drops the last slash. As a separate copy it also lets
	// path be this same object.
	std::string parent(fName, Leaf() - fName);
	return path->SetTo(parent.c_str());
}

bool BPath::operator==(const BPath& other) const
{
	return *this == other.fName;
}

bool BPath::operator==(const char* path) const
{
	// True only when both are null, so two unset paths are equal.
	if (fName == nullptr || path == nullptr)
		return fName == path;
	// Plain text comparison; the argument is not normalised, so "/tmp/" does not equal a stored
	// "/tmp".
	return std::strcmp(fName, path) == 0;
}
