// Finds the resources the program declared with VISTEL_APP_RESOURCES.
#include "AppResources.h"

// Weak: a program that declares no resources leaves the address null.
extern "C" const app_resources* const vistel_app_resources __attribute__((weak));

const app_resources* get_app_resources()
{
	if (&vistel_app_resources == nullptr)
		return nullptr;
	return vistel_app_resources;
}

uint32 get_app_launch_mode()
{
	const app_resources* resources = get_app_resources();
	if (resources == nullptr)
		return B_MULTIPLE_LAUNCH;
	return resources->flags & B_LAUNCH_MASK;
}
