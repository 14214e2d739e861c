// The settings store: the record, its file and the atomic replacement of it.
#include "VistelSettings.h"

#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <FindDirectory.h>
#include <OS.h>
#include <Path.h>
#include <TypeConstants.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char* const kSettingsFileName = "Vistel_settings";
const char* const kTemporarySuffix = ".tmp";

// A settings record is a few hundred bytes; anything far larger is not one
// of ours and is not read into memory.
constexpr off_t kMaxSettingsSize = off_t(16) * 1024 * 1024;

// Temporary files older than this beside the settings file were left by a
// save that never finished (the program was killed).
constexpr time_t kStaleAge = time_t(60) * 60;

// A leaf name "Vistel_settings.<unique>.tmp" that no other save, in this
// process or another, is using at the same moment.
void TemporaryLeaf(char* leaf, size_t size, int32 attempt)
{
	static int32 sCounter = 0;
	int32 count = atomic_add(&sCounter, 1);
	std::snprintf(leaf, size, "%s.%llx-%x-%x%s", kSettingsFileName,
	              (unsigned long long)system_time(), (unsigned)count, (unsigned)attempt,
	              kTemporarySuffix);
}

bool IsTemporaryLeaf(const char* name)
{
	size_t length = std::strlen(name);
	size_t prefix = std::strlen(kSettingsFileName);
	size_t suffix = std::strlen(kTemporarySuffix);
	return length > prefix + 1 + suffix && std::strncmp(name, kSettingsFileName, prefix) == 0 &&
	       name[prefix] == '.' && std::strcmp(name + length - suffix, kTemporarySuffix) == 0;
}

// Removes temporary files of saves that were killed long ago; newer ones
// may belong to a save still running in another process.
void RemoveStaleTemporaries(BDirectory* folder, time_t now)
{
	folder->Rewind();
	BEntry entry;
	while (folder->GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		time_t modified = 0;
		if (entry.GetName(name) == B_OK && IsTemporaryLeaf(name) && entry.IsFile() &&
		    entry.GetModificationTime(&modified) == B_OK && modified + kStaleAge < now)
			entry.Remove();
	}
}

} // namespace

VistelSettings::VistelSettings() : fLock(), fSettings(0)
{
	Load();
}

VistelSettings::~VistelSettings()
{
	if (Lock()) {
		Save();
		Unlock();
	}
}

bool VistelSettings::Lock()
{
	return fLock.Lock();
}

void VistelSettings::Unlock()
{
	fLock.Unlock();
}

bool VistelSettings::SettingsPath(BPath* path, bool create) const
{
	return find_directory(B_COMMON_SETTINGS_DIRECTORY, path, create) == B_OK &&
	       path->Append(kSettingsFileName) == B_OK;
}

bool VistelSettings::OpenSettingsFile(BFile* file, bool forReading, BPath* temporaryPath)
{
	BPath path;
	// Reading never makes folders; writing makes the settings folder as
	// the XDG base directories ask, so a first run's settings are kept.
	if (!SettingsPath(&path, !forReading))
		return false;
	if (forReading)
		return file->SetTo(path.Path(), B_READ_ONLY) == B_OK;

	BPath folder;
	if (path.GetParent(&folder) != B_OK)
		return false;
	for (int32 attempt = 0; attempt < 16; attempt++) {
		char leaf[B_FILE_NAME_LENGTH];
		TemporaryLeaf(leaf, sizeof(leaf), attempt);
		BPath candidate(folder.Path(), leaf);
		// Fail-if-exists: never reuse, or write through a link at, a name
		// someone else put there.
		status_t status =
		        file->SetTo(candidate.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		if (status == B_OK) {
			if (temporaryPath != nullptr)
				*temporaryPath = candidate;
			return true;
		}
		if (status != B_FILE_EXISTS)
			return false;
	}
	return false;
}

void VistelSettings::Load()
{
	fSettings.MakeEmpty();
	BFile file;
	if (!OpenSettingsFile(&file, true))
		return;
	off_t size = 0;
	if (file.GetSize(&size) != B_OK || size <= 0 || size > kMaxSettingsSize)
		return;
	std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]);
	if (buffer == nullptr || file.ReadAt(0, buffer.get(), size) != size)
		return;
	if (fSettings.Unflatten(buffer.get(), size) != B_OK)
		fSettings.MakeEmpty();
}

void VistelSettings::Save()
{
	BFile file;
	BPath temporaryPath;
	if (!OpenSettingsFile(&file, false, &temporaryPath))
		return;
	ssize_t size = fSettings.FlattenedSize();
	std::unique_ptr<char[]> buffer(size > 0 ? new (std::nothrow) char[size] : nullptr);
	bool written = buffer != nullptr && fSettings.Flatten(buffer.get(), size) == B_OK &&
	               file.WriteAt(0, buffer.get(), size) == size && file.Sync() == B_OK;
	file.Unset();

	BEntry temporary(temporaryPath.Path());
	if (!written || temporary.Rename(kSettingsFileName, true) != B_OK) {
		temporary.Remove();
		return;
	}
	// The rename itself reaches the disk only with the folder's entries.
	BDirectory folder;
	if (temporary.GetParent(&folder) == B_OK) {
		folder.Sync();
		time_t now = 0;
		if (temporary.GetModificationTime(&now) == B_OK)
			RemoveStaleTemporaries(&folder, now);
	}
}

const char* VistelSettings::GetString(const char* name, const char* defaultValue) const
{
	const char* value = nullptr;
	return fSettings.FindString(name, 0, &value) == B_OK ? value : defaultValue;
}

BRect VistelSettings::GetRect(const char* name, BRect defaultValue) const
{
	BRect value;
	return fSettings.FindRect(name, 0, &value) == B_OK ? value : defaultValue;
}

float VistelSettings::GetFloat(const char* name, float defaultValue) const
{
	float value = 0.0f;
	return fSettings.FindFloat(name, 0, &value) == B_OK ? value : defaultValue;
}

int32 VistelSettings::GetInt32(const char* name, int32 defaultValue) const
{
	int32 value = 0;
	return fSettings.FindInt32(name, 0, &value) == B_OK ? value : defaultValue;
}

bool VistelSettings::GetBool(const char* name, bool defaultValue) const
{
	bool value = false;
	return fSettings.FindBool(name, 0, &value) == B_OK ? value : defaultValue;
}

void VistelSettings::SetString(const char* name, const char* value)
{
	if (name == nullptr || value == nullptr)
		return;
	if (fSettings.HasData(name, B_STRING_TYPE, 0))
		fSettings.ReplaceString(name, 0, value);
	else
		fSettings.AddString(name, value);
}

void VistelSettings::SetRect(const char* name, BRect value)
{
	if (name == nullptr)
		return;
	if (fSettings.HasData(name, B_RECT_TYPE, 0))
		fSettings.ReplaceRect(name, 0, value);
	else
		fSettings.AddRect(name, value);
}

void VistelSettings::SetFloat(const char* name, float value)
{
	if (name == nullptr)
		return;
	if (fSettings.HasData(name, B_FLOAT_TYPE, 0))
		fSettings.ReplaceFloat(name, 0, value);
	else
		fSettings.AddFloat(name, value);
}

void VistelSettings::SetInt32(const char* name, int32 value)
{
	if (name == nullptr)
		return;
	if (fSettings.HasData(name, B_INT32_TYPE, 0))
		fSettings.ReplaceInt32(name, 0, value);
	else
		fSettings.AddInt32(name, value);
}

void VistelSettings::SetBool(const char* name, bool value)
{
	if (name == nullptr)
		return;
	if (fSettings.HasData(name, B_BOOL_TYPE, 0))
		fSettings.ReplaceBool(name, 0, value);
	else
		fSettings.AddBool(name, value);
}
