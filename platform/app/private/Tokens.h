// Handler tokens and the process-wide registry that maps them to live
// handlers and loopers, so that a messenger holds a number, never a pointer.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "OS.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BWindow;

namespace Messaging {

class Port;

constexpr int32 kNullToken = -1;
// Stands for "the looper's preferred handler" in an address.
constexpr int32 kPreferredToken = -2;

// A target: a looper and one of its handlers (or kPreferredToken).
struct Address
{
	int32 looper = kNullToken;
	int32 handler = kNullToken;

	bool IsSet() const { return looper != kNullToken; }
	bool operator==(const Address&) const = default;
};

// One live looper as the registry knows it.
struct LooperRecord
{
	BLooper* looper = nullptr;
	std::shared_ptr<Port> port;
	thread_id thread = -1;
	BWindow* window = nullptr; // set when the looper is a window
	bool isApplication = false;
};

// Tokens are handed out in increasing order and never reused, so a token of
// a handler that has gone never finds another one. Every member locks the
// registry's own mutex; nothing here calls out while holding it. Lives for the
// whole process; any thread.
class TokenRegistry
{
public:
	static TokenRegistry& Default();

	int32 AddHandler(BHandler* handler);
	void RemoveHandler(int32 token);
	// Records which looper the handler belongs to (kNullToken: none).
	void SetHandlerLooper(int32 token, int32 looperToken);
	int32 LooperOf(int32 handlerToken) const;

	void AddLooper(int32 token, BLooper* looper, std::shared_ptr<Port> port);
	void RemoveLooper(int32 token);
	void SetLooperThread(int32 token, thread_id thread);
	void SetWindow(int32 token, BWindow* window);
	void SetApplication(int32 token);

	// The port of a live looper, and checks that the handler lives there.
	// B_BAD_PORT_ID when the looper is gone, B_BAD_HANDLER when the handler
	// is gone or has moved elsewhere.
	status_t Resolve(Address address, std::shared_ptr<Port>* port) const;
	// The handler for a token if it still belongs to the looper; nullptr else.
	BHandler* HandlerIn(int32 handlerToken, int32 looperToken) const;
	BLooper* Looper(int32 looperToken) const;
	BLooper* LooperForThread(thread_id thread) const;

	// Loopers in creation order; windows only when windowsOnly.
	std::vector<int32> LooperTokens(bool windowsOnly) const;
	int32 CountLoopers(bool windowsOnly) const;
	// The index-th looper (window) in creation order, or nullptr.
	LooperRecord LooperAt(int32 index, bool windowsOnly) const;

private:
	struct HandlerRecord
	{
		BHandler* handler = nullptr;
		int32 looper = kNullToken;
	};

	mutable std::mutex fLock;
	int32 fNextToken = 1;
	std::map<int32, HandlerRecord> fHandlers;
	std::map<int32, LooperRecord> fLoopers;
};

} // namespace Messaging
