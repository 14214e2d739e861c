// The process-wide registry of handler and looper tokens.
#include "Tokens.h"

#include "Port.h"

namespace Messaging {

// The function-local static is initialised once even when several threads make the first call
// together, so they all share one registry.
TokenRegistry& TokenRegistry::Default()
{
	// Never destroyed: loopers and handlers may outlive static destruction.
	static TokenRegistry* registry = new TokenRegistry;
	return *registry;
}

int32 TokenRegistry::AddHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> lock(fLock);
	// Reading and advancing the counter under the lock keeps two threads from drawing the same
	// token. The new handler belongs to no looper until SetHandlerLooper names one.
	int32 token = fNextToken++;
	fHandlers[token] = HandlerRecord{handler, kNullToken};
	return token;
}

void TokenRegistry::RemoveHandler(int32 token)
{
	std::lock_guard<std::mutex> lock(fLock);
	fHandlers.erase(token);
}

void TokenRegistry::SetHandlerLooper(int32 token, int32 looperToken)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fHandlers.find(token);
	if (found != fHandlers.end())
		found->second.looper = looperToken;
}

// An unknown handler and one without a looper both give kNullToken.
int32 TokenRegistry::LooperOf(int32 handlerToken) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fHandlers.find(handlerToken);
	return found == fHandlers.end() ? kNullToken : found->second.looper;
}

// The setters below ignore unknown tokens, so this must come before them. Adding a token again
// replaces its whole record, including thread and window.
void TokenRegistry::AddLooper(int32 token, BLooper* looper, std::shared_ptr<Port> port)
{
	std::lock_guard<std::mutex> lock(fLock);
	LooperRecord record;
	record.looper = looper;
	record.port = std::move(port);
	fLoopers[token] = record;
}

// Handler records keep naming the removed looper. A port that Resolve already handed out lives on
// through the caller's shared_ptr.
void TokenRegistry::RemoveLooper(int32 token)
{
	std::lock_guard<std::mutex> lock(fLock);
	fLoopers.erase(token);
}

void TokenRegistry::SetLooperThread(int32 token, thread_id thread)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fLoopers.find(token);
	if (found != fLoopers.end())
		found->second.thread = thread;
}

void TokenRegistry::SetWindow(int32 token, BWindow* window)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fLoopers.find(token);
	if (found != fLoopers.end())
		found->second.window = window;
}

void TokenRegistry::SetApplication(int32 token)
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fLoopers.find(token);
	if (found != fLoopers.end())
		found->second.isApplication = true;
}

// The looper is checked first, so its absence wins over a bad handler. With loopers 3 and 4
// registered and handler 7 in looper 3, address looper 4, handler 7 gives B_BAD_HANDLER. On
// failure *port is left untouched.
status_t TokenRegistry::Resolve(Address address, std::shared_ptr<Port>* port) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto looper = fLoopers.find(address.looper);
	if (looper == fLoopers.end())
		return B_BAD_PORT_ID;
	if (address.handler != kPreferredToken) {
		auto handler = fHandlers.find(address.handler);
		if (handler == fHandlers.end() || handler->second.looper != address.looper)
			return B_BAD_HANDLER;
	}
	*port = looper->second.port;
	return B_OK;
}

// The lock covers the lookup only; the caller must keep the returned handler from being deleted
// while using it.
BHandler* TokenRegistry::HandlerIn(int32 handlerToken, int32 looperToken) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto handler = fHandlers.find(handlerToken);
	if (handler == fHandlers.end() || handler->second.looper != looperToken)
		return nullptr;
	return handler->second.handler;
}

BLooper* TokenRegistry::Looper(int32 looperToken) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto looper = fLoopers.find(looperToken);
	return looper == fLoopers.end() ? nullptr : looper->second.looper;
}

BLooper* TokenRegistry::LooperForThread(thread_id thread) const
{
	std::lock_guard<std::mutex> lock(fLock);
	for (const auto& [token, record] : fLoopers) {
		if (record.thread == thread)
			return record.looper;
	}
	return nullptr;
}

// The result is a snapshot: a looper may be removed before its token is used.
std::vector<int32> TokenRegistry::LooperTokens(bool windowsOnly) const
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<int32> tokens;
	for (const auto& [token, record] : fLoopers) {
		if (!windowsOnly || record.window != nullptr)
			tokens.push_back(token);
	}
	return tokens;
}

int32 TokenRegistry::CountLoopers(bool windowsOnly) const
{
	std::lock_guard<std::mutex> lock(fLock);
	int32 count = 0;
	// The conditional binds looser than ||, so the whole test selects 1 or 0.
	for (const auto& [token, record] : fLoopers)
		count += !windowsOnly || record.window != nullptr ? 1 : 0;
	return count;
}

LooperRecord TokenRegistry::LooperAt(int32 index, bool windowsOnly) const
{
	std::lock_guard<std::mutex> lock(fLock);
	int32 seen = 0;
	for (const auto& [token, record] : fLoopers) {
		if (windowsOnly && record.window == nullptr)
			continue;
		// Skipped loopers don't use up an index: for window, plain looper, window, index 1 with
		// windowsOnly returns the third record.
		if (seen++ == index)
			return record;
	}
	// A negative or too large index ends here, with a default record.
	return LooperRecord();
}

} // namespace Messaging
