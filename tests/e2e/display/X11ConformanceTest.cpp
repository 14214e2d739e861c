// The backend conformance tests on the X11 backend, against a private Xvfb
// without a window manager.
#include "BackendConformance.h"

#include "XServer.h"

#include "display/x11/X11Backend.h"

namespace {

XTest::Xvfb* SharedServer()
{
	static XTest::Session session(false);
	return session.Started() ? &session.Server() : nullptr;
}

} // namespace

std::unique_ptr<Display::Backend> MakeConformanceBackend()
{
	if (SharedServer() == nullptr) {
		ADD_FAILURE() << "no X session";
		return nullptr;
	}
	std::string error;
	std::unique_ptr<Display::Backend> backend =
	        Display::X11Backend::Create(Display::Options(), &error);
	EXPECT_NE(backend, nullptr) << error;
	return backend;
}
