// Finds the settings store through the application object.
#include "SettingsProvider.h"

#include <Application.h>

VistelSettings* SettingsProvider::Find()
{
	auto* provider = dynamic_cast<SettingsProvider*>(be_app);
	return provider != nullptr ? provider->Settings() : nullptr;
}
