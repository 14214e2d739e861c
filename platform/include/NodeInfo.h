// BNodeInfo: the MIME type recorded on a node.
#pragma once

#include "Node.h"

// Reads and writes a node's MIME type, kept in the "user.mime_type"
// extended attribute as shared-mime-info does (the bare type text, no
// terminating NUL). It does not sniff: GetType fails when no type is
// recorded. Used from one thread at a time; borrows its node.
class BNodeInfo
{
public:
	BNodeInfo();
	explicit BNodeInfo(BNode* node);
	~BNodeInfo();

	status_t SetTo(BNode* node);
	status_t InitCheck() const;

	// type must hold B_MIME_TYPE_LENGTH bytes. B_ENTRY_NOT_FOUND when none
	// is set, B_BAD_DATA when the recorded value is not a usable type.
	status_t GetType(char* type) const;
	// nullptr removes the type; a malformed type gives B_BAD_VALUE.
	status_t SetType(const char* type);

private:
	BNode* fNode; // borrowed
	status_t fStatus;
};
