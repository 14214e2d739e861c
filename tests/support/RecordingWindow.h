// A window for control and menu tests that records what its controls send.
#pragma once

#include <mutex>
#include <vector>

#include "Message.h"
#include "Window.h"

namespace TestSupport {

// Records the command of every invocation (a message with "source") and
// passes everything else on. Lives on its own window thread; the test
// thread reads the record under the lock.
class RecordingWindow : public BWindow
{
public:
	RecordingWindow(BRect frame, const char* title) : BWindow(frame, title, B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (!message->HasPointer("source")) {
			BWindow::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> locker(fLock);
		fWhats.push_back(message->what);
	}

	std::vector<uint32> Whats()
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fWhats;
	}

	void Clear()
	{
		std::lock_guard<std::mutex> locker(fLock);
		fWhats.clear();
	}

private:
	std::mutex fLock;
	std::vector<uint32> fWhats;
};

} // namespace TestSupport
