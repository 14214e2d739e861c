// entry_ref, the value that names an entry of the file system (folder plus
// leaf name). A header of its own, below the app kit, because messages carry
// refs; Entry.h includes it for everyone else.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <cstring>

#include "SupportDefs.h"

// Names an entry by the folder that holds it and its leaf name: device and
// directory are st_dev and st_ino of the parent folder. The entry itself
// need not exist, its folder must. A plain value: copied and compared by
// value, the name deep-copied. Header-only so that messages can carry refs
// without linking the storage kit; turning a ref into a path is the storage
// kit's business (BPath, BEntry). Linux cannot open a folder by inode, so
// the kit remembers the path of every folder it made a ref for and checks
// on each use that the path still leads to that folder: a ref whose folder
// was moved, removed or never seen by this process gives B_ENTRY_NOT_FOUND
// (until the folder is seen again). The name is the leaf's bytes as the
// file system holds them; "", ".", ".." and names with a slash are refused
// with B_BAD_VALUE (only the root's own ref is named ".").
struct entry_ref
{
	entry_ref() = default;

	entry_ref(dev_t dev, ino_t dir, const char* leaf) : device(dev), directory(dir)
	{
		set_name(leaf);
	}

	entry_ref(const entry_ref& other) : device(other.device), directory(other.directory)
	{
		set_name(other.name);
	}

	entry_ref& operator=(const entry_ref& other)
	{
		if (this != &other) {
			device = other.device;
			directory = other.directory;
			set_name(other.name);
		}
		return *this;
	}

	~entry_ref() { std::free(name); }

	// Copies leaf; nullptr clears the name. B_NO_MEMORY leaves no name.
	status_t set_name(const char* leaf)
	{
		std::free(name);
		name = nullptr;
		if (leaf == nullptr)
			return B_OK;
		name = strdup(leaf);
		return name != nullptr ? B_OK : B_NO_MEMORY;
	}

	bool operator==(const entry_ref& other) const
	{
		if (device != other.device || directory != other.directory)
			return false;
		if (name == nullptr || other.name == nullptr)
			return name == other.name;
		return std::strcmp(name, other.name) == 0;
	}

	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	// A strict order (device, directory, name; no name first) for sorted
	// containers.
	bool operator<(const entry_ref& other) const
	{
		if (device != other.device)
			return device < other.device;
		if (directory != other.directory)
			return directory < other.directory;
		if (name == nullptr || other.name == nullptr)
			return name == nullptr && other.name != nullptr;
		return std::strcmp(name, other.name) < 0;
	}

	dev_t device = (dev_t)-1;
	ino_t directory = (ino_t)-1;
	char* name = nullptr;
};
