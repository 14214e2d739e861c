// The registry of instantiation functions by class name.
#include <gtest/gtest.h>

#include "Archivable.h"

namespace {

// Checks the table from class names to instantiation functions, where a later registration
// replaces an earlier one and a null or empty name is refused. The two functions serve only as
// distinct addresses and are never called here.
BArchivable* MakeNothing(BMessage*)
{
	return nullptr;
}

BArchivable* MakeOther(BMessage*)
{
	return nullptr;
}

} // namespace

TEST(Archivable, RegistryMapsNamesToFunctions)
{
	EXPECT_EQ(find_instantiation_func("TestRegistryClass"), nullptr);
	EXPECT_EQ(register_instantiation_func("TestRegistryClass", MakeNothing), B_OK);
	EXPECT_EQ(find_instantiation_func("TestRegistryClass"), &MakeNothing);
	EXPECT_EQ(register_instantiation_func("TestRegistryClass", MakeOther), B_OK);
	EXPECT_EQ(find_instantiation_func("TestRegistryClass"), &MakeOther);
	// Registering null removes the entry, which also lets a repeated run pass the first check.
	EXPECT_EQ(register_instantiation_func("TestRegistryClass", nullptr), B_OK);
	EXPECT_EQ(find_instantiation_func("TestRegistryClass"), nullptr);
	EXPECT_EQ(register_instantiation_func(nullptr, MakeNothing), B_BAD_VALUE);
	EXPECT_EQ(register_instantiation_func("", MakeNothing), B_BAD_VALUE);
	EXPECT_EQ(find_instantiation_func(nullptr), nullptr);
}
