// The inside of a BMessage: its field store and its delivery state, shared by
// the message, looper and messenger code of the app kit.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Message.h"
#include "Tokens.h"

namespace Messaging {

class ReplyChannel;

// One named field: its type and its values. Fixed-size values lie back to
// back in data; variable-size values too, with offsets giving where each
// starts. Owned by its message.
struct Field
{
	std::string name;
	type_code type = 0;
	bool fixedSize = true;
	size_t itemSize = 0; // fixed-size fields only
	std::vector<uint8> data;
	std::vector<size_t> offsets; // variable-size fields only

	int32 Count() const;
	void Value(int32 index, const uint8** bytes, size_t* size) const;
	void Append(const void* bytes, size_t size);
	void Replace(int32 index, const void* bytes, size_t size);
	void Remove(int32 index);
	// The bytes this field takes in the flattened form.
	size_t FlattenedSize() const;
};

// Where a message is going and where its answer goes. Set by the sending
// side and read by the receiving looper; never flattened, never copied.
struct DeliveryState
{
	Address target;                        // the handler inside the receiving looper
	Address replyTo;                       // the asynchronous return address
	std::shared_ptr<ReplyChannel> channel; // set while a sender waits
	bool delivered = false;                // queued in a looper
	bool dispatched = false;               // handed to a handler
	bool isReply = false;
	bool replied = false;
	bool dropped = false; // delivered by a drop
	BPoint dropPoint;
	BPoint dropOffset;
	std::unique_ptr<BMessage> previous; // for a reply: the message it answers
};

struct MessageData
{
	std::vector<Field> fields;
	std::unordered_map<std::string, size_t> index; // name to position in fields
	size_t flattenedSize = 0;                      // of the fields, header not included
	int32 depth = 0;                               // levels of messages nested inside, 0 for none
	DeliveryState delivery;
};

// The process key that makes pointer and messenger values of another process
// fail to resolve; drawn once, at first use.
uint64 ProcessKey();

} // namespace Messaging
