// Opening GLib on first use.
#include "GLibLibrary.h"

#include "SharedLibrary.h"

namespace Libraries {

namespace {

// One table of GLib entry points, filled by LoadGLib() and read through GLib().
GLibFunctions sGLib;

} // namespace

bool LoadGLib()
{
	// The initializer runs once, even under concurrent calls, so a failure is remembered too.
	static const bool loaded = [] {
		Kernel::SharedLibrary library("libglib-2.0.so.0");
#define VISTEL_GLIB_BIND(name) library.Bind(&sGLib.name, "g_" #name);
		VISTEL_GLIB_FUNCTIONS(VISTEL_GLIB_BIND)
#undef VISTEL_GLIB_BIND
		return library.Complete();
	}();
	return loaded;
}

const GLibFunctions& GLib()
{
	return sGLib;
}

} // namespace Libraries
