// A small single-launch application for the launch tests: it reports on
// standard output when it is ready and what later launches hand it, one line
// each, and quits when handed an argument ending in "/--quit". With
// VISTEL_LAUNCH_TEST_LINGER set it reports "ended" when its loop has ended
// and keeps its application object until its standard input closes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AppResources.h"
#include "Application.h"
#include "Message.h"
#include "Roster.h"

namespace {

const char* const kFileTypes[] = {"image", nullptr};

const app_resources kResources = {
        "application/x-vnd.Vistel-LaunchTest",
        B_SINGLE_LAUNCH,
        kFileTypes,
        {0, 0, 1, B_ALPHA_VERSION, 0, "0.0.1", "launch test"},
        "application/x-vnd.Be-elfexecutable",
        nullptr,
        nullptr,
        nullptr,
};

bool EndsWith(const char* text, const char* suffix)
{
	size_t length = std::strlen(text);
	size_t suffixLength = std::strlen(suffix);
	return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// Lives on the main thread; prints each event as one flushed line.
class LaunchTestApp : public BApplication
{
public:
	LaunchTestApp() : BApplication("application/x-vnd.Vistel-LaunchTest") {}

	void ReadyToRun() override { Report("ready"); }

	void ArgvReceived(int32 argc, char** argv) override
	{
		bool quit = false;
		for (int32 i = 1; i < argc; i++) {
			Report("argv", argv[i]);
			quit = quit || EndsWith(argv[i], "/--quit");
		}
		if (quit)
			PostMessage(B_QUIT_REQUESTED);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SILENT_RELAUNCH)
			Report("relaunch");
		else
			BApplication::MessageReceived(message);
	}

private:
	static void Report(const char* event, const char* detail = nullptr)
	{
		if (detail != nullptr)
			std::printf("%s %s\n", event, detail);
		else
			std::printf("%s\n", event);
		std::fflush(stdout);
	}
};

} // namespace

VISTEL_APP_RESOURCES(kResources);

int main()
{
	LaunchTestApp application;
	if (application.InitCheck() != B_OK)
		return 2;
	application.Run();
	if (std::getenv("VISTEL_LAUNCH_TEST_LINGER") != nullptr) {
		std::printf("ended\n");
		std::fflush(stdout);
		char byte;
		while (read(STDIN_FILENO, &byte, 1) > 0) {
		}
	}
	return 0;
}
