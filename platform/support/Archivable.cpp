// The registry of instantiation functions by class name. The message-reading
// half of archiving (BArchivable's members, instantiate_object and
// validate_instantiation) is defined with BMessage in the app kit.
#include "Archivable.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// Process-wide; any thread; guarded by its own lock.
class InstantiationRegistry
{
public:
	static InstantiationRegistry& Default()
	{
		static InstantiationRegistry sRegistry;
		return sRegistry;
	}

	void Set(const char* className, instantiation_func function)
	{
		std::lock_guard lock(fLock);
		if (function == nullptr)
			fFunctions.erase(className);
		else
			fFunctions[className] = function;
	}

	instantiation_func Find(const char* className)
	{
		std::lock_guard lock(fLock);
		auto found = fFunctions.find(className);
		return found != fFunctions.end() ? found->second : nullptr;
	}

private:
	std::mutex fLock;
	std::map<std::string, instantiation_func, std::less<>> fFunctions;
};

} // namespace

status_t register_instantiation_func(const char* className, instantiation_func function)
{
	if (className == nullptr || *className == '\0')
		return B_BAD_VALUE;
	InstantiationRegistry::Default().Set(className, function);
	return B_OK;
}

instantiation_func find_instantiation_func(const char* className)
{
	if (className == nullptr)
		return nullptr;
	return InstantiationRegistry::Default().Find(className);
}
