// The X11 backend as a drag source: XDND messages to the window under the
// pointer, the XdndSelection answered from the drag's producer, and XDS for
// file managers that want a file written into a folder of theirs.
#include "X11Backend.h"

#include "X11Window.h"

#include <InterfaceDefs.h>

#include <xcb/shape.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace Display {

namespace {

// The newest XDND version spoken; older targets get their own.
constexpr uint32 kXdndVersion = 5;
// A target that took the drop but never says it has finished is given up on.
constexpr bigtime_t kDropTimeout = 5000000;
// So is one that does not answer where the button went up.
constexpr bigtime_t kStatusTimeout = 1000000;
// Larger drag images are not shown.
constexpr int32 kMaxDragImageSide = 1024;

int HexValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

std::string Decode(const std::string& text)
{
	std::string decoded;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
		    HexValue(text[i + 2]) >= 0) {
			decoded += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
			i += 2;
		} else {
			decoded += text[i];
		}
	}
	return decoded;
}

// The folder and file name of a local file: URI. Each path segment is
// decoded on its own, and one that is "." or "..", or hides a slash or a
// NUL, refuses the whole URI: the target names a folder and a plain name in
// it, nothing that walks elsewhere.
bool SplitFileUri(const std::string& uri, std::string* directory, std::string* name)
{
	const std::string scheme = "file://";
	if (uri.compare(0, scheme.size(), scheme) != 0)
		return false;
	size_t pathStart = uri.find('/', scheme.size());
	if (pathStart == std::string::npos)
		return false;
	std::string host = uri.substr(scheme.size(), pathStart - scheme.size());
	char hostName[256] = {};
	gethostname(hostName, sizeof(hostName) - 1);
	if (!host.empty() && host != "localhost" && host != hostName)
		return false; // a folder on another machine
	std::vector<std::string> segments;
	size_t start = pathStart + 1;
	while (start <= uri.size()) {
		size_t end = std::min(uri.find('/', start), uri.size());
		std::string segment = Decode(uri.substr(start, end - start));
		if (segment == "." || segment == ".." || segment.find('/') != std::string::npos ||
		    segment.find('\0') != std::string::npos)
			return false;
		if (!segment.empty() || end == uri.size())
			segments.push_back(segment);
		start = end + 1;
	}
	if (segments.empty() || segments.back().empty())
		return false;
	*name = segments.back();
	segments.pop_back();
	directory->clear();
	for (const std::string& segment : segments)
		*directory += "/" + segment;
	if (directory->empty())
		*directory = "/";
	return true;
}

} // namespace

status_t X11Backend::StartDrag(const DragRequest& request)
{
	if (request.mimeTypes.empty() && !request.writeFile)
		return B_BAD_VALUE;
	std::vector<xcb_atom_t> types;
	for (const std::string& type : request.mimeTypes)
		types.push_back(Atom(type));
	if (request.writeFile)
		types.push_back(fAtoms.xdndDirectSave);
	xcb_grab_pointer_cookie_t cookie;
	Event ended;
	bool endOld = false;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = Find(request.source);
		if (window == nullptr)
			return B_BAD_VALUE;
		if (!window->mapped)
			return B_NOT_ALLOWED;
		if (fDrag.active) {
			if (!fDrag.dropped || MonotonicNow() - fDrag.droppedAt < kDropTimeout)
				return B_BUSY;
			ended = FinishDrag(false); // its target never finished
			endOld = true;
		}
		fDrag = OutgoingDrag();
		fDrag.request = request;
		fDrag.types = types;
		fDrag.grabWindow = window->xid;
		// The hidden utility window is the source window of the protocol.
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, fUtilityWindow, fAtoms.xdndTypeList,
		                    XCB_ATOM_ATOM, 32, types.size(), types.data());
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, fUtilityWindow,
		                    fAtoms.xdndDirectSave, fAtoms.textPlain, 8, request.fileName.size(),
		                    request.fileName.data());
		xcb_set_selection_owner(fConnection, fUtilityWindow, fAtoms.xdndSelection, fLastTime);
		ShowDragImage(fPointer.where);
		// Motion and the release come to us wherever the pointer goes.
		cookie = xcb_grab_pointer(fConnection, 0, window->xid,
		                          XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
		                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
		                          XCB_CURRENT_TIME);
		fDrag.active = true;
	}
	if (endOld)
		Deliver(ended);
	auto reply = xcb_grab_pointer_reply(fConnection, cookie, nullptr);
	bool grabbed = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
	free(reply);
	if (!grabbed) {
		std::lock_guard<std::mutex> locker(fLock);
		fDrag = OutgoingDrag();
		return B_BUSY;
	}
	return B_OK;
}

// The client window under the pointer that speaks XDND, and its version.
xcb_window_t X11Backend::FindDropTarget(IntPoint where, uint32* version)
{
	xcb_window_t window = fScreen->root;
	for (int depth = 0; depth < 16; depth++) {
		auto reply = xcb_translate_coordinates_reply(
		        fConnection,
		        xcb_translate_coordinates(fConnection, fScreen->root, window, where.x, where.y),
		        nullptr);
		xcb_window_t child = reply != nullptr ? reply->child : xcb_window_t(XCB_NONE);
		free(reply);
		if (child == XCB_NONE)
			return 0;
		window = child;
		auto aware = xcb_get_property_reply(
		        fConnection,
		        xcb_get_property(fConnection, 0, window, fAtoms.xdndAware, XCB_ATOM_ATOM, 0, 1),
		        nullptr);
		bool found = aware != nullptr && xcb_get_property_value_length(aware) >= 4;
		if (found)
			*version = *static_cast<const uint32*>(xcb_get_property_value(aware));
		free(aware);
		if (found)
			return *version >= 3 ? window : 0; // older versions are not spoken
	}
	return 0;
}

void X11Backend::SendDragMessage(xcb_window_t target, xcb_atom_t type, uint32 data1, uint32 data2,
                                 uint32 data3, uint32 data4)
{
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = target;
	message.type = type;
	message.data.data32[0] = fUtilityWindow;
	message.data.data32[1] = data1;
	message.data.data32[2] = data2;
	message.data.data32[3] = data3;
	message.data.data32[4] = data4;
	xcb_send_event(fConnection, 0, target, XCB_EVENT_MASK_NO_EVENT,
	               reinterpret_cast<const char*>(&message));
	xcb_flush(fConnection);
}

void X11Backend::SendPosition(IntPoint where, xcb_timestamp_t time)
{
	uint32 packed = (uint32(uint16(where.x)) << 16) | uint16(where.y);
	SendDragMessage(fDrag.target, fAtoms.xdndPosition, 0, packed, time, fAtoms.xdndActionCopy);
	fDrag.waitingForStatus = true;
	fDrag.positionPending = false;
}

// Follows the pointer during a drag; false when no drag runs.
bool X11Backend::DragMotion(IntPoint where, xcb_timestamp_t time)
{
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fDrag.active || fDrag.dropped || fDrag.dropPending)
			return fDrag.active;
	}
	uint32 version = 0;
	xcb_window_t target = FindDropTarget(where, &version);
	std::lock_guard<std::mutex> locker(fLock);
	if (!fDrag.active)
		return false;
	if (fDrag.imageWindow != 0) {
		uint32 place[] = {uint32(where.x - fDrag.request.hotSpot.x),
		                  uint32(where.y - fDrag.request.hotSpot.y)};
		xcb_configure_window(fConnection, fDrag.imageWindow,
		                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
		xcb_flush(fConnection);
	}
	if (target != fDrag.target) {
		if (fDrag.target != 0)
			SendDragMessage(fDrag.target, fAtoms.xdndLeave, 0, 0, 0, 0);
		fDrag.target = target;
		fDrag.version = min_c(version, kXdndVersion);
		fDrag.accepted = false;
		fDrag.waitingForStatus = false;
		if (target != 0) {
			const auto& types = fDrag.types;
			uint32 flags = (fDrag.version << 24) | (types.size() > 3 ? 1 : 0);
			SendDragMessage(target, fAtoms.xdndEnter, flags, types.size() > 0 ? types[0] : 0,
			                types.size() > 1 ? types[1] : 0, types.size() > 2 ? types[2] : 0);
		}
	}
	if (fDrag.target == 0)
		return true;
	if (fDrag.waitingForStatus) {
		fDrag.positionPending = true;
		fDrag.pendingWhere = where;
	} else {
		SendPosition(where, time);
	}
	return true;
}

// The button went up: drop where the target accepts, else give up.
bool X11Backend::DragRelease(xcb_timestamp_t time)
{
	Event ended;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fDrag.active || fDrag.dropped)
			return fDrag.active;
		xcb_ungrab_pointer(fConnection, time);
		if (fDrag.target != 0 && fDrag.waitingForStatus) {
			fDrag.dropPending = true; // decided when the status arrives
			fDrag.dropTime = time;
			fDrag.droppedAt = MonotonicNow();
			xcb_flush(fConnection);
			return true;
		}
		if (fDrag.target != 0 && fDrag.accepted) {
			SendDragMessage(fDrag.target, fAtoms.xdndDrop, 0, time, 0, 0);
			fDrag.dropped = true;
			fDrag.droppedAt = MonotonicNow();
			return true;
		}
		if (fDrag.target != 0)
			SendDragMessage(fDrag.target, fAtoms.xdndLeave, 0, 0, 0, 0);
		ended = FinishDrag(false);
	}
	Deliver(ended);
	return true;
}

void X11Backend::CancelDragFromKey()
{
	Event ended;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fDrag.active || fDrag.dropped)
			return;
		if (fDrag.target != 0)
			SendDragMessage(fDrag.target, fAtoms.xdndLeave, 0, 0, 0, 0);
		ended = FinishDrag(false);
	}
	Deliver(ended);
}

bigtime_t X11Backend::DragDeadline()
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fDrag.active && fDrag.dropPending)
		return fDrag.droppedAt + kStatusTimeout;
	if (fDrag.active && fDrag.dropped)
		return fDrag.droppedAt + kDropTimeout;
	return 0;
}

// The target kept silent: leave it, and report what its last status said.
void X11Backend::ExpireDrag()
{
	Event ended;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fDrag.active || !(fDrag.dropPending || fDrag.dropped))
			return;
		bigtime_t limit = fDrag.dropPending ? kStatusTimeout : kDropTimeout;
		if (MonotonicNow() - fDrag.droppedAt < limit)
			return;
		bool accepted = fDrag.dropped && fDrag.accepted;
		if (fDrag.dropPending)
			SendDragMessage(fDrag.target, fAtoms.xdndLeave, 0, 0, 0, 0);
		ended = FinishDrag(accepted);
	}
	Deliver(ended);
}

// The source window goes away (or out of sight, which ends the pointer
// grab): its drag cannot end by a release any more.
bool X11Backend::AbandonDragOf(WindowId id, Event* ended)
{
	if (!fDrag.active || fDrag.request.source != id)
		return false;
	if (fDrag.target != 0 && !fDrag.dropped)
		SendDragMessage(fDrag.target, fAtoms.xdndLeave, 0, 0, 0, 0);
	*ended = FinishDrag(false);
	return true;
}

// An override-redirect window with the drag image, its hot spot under the
// pointer. It has an empty input shape, so looking for the window under the
// pointer sees through it.
void X11Backend::ShowDragImage(IntPoint where)
{
	const DragRequest& request = fDrag.request;
	int32 width = request.imageWidth;
	int32 height = request.imageHeight;
	if (!fHasShape || width <= 0 || height <= 0 || width > kMaxDragImageSide ||
	    height > kMaxDragImageSide || request.image.size() != size_t(width) * height)
		return;
	// With alpha the image needs a 32-bit visual; a compositor then shows
	// what lies below through it.
	bool alpha = request.imageHasAlpha && fAlphaVisual != 0;
	fDrag.imageDepth = alpha ? 32 : fDepth;
	fDrag.imageWindow = xcb_generate_id(fConnection);
	uint32 values[] = {0, 1, XCB_EVENT_MASK_EXPOSURE, alpha ? fAlphaColormap : fColormap};
	xcb_create_window(fConnection, fDrag.imageDepth, fDrag.imageWindow, fScreen->root,
	                  where.x - request.hotSpot.x, where.y - request.hotSpot.y, width, height, 0,
	                  XCB_WINDOW_CLASS_INPUT_OUTPUT, alpha ? fAlphaVisual : fVisual,
	                  XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK |
	                          XCB_CW_COLORMAP,
	                  values);
	xcb_shape_rectangles(fConnection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
	                     XCB_CLIP_ORDERING_UNSORTED, fDrag.imageWindow, 0, 0, 0, nullptr);
	fDrag.imageGc = xcb_generate_id(fConnection);
	xcb_create_gc(fConnection, fDrag.imageGc, fDrag.imageWindow, 0, nullptr);
	xcb_map_window(fConnection, fDrag.imageWindow);
	xcb_flush(fConnection);
}

void X11Backend::DrawDragImage()
{
	const DragRequest& request = fDrag.request;
	if (fDrag.imageWindow == 0)
		return;
	std::vector<uint32> pixels = request.image;
	for (uint32& pixel : pixels) {
		if (fDrag.imageDepth != 32) {
			pixel &= 0x00ffffff;
			continue;
		}
		// Compositors expect premultiplied alpha.
		uint32 alpha = request.imageHasAlpha ? pixel >> 24 : 255;
		uint32 blue = (pixel & 0xff) * alpha / 255;
		uint32 green = ((pixel >> 8) & 0xff) * alpha / 255;
		uint32 red = ((pixel >> 16) & 0xff) * alpha / 255;
		pixel = (alpha << 24) | (red << 16) | (green << 8) | blue;
	}
	PutRows(fDrag.imageWindow, fDrag.imageGc, reinterpret_cast<const uint8*>(pixels.data()),
	        request.imageWidth * 4,
	        IntRect::FromSize(0, 0, request.imageWidth, request.imageHeight), 0, 0,
	        fDrag.imageDepth);
	xcb_flush(fConnection);
}

Event X11Backend::FinishDrag(bool accepted)
{
	if (fDrag.imageWindow != 0) {
		xcb_free_gc(fConnection, fDrag.imageGc);
		xcb_destroy_window(fConnection, fDrag.imageWindow);
	}
	Event event;
	event.type = EventType::kDragEnded;
	event.window = fDrag.request.source;
	event.when = MonotonicNow();
	event.dropAccepted = accepted;
	xcb_ungrab_pointer(fConnection, XCB_CURRENT_TIME);
	xcb_set_selection_owner(fConnection, XCB_NONE, fAtoms.xdndSelection, XCB_CURRENT_TIME);
	xcb_flush(fConnection);
	fDrag = OutgoingDrag();
	return event;
}

// XdndStatus and XdndFinished from the target; false for other messages.
bool X11Backend::HandleDragMessage(const xcb_client_message_event_t* event)
{
	if (event->format != 32 ||
	    (event->type != fAtoms.xdndStatus && event->type != fAtoms.xdndFinished))
		return false;
	Event ended;
	bool end = false;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fDrag.active || event->data.data32[0] != fDrag.target)
			return true;
		if (event->type == fAtoms.xdndFinished) {
			if (!fDrag.dropped)
				return true;
			bool accepted = fDrag.version < 5 || (event->data.data32[1] & 1) != 0;
			ended = FinishDrag(accepted);
			end = true;
		} else {
			fDrag.accepted = (event->data.data32[1] & 1) != 0;
			fDrag.waitingForStatus = false;
			if (fDrag.dropPending && fDrag.accepted) {
				SendDragMessage(fDrag.target, fAtoms.xdndDrop, 0, fDrag.dropTime, 0, 0);
				fDrag.dropPending = false;
				fDrag.dropped = true;
				fDrag.droppedAt = MonotonicNow();
			} else if (fDrag.dropPending) {
				SendDragMessage(fDrag.target, fAtoms.xdndLeave, 0, 0, 0, 0);
				ended = FinishDrag(false);
				end = true;
			} else if (fDrag.positionPending) {
				SendPosition(fDrag.pendingWhere, fLastTime);
			}
		}
	}
	if (end)
		Deliver(ended);
	return true;
}

// XDS: the target has written a file URI into our XdndDirectSave0
// property; write the file there. The answer: "S" done, "E" failed.
std::string X11Backend::WriteDroppedFile()
{
	auto reply = xcb_get_property_reply(fConnection,
	                                    xcb_get_property(fConnection, 0, fUtilityWindow,
	                                                     fAtoms.xdndDirectSave,
	                                                     XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
	                                    nullptr);
	std::string uri;
	if (reply != nullptr) {
		uri.assign(static_cast<const char*>(xcb_get_property_value(reply)),
		           xcb_get_property_value_length(reply));
	}
	free(reply);
	std::string directory;
	std::string name;
	if (!SplitFileUri(uri, &directory, &name))
		return "E";
	std::function<status_t(const std::string&, const std::string&)> writeFile;
	{
		std::lock_guard<std::mutex> locker(fLock);
		writeFile = fDrag.request.writeFile;
	}
	if (!writeFile)
		return "E";
	return writeFile(directory, name) == B_OK ? "S" : "E";
}

bool X11Backend::AnswerDragRequest(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
{
	std::vector<xcb_atom_t> types;
	ClipboardProducer producer;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fDrag.active)
			return false;
		types = fDrag.types;
		producer = fDrag.request.producer;
	}
	if (target == fAtoms.targets) {
		types.push_back(fAtoms.targets);
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM,
		                    32, types.size(), types.data());
		return true;
	}
	if (target == fAtoms.xdndDirectSave) {
		std::string answer = WriteDroppedFile();
		xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, requestor, property,
		                    XCB_ATOM_STRING, 8, answer.size(), answer.data());
		return true;
	}
	if (std::find(types.begin(), types.end(), target) == types.end() || !producer)
		return false;
	std::vector<uint8> data;
	if (producer(AtomName(target), &data) != B_OK)
		return false;
	WriteReply(requestor, property, target, std::move(data));
	return true;
}

} // namespace Display
