// BView::DragMessage: a drag handed to the display, whose data and file
// requests from other programs become B_COPY_TARGET messages to the view.
#include "View.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "Bitmap.h"
#include "Delivery.h"
#include "DragFile.h"
#include "Entry.h"
#include "Message.h"
#include "Messenger.h"
#include "Mime.h"
#include "TypeConstants.h"
#include "ViewPrivate.h"
#include "Window.h"
#include "WindowCore.h"

namespace {

constexpr int32 kMaxDragImageSide = 1024;
// How long a drop waits for another of the program's windows to be free to
// say where it is, and for room in its queue.
constexpr bigtime_t kDropTimeout = 100000;
// How long another program's request waits for the view's answer.
constexpr bigtime_t kAnswerTimeout = 5000000;

std::vector<std::string> Strings(const BMessage& message, const char* name)
{
	std::vector<std::string> strings;
	const char* value = nullptr;
	for (int32 i = 0; message.FindString(name, i, &value) == B_OK; i++)
		strings.push_back(value);
	return strings;
}

// The image as the display wants it: rows of B, G, R, A, cut to the limit.
void ConvertImage(const BBitmap* image, Display::DragRequest* request)
{
	if (image == nullptr || !image->IsValid())
		return;
	color_space space = image->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return;
	int32 width = std::min(image->Bounds().IntegerWidth() + 1, kMaxDragImageSide);
	int32 height = std::min(image->Bounds().IntegerHeight() + 1, kMaxDragImageSide);
	request->image.resize(size_t(width) * height);
	const uint8* bits = static_cast<const uint8*>(image->Bits());
	for (int32 y = 0; y < height; y++) {
		std::memcpy(&request->image[size_t(y) * width], bits + int64(y) * image->BytesPerRow(),
		            size_t(width) * 4);
		if (space == B_RGB32) {
			for (int32 x = 0; x < width; x++)
				request->image[size_t(y) * width + x] |= 0xff000000u;
		}
	}
	request->imageWidth = width;
	request->imageHeight = height;
	request->imageHasAlpha = space == B_RGBA32;
}

// Asks the view for the dragged data in one type: B_COPY_TARGET with that
// type as "be:types", answered with B_MIME_DATA holding it.
status_t AskForData(const BMessenger& target, const BMessage& dragged, const std::string& type,
                    std::vector<uint8>* data)
{
	BMessage ask(dragged);
	ask.what = B_COPY_TARGET;
	ask.RemoveName("be:types");
	ask.AddString("be:types", type.c_str());
	BMessage reply;
	status_t status = target.SendMessage(&ask, &reply, kAnswerTimeout, kAnswerTimeout);
	if (status != B_OK)
		return status;
	const void* bytes = nullptr;
	ssize_t size = 0;
	if (reply.FindData(type.c_str(), B_MIME_TYPE, &bytes, &size) != B_OK)
		return B_ERROR;
	const uint8* start = static_cast<const uint8*>(bytes);
	data->assign(start, start + size);
	return B_OK;
}

// Asks the view to write the dragged data as a file of the given type into
// directory under fileName. The name is checked before the view sees it; the
// view writes a fresh temporary file there, which takes the name only when
// something was written, so a failure leaves the folder as it was.
status_t AskForFile(const BMessenger& target, const BMessage& dragged, const std::string& fileType,
                    const std::string& directory, const std::string& fileName)
{
	if (!Interface::IsPlainFileName(fileName))
		return B_BAD_VALUE;
	Interface::PendingFile file;
	status_t status = file.Create(directory, fileName);
	entry_ref folder;
	if (status == B_OK)
		status = get_ref_for_path(directory.c_str(), &folder);
	if (status != B_OK)
		return status;
	BMessage ask(dragged);
	ask.what = B_COPY_TARGET;
	ask.RemoveName("be:filetypes");
	ask.AddString("be:filetypes", fileType.c_str());
	ask.AddRef("directory", &folder);
	ask.AddString("name", file.TemporaryName().c_str());
	BMessage reply;
	// Handled (replied to or not) once the answer comes back.
	status = target.SendMessage(&ask, &reply, kAnswerTimeout, kAnswerTimeout);
	if (status != B_OK)
		return status;
	return file.Keep();
}

} // namespace

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	// An outline only: the drag shows no image.
	(void)dragRect;
	DragMessage(message, nullptr, B_OP_COPY, BPoint(0, 0), replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo)
{
	DragMessage(message, image, B_OP_COPY, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset,
                        BHandler* replyTo)
{
	std::unique_ptr<BBitmap> ownedImage(image);
	if (message == nullptr || fWindow == nullptr)
		return;
	Interface::WindowCore* core = fWindow->fCore.get();
	Display::Backend* backend = core->fBackend;
	if (backend == nullptr || core->fId == Display::kNoWindow ||
	    (backend->Capabilities() & Display::kCanDrag) == 0)
		return;

	Display::DragRequest request;
	request.source = core->fId;
	ConvertImage(ownedImage.get(), &request);
	if (dragMode != B_OP_ALPHA)
		request.imageHasAlpha = false;
	request.hotSpot = {static_cast<int32>(offset.x), static_cast<int32>(offset.y)};
	std::vector<std::string> types = Strings(*message, "be:types");
	std::vector<std::string> fileTypes = Strings(*message, "be:filetypes");
	// The generic type says "a file" rather than naming a format: it is
	// offered as a file written by direct save, and as the raw bytes of the
	// file's format to file managers that take data.
	bool offersFile = std::find(types.begin(), types.end(), B_FILE_MIME_TYPE) != types.end() &&
	                  !fileTypes.empty();
	std::string fileType = Interface::ChosenFileType(fileTypes);
	for (const std::string& type : types) {
		if (type != B_FILE_MIME_TYPE &&
		    std::find(request.mimeTypes.begin(), request.mimeTypes.end(), type) ==
		            request.mimeTypes.end())
			request.mimeTypes.push_back(type);
	}
	if (offersFile)
		request.mimeTypes.push_back(B_FILE_MIME_TYPE);

	// The answers come from the window's thread; the display asks on its own.
	BMessenger target(replyTo != nullptr ? replyTo : this);
	auto dragged = std::make_shared<BMessage>(*message);
	request.producer = [target, dragged, fileType](const std::string& mimeType,
	                                               std::vector<uint8>* data) -> status_t {
		std::string wanted = mimeType == B_FILE_MIME_TYPE ? fileType : mimeType;
		return AskForData(target, *dragged, wanted, data);
	};
	if (offersFile) {
		const char* clipName = nullptr;
		request.fileName = Interface::ProposedFileName(
		        message->FindString("be:clip_name", &clipName) == B_OK ? clipName : "", fileType);
		request.writeFile = [target, dragged, fileType](const std::string& directory,
		                                                const std::string& fileName) -> status_t {
			return AskForFile(target, *dragged, fileType, directory, fileName);
		};
	}
	if (backend->StartDrag(request) == B_OK) {
		core->fDrag = std::make_unique<Interface::WindowCore::PendingDrag>();
		core->fDrag->message = *message;
		core->fDrag->replyTo = target;
		core->fDrag->offset = offset;
	}
}

namespace Interface {

void WindowCore::HandleDragEnded(BMessage* message)
{
	std::unique_ptr<PendingDrag> drag = std::move(fDrag);
	bool accepted = false;
	message->FindBool("accepted", &accepted);
	if (drag == nullptr || accepted || fBackend == nullptr || be_app == nullptr)
		return;
	Display::PointerState pointer = fBackend->Pointer();
	BPoint where(pointer.where.x, pointer.where.y);
	// The source window first: it is where most drops end.
	BWindow* target = fFrame.Contains(where) && fShowLevel <= 0 ? fWindow : nullptr;
	for (int32 i = 0; target == nullptr && i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		if (window == nullptr || window == fWindow || window->LockWithTimeout(kDropTimeout) != B_OK)
			continue;
		const WindowCore& core = *window->fCore;
		if (!core.fPopup && core.fShowLevel <= 0 && core.fFrame.Contains(where))
			target = window;
		window->Unlock();
	}
	if (target == nullptr)
		return;
	auto dropped = std::make_unique<BMessage>(drag->message);
	Messaging::Delivery::SetDropped(*dropped, where, drag->offset);
	Messaging::Delivery::State(*dropped).replyTo = Messaging::Delivery::AddressOf(drag->replyTo);
	Messaging::Delivery::Send(Messaging::Delivery::AddressOf(BMessenger(target)),
	                          std::move(dropped), kDropTimeout);
}

bool WindowCore::DeliverDrop(BMessage* message)
{
	BView* view = ViewAt(fWindow->ConvertFromScreen(message->DropPoint()));
	if (view == nullptr || view == fTopView)
		return false;
	view->MessageReceived(message);
	return true;
}

} // namespace Interface

void BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fFrame.Width();
	if (height != nullptr)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
