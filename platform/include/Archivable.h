// BArchivable: objects that can be saved into a message and rebuilt from one,
// and the registry that maps class names to rebuilding functions.
#pragma once

#include "SupportDefs.h"

class BMessage;

// The base of archivable classes. A subclass's Archive calls the base's
// first, which adds the string "class" with the subclass's name; its static
// Instantiate checks the archive with validate_instantiation and returns a
// new object, or nullptr. Owns nothing; thread of whoever uses the object.
// Its members read and write messages, so they are defined with BMessage in
// the app kit; the registry below lives in the support kit.
class BArchivable
{
public:
	BArchivable();
	explicit BArchivable(BMessage* from);
	virtual ~BArchivable();

	// Adds "class" = the demangled name of the object's dynamic type.
	virtual status_t Archive(BMessage* into, bool deep = true) const;
	// The base cannot be rebuilt; returns nullptr.
	static BArchivable* Instantiate(BMessage* from);

	virtual status_t Perform(perform_code code, void* argument);
};

// Rebuilds an object from an archive. Caller owns the result.
typedef BArchivable* (*instantiation_func)(BMessage* archive);

// Registers the function that rebuilds archives whose "class" is className.
// Call it once per class, typically from a static initialiser; a later call
// for the same name replaces the earlier one. Thread-safe.
status_t register_instantiation_func(const char* className, instantiation_func function);

// The registered function for className, or nullptr.
instantiation_func find_instantiation_func(const char* className);

// Looks up the archive's "class" and calls the registered function; nullptr
// when the archive has no class, the class is unknown or rebuilding fails.
// Caller owns the result. Defined with BMessage in the app kit.
BArchivable* instantiate_object(BMessage* from);

// True when from's "class" field names className. Defined with BMessage in
// the app kit.
bool validate_instantiation(BMessage* from, const char* className);
