// VistelSettings: the program's one store of user preferences, kept as a
// typed record in memory and in the "Vistel_settings" file.
#pragma once

#include <Locker.h>
#include <Message.h>
#include <Rect.h>

class BFile;
class BPath;

// The preference store shared by the application and every window. It is
// read from the settings file when constructed and written back when
// destroyed; in between, setters change only the record in memory. Built
// and destroyed on the application thread; after construction any thread
// uses it between Lock() and Unlock() (the lock is recursive), and never
// takes a window's lock while holding it. Owns its lock and its record.
//
// Keys, types and defaults (the caller passes the default to the getter):
//   "ShrinkToBounds" bool false, "ZoomToBounds" bool false,
//   "SlideShowDelay" int32 30 (tenths of a second), "ScaleBilinear" bool
//   false, "ShowCaption" bool true, "PO:Option" int32 0, "PO:ZoomFactor"
//   float 1.0, "PO:DPI" float 72.0, "PO:Width" float 1024 / 72,
//   "PO:Height" float 768 / 72.
class VistelSettings
{
public:
	VistelSettings();
	~VistelSettings();

	VistelSettings(const VistelSettings&) = delete;
	VistelSettings& operator=(const VistelSettings&) = delete;

	bool Lock();
	void Unlock();

	// The first value of the field with the getter's type, else
	// defaultValue. A string found points into the record and stays valid
	// until that field changes or the store is destroyed.
	const char* GetString(const char* name, const char* defaultValue) const;
	BRect GetRect(const char* name, BRect defaultValue) const;
	float GetFloat(const char* name, float defaultValue) const;
	int32 GetInt32(const char* name, int32 defaultValue) const;
	bool GetBool(const char* name, bool defaultValue) const;

	// Replaces the first value of the field with the setter's type, or adds
	// the field; a field of that name held with another type is left alone
	// and the value is dropped.
	void SetString(const char* name, const char* value);
	void SetRect(const char* name, BRect value);
	void SetFloat(const char* name, float value);
	void SetInt32(const char* name, int32 value);
	void SetBool(const char* name, bool value);

	// Reads the settings file into the record; a missing, unreadable or
	// malformed file leaves the record empty.
	void Load();
	// Writes the whole record as the new settings file. The file is
	// replaced in one step (a new file beside it, flushed, renamed over
	// it), so a crash or a full disk leaves the old file whole.
	void Save();

private:
	// The settings file's path; with create, its folder is made if missing.
	bool SettingsPath(BPath* path, bool create) const;
	// forReading: the settings file, read-only. Otherwise a new, unique
	// file beside it that Save fills and renames over it; its path goes to
	// temporaryPath.
	bool OpenSettingsFile(BFile* file, bool forReading, BPath* temporaryPath = nullptr);

	BLocker fLock;
	BMessage fSettings;
};
