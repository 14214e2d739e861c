// The pending startup-notification id of the process and its completer.
#include "LaunchFeedback.h"

#include <mutex>

namespace Launch {

namespace {

// Holds one startup id and one callback behind a single mutex; completing the startup takes the id
// out and passes it to the callback.
struct Feedback
{
	std::mutex lock;
	std::string pending;
	StartupCompleter completer = nullptr;
};

Feedback& TheFeedback()
{
	static Feedback feedback;
	return feedback;
}

} // namespace

void SetPendingStartupId(const std::string& id)
{
	Feedback& feedback = TheFeedback();
	std::lock_guard<std::mutex> locker(feedback.lock);
	feedback.pending = id;
}

std::string TakePendingStartupId()
{
	Feedback& feedback = TheFeedback();
	std::lock_guard<std::mutex> locker(feedback.lock);
	std::string id;
	// Swapping leaves the pending id empty, so each id is handed out once.
	id.swap(feedback.pending);
	return id;
}

void SetStartupCompleter(StartupCompleter completer)
{
	Feedback& feedback = TheFeedback();
	std::lock_guard<std::mutex> locker(feedback.lock);
	feedback.completer = completer;
}

void CompletePendingStartup()
{
	StartupCompleter completer;
	{
		Feedback& feedback = TheFeedback();
		std::lock_guard<std::mutex> locker(feedback.lock);
		if (feedback.pending.empty())
			return;
		completer = feedback.completer;
	}
	// The lock is released by now because this call takes the same non-recursive mutex. Another
	// thread may get the id first, hence the second empty check.
	std::string id = TakePendingStartupId();
	if (completer != nullptr && !id.empty())
		completer(id);
}

} // namespace Launch
