// BHandler: name, looper membership, the handler chain and its token.
#include "Handler.h"

#include "Looper.h"
#include "Message.h"
#include "Tokens.h"

using Messaging::TokenRegistry;

// Registers each handler under a token at construction and drops the token at destruction, so that
// others can reach it without holding a pointer. Unhandled messages walk the next-handler chain,
// and SetLooper() keeps the member and the registry in agreement about the owning looper.
BHandler::BHandler(const char* name) : fToken(TokenRegistry::Default().AddHandler(this))
{
	SetName(name);
}

BHandler::BHandler(BMessage* archive)
    : BArchivable(archive), fToken(TokenRegistry::Default().AddHandler(this))
{
	const char* name = nullptr;
	if (archive != nullptr && archive->FindString("_name", &name) == B_OK)
		SetName(name);
}

BHandler::~BHandler()
{
	// A handler deleted while still in a looper leaves it first, so the
	// looper never hands a message to freed memory.
	if (fLooper != nullptr && fLooper != this)
		fLooper->RemoveHandler(this);
	TokenRegistry::Default().RemoveHandler(fToken);
}

status_t BHandler::Archive(BMessage* into, bool deep) const
{
	status_t status = BArchivable::Archive(into, deep);
	if (status == B_OK && fHasName)
		status = into->AddString("_name", fName.c_str());
	return status;
}

BArchivable* BHandler::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BHandler"))
		return nullptr;
	return new BHandler(archive);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr && fNextHandler != this) {
		fNextHandler->MessageReceived(message);
		return;
	}
	// At the end of the chain only a sender blocked on a reply gets one.
	if (message->IsSourceWaiting()) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		message->SendReply(&reply);
	}
}

void BHandler::SetName(const char* name)
{
	// The flag keeps a null name apart from an empty one: Name() returns null only for the former,
	// and Archive() then writes no name.
	fHasName = name != nullptr;
	fName = name != nullptr ? name : "";
}

const char* BHandler::Name() const
{
	return fHasName ? fName.c_str() : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	fNextHandler = handler;
}

void BHandler::SetLooper(BLooper* looper)
{
	fLooper = looper;
	// BLooper::PostMessage() checks membership against the registry, so it must change together
	// with fLooper.
	TokenRegistry::Default().SetHandlerLooper(fToken, looper != nullptr ? looper->Token()
	                                                                    : Messaging::kNullToken);
}
