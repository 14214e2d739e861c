// The backend conformance tests on the X11 backend, against a private Xvfb
// without a window manager. Skipped where Xvfb is not installed.
#include "../../platform/display/BackendConformance.h"

#include "XServer.h"

#include "display/x11/X11Backend.h"

namespace {

XTest::Xvfb* SharedServer()
{
	static XTest::Xvfb server;
	static bool started = XTest::Xvfb::Available() && server.Start();
	return started ? &server : nullptr;
}

} // namespace

std::unique_ptr<Display::Backend> MakeConformanceBackend()
{
	if (SharedServer() == nullptr)
		return nullptr;
	std::string error;
	std::unique_ptr<Display::Backend> backend
			= Display::X11Backend::Create(Display::Options(), &error);
	EXPECT_NE(backend, nullptr) << error;
	return backend;
}
