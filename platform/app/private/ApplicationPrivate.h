// Platform-internal access to the application object: its signature and
// the launch data that tests and the single-launch code hand it.
#pragma once

#include <string>
#include <vector>

#include "Application.h"
#include "Message.h"

// A thin accessor over one application object; holds a borrowed pointer.
class BApplication::Private
{
public:
	explicit Private(BApplication* application) : fApplication(application) {}

	const char* Signature() const { return fApplication->fSignature.c_str(); }

	// Replaces the command line that Run() would read from
	// /proc/self/cmdline; the program name comes first. Call before Run().
	void SetArguments(const std::vector<std::string>& arguments);
	// Refs to deliver as B_REFS_RECEIVED (field "refs") after the
	// arguments and before ReadyToRun. Call before Run().
	void SetLaunchRefs(const BMessage& refs);

	// The B_ARGV_RECEIVED message for a command line: int32 "argc", strings
	// "argv" and string "cwd" (the current folder, to resolve relative
	// paths). The same message arrives when a second launch hands over its
	// command line.
	// The process's own command line, program name first.
	static std::vector<std::string> CommandLine();

	static BMessage ArgvMessage(const std::vector<std::string>& arguments);

	// Has work run each time an application object is deleted, once its
	// windows are told to quit: kits built on this one finish there what
	// their threads still do for the application (before a test, say,
	// changes the environment those threads read). work must not wait for
	// the application. Adding the same work again changes nothing.
	static void AddEndingWork(void (*work)());

private:
	BApplication* fApplication;
};
