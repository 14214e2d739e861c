// SettingsProvider: how the program's parts find the one settings store
// without knowing the application object that owns it.
#pragma once

class VistelSettings;

// What the application object offers the parts below it: the settings store
// it owns. The view and the window ask be_app for it through Find(), so they
// depend on this folder and never on the application's. The provider owns the
// store; callers borrow it and lock it around each use.
class SettingsProvider
{
public:
	// The store of be_app when be_app provides one, else null (no
	// application object, or one that keeps no settings).
	static VistelSettings* Find();

	virtual VistelSettings* Settings() = 0;

protected:
	~SettingsProvider() = default;
};
