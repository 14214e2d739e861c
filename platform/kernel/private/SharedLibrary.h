// A system library opened when it is first needed rather than at start:
// CUPS alone brings in some thirty libraries (GnuTLS, Kerberos, Avahi,
// D-Bus), whose loading every start would pay for a print few starts make.
#pragma once

#include <dlfcn.h>

namespace Kernel {

// Opens the library by its soname and binds its functions by name. The
// library stays loaded for the life of the process (GLib's libraries must).
class SharedLibrary
{
public:
	explicit SharedLibrary(const char* soname) : fHandle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

	// *function is nullptr when the library or the name is missing.
	template <typename Function> void Bind(Function* function, const char* name)
	{
		void* symbol = fHandle != nullptr ? dlsym(fHandle, name) : nullptr;
		*function = reinterpret_cast<Function>(symbol);
		fComplete = fComplete && symbol != nullptr;
	}

	// Whether the library opened and every name bound so far was found.
	bool Complete() const { return fHandle != nullptr && fComplete; }

private:
	void* fHandle;
	bool fComplete = true;
};

} // namespace Kernel
