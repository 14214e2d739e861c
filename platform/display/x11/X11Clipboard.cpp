// The X11 backend's clipboard: the CLIPBOARD selection owned by a hidden
// window, TARGETS and INCR both ways, and XFixes to hear of new owners.
#include "X11Backend.h"

#include "X11Window.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Display {

namespace {

const char kTextType[] = "text/plain;charset=utf-8";
// Larger answers go in INCR chunks of this size.
constexpr size_t kIncrChunk = 256 * 1024;
// A reply from another client larger than this, in one property or in all
// its INCR chunks, is refused; sizes are checked before anything is fetched.
constexpr size_t kMaxIncomingBytes = size_t(256) << 20;
// More targets than this from another client are ignored.
constexpr size_t kMaxTargets = 256;
// How long a read waits for the owner without hearing from it.
constexpr bigtime_t kReadTimeout = 2000000;

bool IsText(const std::string& type)
{
	return type == kTextType || type == "text/plain";
}

} // namespace

xcb_atom_t X11Backend::Atom(const std::string& name)
{
	auto reply = xcb_intern_atom_reply(
	        fConnection, xcb_intern_atom(fConnection, 0, name.size(), name.data()), nullptr);
	xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
	free(reply);
	return atom;
}

std::string X11Backend::AtomName(xcb_atom_t atom)
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		auto found = fAtomNames.find(atom);
		if (found != fAtomNames.end())
			return found->second;
	}
	auto reply =
	        xcb_get_atom_name_reply(fConnection, xcb_get_atom_name(fConnection, atom), nullptr);
	if (reply == nullptr)
		return std::string();
	std::string name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
	free(reply);
	std::lock_guard<std::mutex> locker(fLock);
	fAtomNames[atom] = name;
	return name;
}

status_t X11Backend::SetClipboard(ClipboardContent content)
{
	for (const auto& representation : content.representations) {
		if (representation.mimeType.empty() || (representation.lazy && !content.producer))
			return B_BAD_VALUE;
	}
	xcb_get_selection_owner_cookie_t cookie;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fClipboard = std::move(content);
		fOwnerTime = fLastTime;
		xcb_set_selection_owner(fConnection, fUtilityWindow, fAtoms.clipboard, fOwnerTime);
		cookie = xcb_get_selection_owner(fConnection, fAtoms.clipboard);
		// Owned from the request on: the server sends requests for the
		// clipboard only to its owner, and one that came before the answer
		// below was read would otherwise be refused.
		fOwnsClipboard = true;
	}
	auto reply = xcb_get_selection_owner_reply(fConnection, cookie, nullptr);
	bool owned = reply != nullptr && reply->owner == fUtilityWindow;
	free(reply);
	{
		std::lock_guard<std::mutex> locker(fLock);
		fOwnsClipboard = owned;
	}
	if (!owned)
		return B_ERROR;
	NotifyClipboard(true);
	return B_OK;
}

bool X11Backend::OwnsClipboard()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fOwnsClipboard;
}

void X11Backend::NotifyClipboard(bool ownedByUs)
{
	DisplayListener* listener;
	{
		std::lock_guard<std::mutex> locker(fLock);
		listener = fListener;
	}
	if (listener != nullptr)
		listener->ClipboardChanged(ownedByUs);
}

// ---- Serving our content (event thread) ----

// The bytes and type for a target another client asked for.
status_t X11Backend::ProduceTarget(xcb_atom_t target, xcb_atom_t* type, std::vector<uint8>* data)
{
	std::string name = AtomName(target);
	bool textTarget =
	        target == fAtoms.utf8String || target == fAtoms.string || target == fAtoms.text;
	ClipboardProducer producer;
	std::string wanted;
	{
		std::lock_guard<std::mutex> locker(fLock);
		const ClipboardContent::Representation* found = nullptr;
		for (const auto& representation : fClipboard.representations) {
			if (representation.mimeType == name ||
			    (textTarget && IsText(representation.mimeType))) {
				found = &representation;
				break;
			}
		}
		if (found == nullptr)
			return B_NAME_NOT_FOUND;
		*type = textTarget ? fAtoms.utf8String : target;
		if (!found->lazy) {
			*data = found->data;
			return B_OK;
		}
		producer = fClipboard.producer;
		wanted = found->mimeType;
	}
	data->clear();
	return producer(wanted, data);
}

void X11Backend::HandleSelectionRequest(const xcb_selection_request_event_t* event)
{
	// Obsolete clients name no property: the target is then the property.
	xcb_atom_t property = event->property != XCB_ATOM_NONE ? event->property : event->target;
	bool answered = false;
	if (event->selection == fAtoms.clipboard)
		answered = OwnsClipboard() && AnswerRequest(event->requestor, event->target, property);
	else if (event->selection == fAtoms.xdndSelection)
		answered = AnswerDragRequest(event->requestor, event->target, property);
	xcb_selection_notify_event_t notify = {};
	notify.response_type = XCB_SELECTION_NOTIFY;
	notify.time = event->time;
	notify.requestor = event->requestor;
	notify.selection = event->selection;
	notify.target = event->target;
	notify.property = answered ? property : xcb_atom_t(XCB_ATOM_NONE);
	xcb_send_event(fConnection, 0, event->requestor, XCB_EVENT_MASK_NO_EVENT,
	               reinterpret_cast<const char*>(&notify));
	xcb_flush(fConnection);
}

// Writes the answer for target into the requestor's property; false to refuse.
bool X11Backend::AnswerRequest(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
{
	if (target == fAtoms.targets) {
		std::vector<xcb_atom_t> targets = {fAtoms.targets, fAtoms.timestamp, fAtoms.multiple,
		                                   fAtoms.saveTargets};
		std::vector<std::string> types;
		{
			std::lock_guard<std::mutex> locker(fLock);
			for (const auto& representation : fClipboard.representations)
				types.push_back(representation.mimeType);
		}
		for (const std::string& type : types) {
			targets.push_back(Atom(type));
			if (IsText(type))
				targets.insert(targets.end(), {fAtoms.utf8String, fAtoms.string, fAtoms.text});
		}
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM,
		                    32, targets.size(), targets.data());
		return true;
	}
	if (target == fAtoms.timestamp) {
		uint32 time = fOwnerTime;
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property,
		                    XCB_ATOM_INTEGER, 32, 1, &time);
		return true;
	}
	if (target == fAtoms.multiple)
		return AnswerMultiple(requestor, property);
	if (target == fAtoms.saveTargets) {
		// Says we hand the clipboard to a manager at exit; the answer is empty.
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_NONE,
		                    32, 0, nullptr);
		return true;
	}
	xcb_atom_t type;
	std::vector<uint8> data;
	if (ProduceTarget(target, &type, &data) != B_OK)
		return false;
	WriteReply(requestor, property, type, std::move(data));
	return true;
}

// MULTIPLE: the property lists (target, property) pairs; each is answered
// into its property, and a pair that cannot be has its property set to None.
bool X11Backend::AnswerMultiple(xcb_window_t requestor, xcb_atom_t property)
{
	auto reply =
	        xcb_get_property_reply(fConnection,
	                               xcb_get_property(fConnection, 0, requestor, property,
	                                                XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxTargets * 2),
	                               nullptr);
	if (reply == nullptr)
		return false;
	std::vector<xcb_atom_t> pairs;
	if (reply->format == 32) {
		const xcb_atom_t* value = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
		pairs.assign(value, value + xcb_get_property_value_length(reply) / 4);
	}
	free(reply);
	for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
		bool answered = pairs[i] != fAtoms.multiple && pairs[i + 1] != XCB_ATOM_NONE &&
		                AnswerRequest(requestor, pairs[i], pairs[i + 1]);
		if (!answered)
			pairs[i + 1] = XCB_ATOM_NONE;
	}
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, fAtoms.atomPair,
	                    32, pairs.size() & ~size_t(1), pairs.data());
	return true;
}

// Puts data into the requestor's property, in INCR chunks when it is large.
void X11Backend::WriteReply(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
                            std::vector<uint8> data)
{
	if (data.size() <= kIncrChunk) {
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
		                    data.size(), data.data());
		return;
	}
	// Too large for one property: announce INCR and send chunks as the
	// requestor deletes the property.
	uint32 size = uint32(min_c(data.size(), size_t(UINT32_MAX)));
	uint32 mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
	xcb_change_window_attributes(fConnection, requestor, XCB_CW_EVENT_MASK, mask);
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, fAtoms.incr, 32, 1,
	                    &size);
	fTransfers.push_back({requestor, property, type, std::move(data), 0});
}

// The requestor deleted the property: it wants the next INCR chunk.
void X11Backend::ContinueIncrSend(const xcb_property_notify_event_t* event)
{
	auto transfer = std::find_if(fTransfers.begin(), fTransfers.end(), [&](const auto& t) {
		return t.requestor == event->window && t.property == event->atom;
	});
	if (transfer == fTransfers.end())
		return;
	size_t length = min_c(kIncrChunk, transfer->data.size() - transfer->offset);
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, transfer->requestor, transfer->property,
	                    transfer->type, 8, length, transfer->data.data() + transfer->offset);
	transfer->offset += length;
	if (length == 0) {
		// The empty chunk ends the transfer.
		xcb_window_t requestor = transfer->requestor;
		fTransfers.erase(transfer);
		bool more = std::any_of(fTransfers.begin(), fTransfers.end(),
		                        [&](const auto& t) { return t.requestor == requestor; });
		if (!more) {
			uint32 mask[] = {XCB_EVENT_MASK_NO_EVENT};
			xcb_change_window_attributes(fConnection, requestor, XCB_CW_EVENT_MASK, mask);
		}
	}
	xcb_flush(fConnection);
}

void X11Backend::HandlePropertyNotify(const xcb_property_notify_event_t* event)
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		fLastTime = event->time;
	}
	if (event->state == XCB_PROPERTY_DELETE && event->window != fUtilityWindow) {
		ContinueIncrSend(event);
		return;
	}
	if (event->window == fUtilityWindow && event->atom == fAtoms.selectionProperty &&
	    event->state == XCB_PROPERTY_NEW_VALUE) {
		bool incr;
		{
			std::lock_guard<std::mutex> locker(fLock);
			incr = fRead.active && fRead.incr && !fRead.done;
		}
		if (incr)
			ReadIncomingProperty(true);
	}
}

void X11Backend::HandleSelectionClear()
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		fOwnsClipboard = false;
	}
	// With XFixes the owner change itself is reported; without it, this is all we hear.
	if (!fHasXfixes)
		NotifyClipboard(false);
}

void X11Backend::HandleOwnerChange(xcb_generic_event_t* event)
{
	auto notify = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
	if (notify->selection != fAtoms.clipboard || notify->owner == fUtilityWindow)
		return;
	{
		std::lock_guard<std::mutex> locker(fLock);
		fOwnsClipboard = false;
	}
	NotifyClipboard(false);
}

// ---- Reading another client's content ----

// Takes the property the owner wrote (event thread) into fRead. Its size
// (or, for INCR, the size the owner announces) is asked first, so that a
// claim beyond the limit is refused before any memory is made for it.
void X11Backend::ReadIncomingProperty(bool incrPart)
{
	auto probe = xcb_get_property_reply(fConnection,
	                                    xcb_get_property(fConnection, 0, fUtilityWindow,
	                                                     fAtoms.selectionProperty,
	                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
	                                    nullptr);
	size_t total = 0;
	bool announcesIncr = false;
	uint32 announced = 0;
	if (probe != nullptr) {
		total = size_t(xcb_get_property_value_length(probe)) + probe->bytes_after;
		// The announced size is a lower bound, and some owners leave it out.
		announcesIncr = !incrPart && probe->type == fAtoms.incr;
		if (announcesIncr && probe->format == 32 && xcb_get_property_value_length(probe) >= 4)
			memcpy(&announced, xcb_get_property_value(probe), 4);
	}
	free(probe);
	std::unique_lock<std::mutex> locker(fLock);
	if (!fRead.active || fRead.done)
		return;
	fRead.lastProgress = MonotonicNow();
	if (probe == nullptr) {
		fRead.status = B_ERROR;
	} else if (announcesIncr) {
		if (announced > kMaxIncomingBytes) {
			fRead.status = B_NO_MEMORY;
		} else {
			// Deleting the announcement asks for the first chunk.
			fRead.incr = true;
			xcb_delete_property(fConnection, fUtilityWindow, fAtoms.selectionProperty);
			xcb_flush(fConnection);
			return;
		}
	} else if (fRead.data.size() + total > kMaxIncomingBytes) {
		fRead.status = B_NO_MEMORY;
	} else {
		locker.unlock();
		auto reply = xcb_get_property_reply(
		        fConnection,
		        xcb_get_property(fConnection, 1, fUtilityWindow, fAtoms.selectionProperty,
		                         XCB_GET_PROPERTY_TYPE_ANY, 0, uint32((total + 3) / 4)),
		        nullptr);
		locker.lock();
		if (!fRead.active || fRead.done) {
			free(reply);
			return;
		}
		size_t length = reply != nullptr ? size_t(xcb_get_property_value_length(reply)) : 0;
		if (reply == nullptr || fRead.data.size() + length > kMaxIncomingBytes) {
			fRead.status = reply == nullptr ? B_ERROR : B_NO_MEMORY;
		} else {
			const uint8* value = static_cast<const uint8*>(xcb_get_property_value(reply));
			fRead.data.insert(fRead.data.end(), value, value + length);
			fRead.type = reply->type;
		}
		free(reply);
		// A plain answer is complete; INCR ends with an empty chunk.
		fRead.done = !incrPart || length == 0 || fRead.status != B_OK;
	}
	if (fRead.status != B_OK)
		fRead.done = true;
	if (fRead.done)
		fReadDone.notify_all();
}

void X11Backend::HandleSelectionNotify(const xcb_selection_notify_event_t* event)
{
	if (event->requestor == fUtilityWindow && event->selection == fAtoms.clipboardManager) {
		std::lock_guard<std::mutex> locker(fLock);
		fHandedOver = true; // the manager has taken copies of what it wanted
		fReadDone.notify_all();
		return;
	}
	if (event->requestor != fUtilityWindow || event->selection != fAtoms.clipboard)
		return;
	if (event->property == XCB_ATOM_NONE) {
		std::lock_guard<std::mutex> locker(fLock);
		if (fRead.active && !fRead.done) {
			fRead.status = B_NAME_NOT_FOUND;
			fRead.done = true;
			fReadDone.notify_all();
		}
		return;
	}
	ReadIncomingProperty(false);
}

// Asks the owner for one target and waits for the answer. fReadLock held.
status_t X11Backend::ConvertSelection(xcb_atom_t target, std::vector<uint8>* data, xcb_atom_t* type)
{
	if (std::this_thread::get_id() == fEventThreadId)
		return B_WOULD_BLOCK; // the answer would come through this very thread
	std::unique_lock<std::mutex> locker(fLock);
	if (fLost)
		return B_IO_ERROR;
	fRead = IncomingRead();
	fRead.active = true;
	fRead.lastProgress = MonotonicNow();
	xcb_delete_property(fConnection, fUtilityWindow, fAtoms.selectionProperty);
	xcb_convert_selection(fConnection, fUtilityWindow, fAtoms.clipboard, target,
	                      fAtoms.selectionProperty, fLastTime);
	xcb_flush(fConnection);
	while (!fRead.done) {
		bigtime_t waited = MonotonicNow() - fRead.lastProgress;
		if (waited >= kReadTimeout) {
			fRead.status = B_TIMED_OUT;
			break;
		}
		fReadDone.wait_for(locker, std::chrono::microseconds(kReadTimeout - waited));
	}
	status_t status = fRead.status;
	if (status == B_OK) {
		data->swap(fRead.data);
		*type = fRead.type;
	}
	fRead = IncomingRead();
	return status;
}

// At exit, a clipboard manager (if one runs) is asked to keep copies of what
// we own, so that what the user copied outlives the program. Any thread but
// the event thread, which must be running to serve the manager. Once only:
// afterwards the content is dropped, because what its producer needs may
// be going away with the program.
void X11Backend::HandOverClipboard()
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fHandOverDone)
			return;
		fHandOverDone = true;
	}
	AskManagerToSave();
	std::lock_guard<std::mutex> locker(fLock);
	fClipboard = ClipboardContent();
}

void X11Backend::AskManagerToSave()
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fOwnsClipboard || fLost || fAtoms.clipboardManager == XCB_ATOM_NONE)
			return;
	}
	auto owner = xcb_get_selection_owner_reply(
	        fConnection, xcb_get_selection_owner(fConnection, fAtoms.clipboardManager), nullptr);
	bool managed = owner != nullptr && owner->owner != XCB_NONE;
	free(owner);
	if (!managed)
		return;
	std::unique_lock<std::mutex> locker(fLock);
	fHandedOver = false;
	// An empty property asks the manager to save every target we offer.
	xcb_delete_property(fConnection, fUtilityWindow, fAtoms.selectionProperty);
	xcb_convert_selection(fConnection, fUtilityWindow, fAtoms.clipboardManager, fAtoms.saveTargets,
	                      fAtoms.selectionProperty, fLastTime);
	xcb_flush(fConnection);
	fReadDone.wait_for(locker, std::chrono::microseconds(kReadTimeout),
	                   [this] { return fHandedOver || fLost; });
}

status_t X11Backend::ClipboardTypes(std::vector<std::string>* mimeTypes)
{
	if (mimeTypes == nullptr)
		return B_BAD_VALUE;
	mimeTypes->clear();
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fOwnsClipboard) {
			for (const auto& representation : fClipboard.representations)
				mimeTypes->push_back(representation.mimeType);
			return B_OK;
		}
	}
	std::lock_guard<std::mutex> reading(fReadLock);
	std::vector<uint8> data;
	xcb_atom_t type = XCB_ATOM_NONE;
	status_t status = ConvertSelection(fAtoms.targets, &data, &type);
	if (status == B_NAME_NOT_FOUND)
		return B_OK; // nobody owns the clipboard: nothing on offer
	if (status != B_OK)
		return status;
	bool text = false;
	// Each name costs a round trip: a sane owner offers a few dozen types.
	size_t count = min_c(data.size() / 4, kMaxTargets);
	for (size_t i = 0; i < count * 4; i += 4) {
		xcb_atom_t atom;
		memcpy(&atom, &data[i], 4);
		if (atom == fAtoms.utf8String || atom == fAtoms.string || atom == fAtoms.text) {
			text = true;
			continue;
		}
		std::string name = AtomName(atom);
		// MIME types have a slash; TARGETS, TIMESTAMP and the like do not.
		if (name.find('/') != std::string::npos &&
		    std::find(mimeTypes->begin(), mimeTypes->end(), name) == mimeTypes->end())
			mimeTypes->push_back(name);
	}
	if (text && std::find(mimeTypes->begin(), mimeTypes->end(), kTextType) == mimeTypes->end())
		mimeTypes->push_back(kTextType);
	return B_OK;
}

status_t X11Backend::ReadClipboard(const std::string& mimeType, std::vector<uint8>* data)
{
	if (data == nullptr || mimeType.empty())
		return B_BAD_VALUE;
	ClipboardProducer producer;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (fOwnsClipboard) {
			for (const auto& representation : fClipboard.representations) {
				if (representation.mimeType != mimeType)
					continue;
				if (!representation.lazy) {
					*data = representation.data;
					return B_OK;
				}
				producer = fClipboard.producer;
				break;
			}
			if (!producer)
				return B_NAME_NOT_FOUND;
		}
	}
	if (producer) {
		data->clear();
		return producer(mimeType, data);
	}
	std::lock_guard<std::mutex> reading(fReadLock);
	xcb_atom_t type = XCB_ATOM_NONE;
	status_t status = ConvertSelection(Atom(mimeType), data, &type);
	if (status == B_NAME_NOT_FOUND && IsText(mimeType))
		status = ConvertSelection(fAtoms.utf8String, data, &type);
	return status;
}

} // namespace Display
