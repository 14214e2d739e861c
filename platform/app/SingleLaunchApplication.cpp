// BApplication's part in single launch: claiming the signature at
// construction, and handing received requests to the application's loop.
#include "Application.h"

#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppResources.h"
#include "ApplicationPrivate.h"
#include "LaunchFeedback.h"
#include "SingleLaunch.h"

namespace {

// How long a hand-over waits for room in the application's queue before
// the second instance is told it failed.
constexpr bigtime_t kDeliveryTimeout = 2000000;

std::string Describe(status_t status)
{
	if (status < 0 && status > -4096)
		return std::strerror(-status);
	return "status " + std::to_string(status);
}

// The launcher's startup id, taken out of the environment so that programs
// this one starts do not end its launch for it.
std::string TakeStartupIdFromEnvironment()
{
	const char* value = std::getenv("DESKTOP_STARTUP_ID");
	std::string id = value != nullptr ? value : "";
	unsetenv("DESKTOP_STARTUP_ID");
	return Launch::StartupIdAllowed(id) ? id : std::string();
}

} // namespace

void BApplication::StartSingleLaunch()
{
	std::string startupId = TakeStartupIdFromEnvironment();
	// Unless handed over below, the first window this instance shows ends it.
	Launch::SetPendingStartupId(startupId);
	uint32 mode = get_app_launch_mode();
	if (mode != B_SINGLE_LAUNCH && mode != B_EXCLUSIVE_LAUNCH)
		return;
	// The resources say which application this program is; the socket is
	// named after that, whatever the constructor was given.
	std::string signature = fSignature;
	const char* declared = get_app_resources()->signature;
	if (declared != nullptr && declared[0] != '\0') {
		if (strcasecmp(declared, fSignature.c_str()) != 0)
			std::fprintf(stderr, "%s: the resources declare the signature %s\n", fSignature.c_str(),
			             declared);
		signature = declared;
	}

	status_t error;
	std::string folder = Launch::RuntimeFolder(&error);
	if (folder.empty()) {
		std::fprintf(stderr, "%s: no private folder for single launch (%s); running alone\n",
		             signature.c_str(), Describe(error).c_str());
		return;
	}
	char current[PATH_MAX];
	std::string cwd = getcwd(current, sizeof(current)) != nullptr ? current : "";
	BMessage request = Launch::HandOverMessage(Private::CommandLine(), cwd, startupId);

	// One instance per display: a start on another X server (a second
	// session, ssh -X) must show its windows there.
	std::unique_ptr<Launch::Server> server;
	switch (Launch::ClaimSignature(folder, signature, request, &server, &error,
	                               Launch::SessionName())) {
	case Launch::Claim::kHandedOver:
		// The running instance has the arguments and ends the launch's
		// feedback; this start is done.
		Launch::TakePendingStartupId();
		std::fflush(nullptr);
		std::exit(0);
	case Launch::Claim::kServing: {
		BMessenger application = be_app_messenger;
		error = server->Start([application](BMessage& message) {
			return application.SendMessage(&message, static_cast<BHandler*>(nullptr),
			                               kDeliveryTimeout);
		});
		if (error == B_OK) {
			fLaunchServer = std::move(server);
			return;
		}
		break;
	}
	case Launch::Claim::kFailed:
		break;
	}
	// Opening the files here beats not opening them at all.
	std::fprintf(stderr, "%s: single launch failed (%s); running alone\n", signature.c_str(),
	             Describe(error).c_str());
}

void BApplication::StopSingleLaunch()
{
	fLaunchServer.reset();
}
