// A command run through the shell for what it prints, as the tests that
// start a probe or a tool of their own in a process of its own need.
#pragma once

#include <cstdio>
#include <string>

namespace TestSupport {

struct CommandRun
{
	int status = -1;    // as pclose gives it; -1 when the command did not start
	std::string output; // its standard output, whole
};

inline CommandRun RunCommand(const std::string& command)
{
	CommandRun run;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return run;
	char chunk[4096];
	for (size_t got; (got = fread(chunk, 1, sizeof(chunk), pipe)) > 0;)
		run.output.append(chunk, got);
	run.status = pclose(pipe);
	return run;
}

} // namespace TestSupport
