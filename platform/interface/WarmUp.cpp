// The warm-up threads: started once, joined when the process exits.
#include "WarmUp.h"

#include <mutex>
#include <thread>
#include <vector>

#include "FontEngine.h"

namespace Interface {

namespace {

// Lives from the first registration (before main) to the end of static
// destruction, after every static the warm-ups construct, so a process that
// ends early waits for its warm-ups instead of destroying what they use.
struct WarmUps
{
	std::mutex lock;
	std::vector<WarmUpWork> work;
	std::vector<std::thread> threads;
	bool started = false;

	~WarmUps()
	{
		for (std::thread& thread : threads)
			thread.join();
	}
};

WarmUps& TheWarmUps()
{
	static WarmUps warmUps;
	return warmUps;
}

void WarmFonts()
{
	// Reading fontconfig's configuration is the bulk of a first text
	// measurement, unless its remembered answers hold.
	Font::Engine::WarmUp();
}

// Registered here, not by the font code, so that the engine's and the
// configuration's statics are constructed after the joiner above.
const bool kFontsRegistered = (AddWarmUp(&WarmFonts), true);

} // namespace

void AddWarmUp(WarmUpWork work)
{
	WarmUps& warmUps = TheWarmUps();
	std::lock_guard<std::mutex> locker(warmUps.lock);
	warmUps.work.push_back(work);
}

void StartWarmUps()
{
	WarmUps& warmUps = TheWarmUps();
	std::lock_guard<std::mutex> locker(warmUps.lock);
	if (warmUps.started)
		return;
	warmUps.started = true;
	for (WarmUpWork work : warmUps.work)
		warmUps.threads.emplace_back(work);
}

} // namespace Interface
