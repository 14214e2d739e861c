// The backend conformance tests on the headless backend.
#include "BackendConformance.h"

#include "display/HeadlessBackend.h"

std::unique_ptr<Display::Backend> MakeConformanceBackend()
{
	return std::make_unique<Display::HeadlessBackend>();
}
