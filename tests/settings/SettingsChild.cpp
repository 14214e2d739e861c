// A separate program for the settings tests: it stores one of the two test
// records and ends normally, so that the test sees what a real process
// exit leaves in the settings file. Usage: settings_child <0|1>.
#include <cstdlib>
#include <cstring>

#include "SettingsRecords.h"

int main(int argc, char** argv)
{
	if (argc != 2 || (std::strcmp(argv[1], "0") != 0 && std::strcmp(argv[1], "1") != 0))
		return 2;
	// Destroyed as main returns, as the application object holds it.
	VistelSettings settings;
	SettingsTest::Apply(settings, SettingsTest::kRecords[std::atoi(argv[1])]);
	return 0;
}
