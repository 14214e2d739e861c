// BHandler: an object that receives messages inside a looper.
#pragma once

#include <string>

#include "Archivable.h"
#include "SupportDefs.h"

class BLooper;
class BMessage;

namespace Messaging {
class Delivery;
}

// A named receiver of messages. It belongs to at most one looper and runs
// on that looper's thread, with the looper locked. Messages it does not
// handle go on to its next handler; at the end of the chain a waiting sender
// is answered with B_MESSAGE_NOT_UNDERSTOOD. Its token in the app kit's
// registry lets messengers reach it without holding a pointer; the token dies
// with the handler. Owns its name; borrows its looper and next handler.
class BHandler : public BArchivable
{
public:
	explicit BHandler(const char* name = nullptr);
	// Rebuilds a handler from the "_name" field of an archive.
	explicit BHandler(BMessage* archive);
	~BHandler() override;

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	status_t Archive(BMessage* into, bool deep = true) const override;
	static BArchivable* Instantiate(BMessage* archive);

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	void SetName(const char* name);
	const char* Name() const;

	// AddHandler makes the looper the next handler of a handler without one.
	virtual void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

private:
	friend class BLooper;
	friend class Messaging::Delivery;

	void SetLooper(BLooper* looper);
	int32 Token() const { return fToken; }

	const int32 fToken;
	std::string fName;
	bool fHasName = false;
	BLooper* fLooper = nullptr;
	BHandler* fNextHandler = nullptr;
};
