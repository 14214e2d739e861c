// The message half of archiving: BArchivable's members, which write and read
// the "class" field, and the functions that rebuild objects from archives.
#include "Archivable.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

#include "Message.h"

namespace {

// The readable name of a type ("BBitmap", "Some::Thing").
std::string DemangledName(const std::type_info& type)
{
	int status = 0;
	char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
	std::string name = status == 0 && demangled != nullptr ? demangled : type.name();
	std::free(demangled);
	return name;
}

} // namespace

BArchivable::BArchivable() = default;

BArchivable::BArchivable(BMessage* /*from*/) {}

BArchivable::~BArchivable() = default;

status_t BArchivable::Archive(BMessage* into, bool /*deep*/) const
{
	if (into == nullptr)
		return B_BAD_VALUE;
	return into->AddString("class", DemangledName(typeid(*this)).c_str());
}

BArchivable* BArchivable::Instantiate(BMessage* /*from*/)
{
	return nullptr;
}

status_t BArchivable::Perform(perform_code /*code*/, void* /*argument*/)
{
	return B_ERROR;
}

BArchivable* instantiate_object(BMessage* from)
{
	const char* className = nullptr;
	if (from == nullptr || from->FindString("class", &className) != B_OK)
		return nullptr;
	instantiation_func function = find_instantiation_func(className);
	return function != nullptr ? function(from) : nullptr;
}

bool validate_instantiation(BMessage* from, const char* className)
{
	if (from == nullptr || className == nullptr)
		return false;
	// An archive names its most derived class first; the base classes that
	// added their names after it also count.
	const char* name = nullptr;
	for (int32 i = 0; from->FindString("class", i, &name) == B_OK; i++) {
		if (std::strcmp(name, className) == 0)
			return true;
	}
	return false;
}
