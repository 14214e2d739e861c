// BLooper: the message loop, its lock, its handlers and its end.
#include "Looper.h"

#include <algorithm>
#include <iterator>

#include "Autolock.h"
#include "Delivery.h"
#include "LooperPrivate.h"
#include "Port.h"

using Messaging::Address;
using Messaging::Delivery;
using Messaging::TokenRegistry;

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name), fPort(std::make_shared<Messaging::Port>(portCapacity)),
      fBatch(std::make_unique<Messaging::MessageBatch>()), fPriority(priority)
{
	TokenRegistry::Default().AddLooper(Token(), this, fPort);
	SetLooper(this);
	fHandlers.push_back(this);
	// Until Run() the constructing thread holds the lock.
	Lock();
}

BLooper::~BLooper()
{
	Lock();
	// Closing first makes every sender from now on fail cleanly, and wakes
	// the ones waiting for room; the messages left die below, outside the
	// lock, telling synchronous senders that their target has gone.
	Messaging::MessageBatch left = fPort->Close();
	TokenRegistry::Default().RemoveLooper(Token());
	for (BHandler* handler : fHandlers) {
		if (handler == this)
			continue;
		handler->SetLooper(nullptr);
		if (handler->NextHandler() == this)
			handler->SetNextHandler(nullptr);
	}
	fHandlers.clear();
	fPreferred = nullptr;
	SetLooper(nullptr);
	UnlockFully();
	left.clear();
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, this);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	TokenRegistry& registry = TokenRegistry::Default();
	Address target{Token(), Messaging::kPreferredToken};
	if (handler != nullptr) {
		// The registry, not handler->Looper(), answers: it is safe to ask
		// from any thread.
		if (registry.LooperOf(handler->Token()) != Token())
			return B_MISMATCHED_VALUES;
		target.handler = handler->Token();
	}
	auto copy = std::make_unique<BMessage>(*message);
	if (replyTo != nullptr)
		Delivery::State(*copy).replyTo = {registry.LooperOf(replyTo->Token()), replyTo->Token()};
	return Delivery::Send(target, std::move(copy), B_INFINITE_TIMEOUT);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		if (message->IsSourceWaiting()) {
			BMessage reply(B_REPLY);
			reply.AddBool("result", quit);
			message->SendReply(&reply);
		}
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	if (message != nullptr)
		fCurrentDetached = true;
	fCurrentMessage = nullptr;
	return message;
}

bool BLooper::IsMessageWaiting() const
{
	return fPort->CountQueued() > 0 || !fBatch->empty();
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() != nullptr)
		return;
	handler->SetLooper(this);
	fHandlers.push_back(handler);
	if (handler->NextHandler() == nullptr)
		handler->SetNextHandler(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this || handler->Looper() != this)
		return false;
	std::erase(fHandlers, handler);
	handler->SetLooper(nullptr);
	if (handler->NextHandler() == this)
		handler->SetNextHandler(nullptr);
	if (fPreferred == handler)
		fPreferred = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	return static_cast<int32>(fHandlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= CountHandlers())
		return nullptr;
	return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	for (size_t i = 0; i < fHandlers.size(); i++) {
		if (fHandlers[i] == handler)
			return static_cast<int32>(i);
	}
	return -1;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	fPreferred = handler != nullptr && handler->Looper() == this ? handler : nullptr;
}

thread_id BLooper::Run()
{
	if (fRunning)
		return B_BAD_THREAD_STATE;
	const char* name = Name() != nullptr ? Name() : "looper";
	thread_id thread = spawn_thread(LoopThread, name, fPriority, this);
	if (thread < 0)
		return thread;
	fThread = thread;
	fRunning = true;
	fPort->SetOwnerThread(thread);
	TokenRegistry::Default().SetLooperThread(Token(), thread);
	// The lock the constructor took passes to the loop.
	if (IsLocked())
		Unlock();
	resume_thread(thread);
	return thread;
}

status_t BLooper::LoopThread(void* data)
{
	BLooper* looper = static_cast<BLooper*>(data);
	looper->Loop();
	// A Quit() from another thread may have claimed the deletion first; it
	// then waits for this thread to end and deletes the looper itself.
	if (looper->fDeleteWhenLoopEnds && looper->fPort->ClaimDeletion()) {
		looper->Retire();
		delete looper;
	}
	return B_OK;
}

void BLooper::Loop()
{
	Messaging::MessageBatch& batch = *fBatch;
	while (!fQuitting) {
		bool pulse = fPort->Take(&batch);
		if (pulse && !fQuitting)
			DispatchPulse();
		while (!batch.empty() && !fQuitting) {
			std::unique_ptr<BMessage> message = std::move(batch.front());
			batch.pop_front();
			DispatchOne(std::move(message));
		}
	}
	// What was taken but not handled dies here, telling waiting senders.
	Messaging::MessageBatch left;
	left.swap(batch);
}

void BLooper::DispatchOne(std::unique_ptr<BMessage> message)
{
	if (!Lock())
		return;
	BHandler* handler = fQuitting ? nullptr : ResolveTarget(*message);
	if (handler != nullptr) {
		Delivery::State(*message).dispatched = true;
		fCurrentMessage = message.get();
		fCurrentDetached = false;
		DispatchMessage(message.get(), handler);
		if (!fQuitting)
			AfterDispatch();
		// A detached message belongs to whoever called DetachCurrentMessage.
		if (fCurrentDetached)
			static_cast<void>(message.release());
		fCurrentMessage = nullptr;
		fCurrentDetached = false;
	}
	Unlock();
}

void BLooper::DispatchPulse()
{
	auto pulse = std::make_unique<BMessage>(B_PULSE);
	Delivery::State(*pulse).target = {Token(), Token()};
	Delivery::State(*pulse).delivered = true;
	DispatchOne(std::move(pulse));
}

BHandler* BLooper::ResolveTarget(const BMessage& message) const
{
	const Address& target = Delivery::State(message).target;
	if (target.handler == Messaging::kPreferredToken)
		return fPreferred != nullptr ? fPreferred : const_cast<BLooper*>(this);
	return TokenRegistry::Default().HandlerIn(target.handler, Token());
}

void BLooper::AfterDispatch() {}

void BLooper::Quit()
{
	if (fRunning && find_thread(nullptr) == fThread) {
		// Inside a dispatch: the loop ends once it returns, then deletes.
		fDeleteWhenLoopEnds = true;
		fQuitting = true;
		fPort->Wake();
		return;
	}
	if (!IsLocked())
		Lock();
	thread_id thread = fRunning ? fThread.load() : -1;
	if (!fPort->ClaimDeletion()) {
		// The loop is ending and deleting the looper already: wait for it,
		// and touch nothing once the lock is given up.
		UnlockFully();
		status_t result;
		if (thread >= 0)
			wait_for_thread(thread, &result);
		return;
	}
	fQuitting = true;
	if (thread >= 0) {
		fPort->Wake();
		// The loop may be waiting for the lock to finish a message.
		UnlockFully();
		status_t result;
		wait_for_thread(thread, &result);
	}
	Retire();
	delete this;
}

void BLooper::Retire()
{
	// Unreachable before any destructor runs, so that nobody locks or asks
	// (QuitRequested) a looper whose subclass is half destroyed.
	Lock();
	Messaging::MessageBatch left = fPort->Close();
	TokenRegistry::Default().RemoveLooper(Token());
	UnlockFully();
	left.clear();
}

bool BLooper::QuitRequested()
{
	return true;
}

bool BLooper::Lock()
{
	return fPort->LooperLock().Lock();
}

void BLooper::Unlock()
{
	fPort->LooperLock().Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fPort->LooperLock().LockWithTimeout(timeout);
}

bool BLooper::IsLocked() const
{
	return fPort->LooperLock().IsLocked();
}

thread_id BLooper::LockingThread() const
{
	return fPort->LooperLock().LockingThread();
}

int32 BLooper::CountLocks() const
{
	return fPort->LooperLock().CountLocks();
}

int32 BLooper::CountLockRequests() const
{
	return fPort->LooperLock().CountLockRequests();
}

void BLooper::UnlockFully()
{
	while (IsLocked())
		Unlock();
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	return TokenRegistry::Default().LooperForThread(thread);
}

// BAutolock's looper constructor lives here: the support kit cannot name
// BLooper's members.
BAutolock::BAutolock(BLooper* looper)
    : fTarget(looper),
      fUnlockFunction([](void* target) { static_cast<BLooper*>(target)->Unlock(); }),
      fIsLocked(looper != nullptr && looper->Lock())
{
}

void BLooper::Private::SetWindow(BWindow* window)
{
	TokenRegistry::Default().SetWindow(fLooper->Token(), window);
}

void BLooper::Private::SetPulseRate(bigtime_t rate)
{
	fLooper->fPort->SetPulseRate(rate);
}

bigtime_t BLooper::Private::PulseRate() const
{
	return fLooper->fPort->PulseRate();
}

status_t BLooper::Private::Pulse()
{
	auto pulse = std::make_unique<BMessage>(B_PULSE);
	Address self{fLooper->Token(), fLooper->Token()};
	return Delivery::Send(self, std::move(pulse), B_INFINITE_TIMEOUT);
}

void BLooper::Private::SetManualPulses(bool manual)
{
	Messaging::Port::SetManualPulses(manual);
}

uint64 BLooper::Private::MessagesQueued()
{
	return Messaging::Port::MessagesQueued();
}

int32 BLooper::Private::Token() const
{
	return fLooper->Token();
}

status_t BLooper::Private::WaitForIdle(bigtime_t timeout) const
{
	return fLooper->fPort->WaitForIdle(timeout);
}

status_t BLooper::Private::WaitForIdle(const BMessenger& target, bigtime_t timeout)
{
	Address address = Delivery::AddressOf(target);
	address.handler = Messaging::kPreferredToken;
	std::shared_ptr<Messaging::Port> port;
	status_t status = TokenRegistry::Default().Resolve(address, &port);
	if (status != B_OK)
		return status;
	return port->WaitForIdle(timeout);
}

std::vector<std::unique_ptr<BMessage>>
BLooper::Private::TakeQueued(std::initializer_list<uint32> whats)
{
	std::vector<uint32> codes(whats);
	Messaging::MessageBatch taken = fLooper->fPort->TakeMatching([&](const BMessage& message) {
		return std::find(codes.begin(), codes.end(), message.what) != codes.end();
	});
	return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}
