// Opening cairo and CUPS on first use.
#include "PrintLibraries.h"

#include "SharedLibrary.h"

namespace Printing {

namespace {

// Fills two tables of function pointers, one from each shared library, on the first call of its
// Load function; that outcome, failure included, is kept for the life of the process.
CairoLibrary sCairo;
CupsLibrary sCups;

} // namespace

bool LoadCairo()
{
	static const bool loaded = [] {
		Kernel::SharedLibrary library("libcairo.so.2");
// Makes the symbol name from the member name: move_to is looked up as cairo_move_to.
#define VISTEL_CAIRO_BIND(name) library.Bind(&sCairo.name, "cairo_" #name);
		VISTEL_CAIRO_FUNCTIONS(VISTEL_CAIRO_BIND)
#undef VISTEL_CAIRO_BIND
		return library.Complete();
	}();
	return loaded;
}

const CairoLibrary& Cairo()
{
	return sCairo;
}

bool LoadCups()
{
	static const bool loaded = [] {
		Kernel::SharedLibrary library("libcups.so.2");
#define VISTEL_CUPS_BIND(name) library.Bind(&sCups.name, "cups" #name);
		VISTEL_CUPS_FUNCTIONS(VISTEL_CUPS_BIND)
#undef VISTEL_CUPS_BIND
		return library.Complete();
	}();
	return loaded;
}

const CupsLibrary& Cups()
{
	return sCups;
}

} // namespace Printing
