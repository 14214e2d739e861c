// BNodeInfo: a node's MIME type in the "user.mime_type" attribute.
#include "NodeInfo.h"

#include <cstring>

#include "TypeConstants.h"

namespace {

// The attribute name shared-mime-info reads ("user." is added by BNode).
const char* const kTypeAttribute = "mime_type";

bool IsTokenChar(char c)
{
	// Bytes above 127 are refused whether char is signed or not: they are either negative or at
	// least 127. NUL goes here as well, since strchr below would match it with the end of its
	// string.
	if (c <= ' ' || c >= 127)
		return false;
	return std::strchr("()<>@,;:\\\"/[]?=", c) == nullptr;
}

// "supertype/subtype", each a non-empty MIME token.
bool IsValidType(const char* type, size_t length)
{
	if (length == 0 || length >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = static_cast<const char*>(std::memchr(type, '/', length));
	// Refuses a missing slash, an empty first half as in "/plain" and an empty second half as in
	// "text/".
	if (slash == nullptr || slash == type || slash == type + length - 1)
		return false;
	for (size_t i = 0; i < length; i++) {
		// Only the first slash is exempt, so "a/b/c" fails at its second one.
		if (type + i != slash && !IsTokenChar(type[i]))
			return false;
	}
	return true;
}

} // namespace

BNodeInfo::BNodeInfo() : fNode(nullptr), fStatus(B_NO_INIT) {}

BNodeInfo::BNodeInfo(BNode* node) : BNodeInfo()
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo() = default;

// The node is borrowed, not owned: it must outlive this object or the next SetTo. fNode is set
// exactly when fStatus is B_OK.
status_t BNodeInfo::SetTo(BNode* node)
{
	fNode = nullptr;
	if (node == nullptr)
		return fStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return fStatus = node->InitCheck();
	fNode = node;
	return fStatus = B_OK;
}

status_t BNodeInfo::InitCheck() const
{
	return fStatus;
}

// type must have room for B_MIME_TYPE_LENGTH bytes, and is written only on success.
status_t BNodeInfo::GetType(char* type) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (type == nullptr)
		return B_BAD_VALUE;
	// One byte more than the limit, so that a value that is too long still measures too long after
	// a NUL is dropped, and is refused instead of being cut short.
	char value[B_MIME_TYPE_LENGTH + 1];
	ssize_t length = fNode->ReadAttr(kTypeAttribute, B_STRING_TYPE, 0, value, sizeof(value));
	if (length < 0)
		return (status_t)length;
	// Some writers store the terminating NUL as well.
	if (length > 0 && value[length - 1] == '\0')
		length--;
	if (!IsValidType(value, length))
		return B_BAD_DATA;
	std::memcpy(type, value, length);
	type[length] = '\0';
	return B_OK;
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fStatus != B_OK)
		return fStatus;
	// Null removes the type, and a node that had none counts as success.
	if (type == nullptr) {
		status_t status = fNode->RemoveAttr(kTypeAttribute);
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	size_t length = std::strlen(type);
	if (!IsValidType(type, length))
		return B_BAD_VALUE;
	// Written without the terminating NUL; offset 0 makes it replace a longer old type completely.
	ssize_t written = fNode->WriteAttr(kTypeAttribute, B_STRING_TYPE, 0, type, length);
	return written < 0 ? (status_t)written : B_OK;
}
