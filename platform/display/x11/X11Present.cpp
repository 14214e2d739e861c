// The X11 backend's framebuffers and presenting: pixels in a shared memory
// segment put with MIT-SHM, or sent in chunks when the server is remote.
#include "X11Backend.h"

#include "X11Window.h"

#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "Prefault.h"

namespace Display {

namespace {

// Whether rects, within bounds, cover all of it: only rects that do not
// overlap (a region's) can be told by their areas.
bool Covers(const IntRect* rects, int32 count, const IntRect& bounds)
{
	constexpr int32 kMostRects = 64;
	if (bounds.IsEmpty() || count > kMostRects)
		return false;
	int64 area = 0;
	for (int32 i = 0; i < count; i++) {
		IntRect rect = rects[i].Intersect(bounds);
		if (rect.IsEmpty())
			continue;
		for (int32 j = 0; j < i; j++) {
			if (!rects[j].Intersect(rect).IsEmpty())
				return false;
		}
		area += int64(rect.PixelWidth()) * rect.PixelHeight();
	}
	return area == int64(bounds.PixelWidth()) * bounds.PixelHeight();
}

// A new memfd of `bytes`, zeroed and mapped; nullptr when that fails.
uint8* MapFile(size_t bytes, int* fd)
{
	*fd = memfd_create("vistel-framebuffer", MFD_CLOEXEC);
	if (*fd < 0)
		return nullptr;
	void* address = ftruncate(*fd, off_t(bytes)) == 0
	                        ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, *fd, 0)
	                        : MAP_FAILED;
	if (address == MAP_FAILED) {
		close(*fd);
		return nullptr;
	}
	return static_cast<uint8*>(address);
}

} // namespace

// A memfd the server maps itself (MIT-SHM 1.2): its first reads of a new
// framebuffer then map many pages a fault, where a System V segment faults
// every page in the server, which cost a whole-window present a third more.
uint8* X11Backend::ShareFile(size_t bytes, xcb_shm_seg_t* segment)
{
	int fd;
	uint8* address = MapFile(bytes, &fd);
	if (address == nullptr)
		return nullptr;
	*segment = xcb_generate_id(fConnection);
	// xcb sends the descriptor and closes it.
	if (!Attached(xcb_shm_attach_fd_checked(fConnection, *segment, fd, 1), address, bytes)) {
		munmap(address, bytes);
		fShmFiles = false;
		return nullptr;
	}
	return address;
}

uint8* X11Backend::ShareSegment(size_t bytes, xcb_shm_seg_t* segment)
{
	int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
	if (shmId < 0)
		return nullptr;
	void* address = shmat(shmId, nullptr, 0);
	uint8* pixels = nullptr;
	if (address != reinterpret_cast<void*>(-1)) {
		*segment = xcb_generate_id(fConnection);
		if (Attached(xcb_shm_attach_checked(fConnection, *segment, shmId, 1), address, bytes)) {
			pixels = static_cast<uint8*>(address);
		} else {
			// A server on another machine cannot see our memory: stop trying.
			shmdt(address);
			fHasShm = false;
		}
	}
	shmctl(shmId, IPC_RMID, nullptr); // freed once both sides detach
	return pixels;
}

// The server answers an attach after everything queued before it, which at a
// window's first map includes the window manager's work on it: the pages the
// first draw would fault come in meanwhile.
bool X11Backend::Attached(xcb_void_cookie_t attach, void* pixels, size_t bytes)
{
	xcb_flush(fConnection);
	Kernel::FaultIn(pixels, bytes);
	xcb_generic_error_t* error = xcb_request_check(fConnection, attach);
	bool attached = error == nullptr;
	free(error);
	return attached;
}

status_t X11Backend::AllocatePixels(X11Window& window, int32 width, int32 height)
{
	size_t bytes = size_t(width) * height * 4;
	size_t mapped = bytes;
	uint8* pixels = nullptr;
	xcb_shm_seg_t segment = 0;
	bool file = fHasShm && fShmFiles;
	if (file && !TakeSpare(bytes, &pixels, &segment, &mapped))
		pixels = ShareFile(bytes, &segment);
	if (pixels == nullptr && fHasShm) {
		file = false;
		pixels = ShareSegment(bytes, &segment);
	}
	// All start zeroed: the kernel clears new pages as they come in, which
	// spares a pass over a screen-sized buffer.
	if (pixels == nullptr) {
		segment = 0;
		pixels = static_cast<uint8*>(calloc(bytes, 1));
		if (pixels == nullptr)
			return B_NO_MEMORY;
		Kernel::FaultIn(pixels, bytes);
	}
	if (window.pixels != nullptr) {
		int32 copyBytes = min_c(window.width, width) * 4;
		for (int32 y = 0; y < min_c(window.height, height); y++) {
			memcpy(pixels + size_t(y) * width * 4, window.pixels + size_t(y) * window.bytesPerRow,
			       copyBytes);
		}
		FreePixels(window);
	}
	window.pixels = pixels;
	window.pixelBytes = mapped;
	window.width = width;
	window.height = height;
	window.bytesPerRow = width * 4;
	window.shmSegment = segment;
	window.shmFile = file && segment != 0;
	return B_OK;
}

// For the program's first window, when it maps smaller than the screen: a
// window manager that maximises it then finds the pixels faulted in.
void X11Backend::PrepareSpare(const X11Window& window)
{
	if (fSpareMade || !fHasShm || !fShmFiles || (window.flags & kPopup) != 0)
		return;
	fSpareMade = true;
	size_t bytes = size_t(fScreenFrame.PixelWidth()) * fScreenFrame.PixelHeight() * 4;
	// One near the screen's size has little room to grow into.
	if (window.pixelBytes >= bytes / 10 * 9)
		return;
	int fd;
	uint8* address = MapFile(bytes, &fd);
	if (address == nullptr)
		return;
	fSpare.owner = window.id;
	fSpare.pixels = address;
	fSpare.bytes = bytes;
	fSpare.segment = xcb_generate_id(fConnection);
	// Answered, or refused, long before the spare is taken.
	fSpare.attach = xcb_shm_attach_fd_checked(fConnection, fSpare.segment, fd, 1);
	fSpare.faulting = std::thread([address, bytes] { Kernel::FaultIn(address, bytes); });
}

// The spare, for a framebuffer of more than half its size: the window manager
// enlarged the window it was made for, or another window is that large.
bool X11Backend::TakeSpare(size_t bytes, uint8** pixels, xcb_shm_seg_t* segment, size_t* mapped)
{
	if (fSpare.pixels == nullptr || bytes > fSpare.bytes || bytes <= fSpare.bytes / 2)
		return false;
	if (!SettleSpare()) {
		ReleaseSpare(false);
		return false;
	}
	*pixels = fSpare.pixels;
	*segment = fSpare.segment;
	*mapped = fSpare.bytes;
	fSpare = X11SpareFramebuffer();
	return true;
}

void X11Backend::DropSpare()
{
	if (fSpare.pixels != nullptr)
		ReleaseSpare(SettleSpare());
}

// Waits for the faulting to end; true when the server attached the spare.
bool X11Backend::SettleSpare()
{
	fSpare.faulting.join();
	xcb_generic_error_t* error = xcb_request_check(fConnection, fSpare.attach);
	free(error);
	return error == nullptr;
}

void X11Backend::ReleaseSpare(bool attached)
{
	if (attached)
		xcb_shm_detach(fConnection, fSpare.segment);
	munmap(fSpare.pixels, fSpare.bytes);
	fSpare = X11SpareFramebuffer();
}

void X11Backend::FreePixels(X11Window& window)
{
	if (window.pixels == nullptr)
		return;
	if (window.shmSegment != 0) {
		xcb_shm_detach(fConnection, window.shmSegment);
		if (window.shmFile)
			munmap(window.pixels, window.pixelBytes);
		else
			shmdt(window.pixels);
	} else {
		free(window.pixels);
	}
	window.pixels = nullptr;
	window.shmSegment = 0;
	window.shmFile = false;
}

status_t X11Backend::GetFramebuffer(WindowId id, int32 width, int32 height, Framebuffer* buffer)
{
	if (buffer == nullptr || !AcceptableSize(width, height))
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> locker(fLock);
	X11Window* window = Find(id);
	if (window == nullptr)
		return B_BAD_VALUE;
	if (window->width != width || window->height != height) {
		status_t status = AllocatePixels(*window, width, height);
		if (status != B_OK)
			return status;
	}
	buffer->bits = window->pixels;
	buffer->width = window->width;
	buffer->height = window->height;
	buffer->bytesPerRow = window->bytesPerRow;
	return B_OK;
}

// Sends source (framebuffer coordinates) to (x, y) of the X window.
void X11Backend::PutImage(X11Window& window, const IntRect& source, int32 x, int32 y)
{
	int32 width = source.PixelWidth();
	if (window.shmSegment != 0) {
		xcb_shm_put_image(fConnection, window.xid, window.gc, window.bytesPerRow / 4, window.height,
		                  source.left, source.top, width, source.PixelHeight(), x, y, fDepth,
		                  XCB_IMAGE_FORMAT_Z_PIXMAP, 0, window.shmSegment, 0);
		return;
	}
	PutRows(window.xid, window.gc, window.pixels, window.bytesPerRow, source, x, y, fDepth);
}

// Sends source (of pixels with bytesPerRow) to (x, y) of drawable in the
// requests themselves, as many rows a request as fit.
void X11Backend::PutRows(xcb_drawable_t drawable, xcb_gcontext_t gc, const uint8* pixels,
                         int32 bytesPerRow, const IntRect& source, int32 x, int32 y, uint8 depth)
{
	int32 width = source.PixelWidth();
	uint32 rowBytes = uint32(width) * 4;
	uint32 budget = min_c(fMaxRequestBytes > 64 ? fMaxRequestBytes - 64 : 0u, 4u << 20);
	int32 rowsPerRequest = max_c(int32(budget / rowBytes), 1);
	std::vector<uint8> chunk;
	for (int32 top = source.top; top <= source.bottom; top += rowsPerRequest) {
		int32 rows = min_c(rowsPerRequest, source.bottom - top + 1);
		chunk.resize(size_t(rows) * rowBytes);
		for (int32 row = 0; row < rows; row++) {
			memcpy(&chunk[size_t(row) * rowBytes],
			       pixels + size_t(top + row) * bytesPerRow + source.left * 4, rowBytes);
		}
		xcb_put_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, width, rows, x,
		              y + (top - source.top), 0, depth, chunk.size(), chunk.data());
	}
}

status_t X11Backend::Present(WindowId id, const IntRect* rects, int32 count)
{
	if (count < 0 || (count > 0 && rects == nullptr))
		return B_BAD_VALUE;
	xcb_get_input_focus_cookie_t sync;
	{
		std::lock_guard<std::mutex> locker(fLock);
		X11Window* window = Find(id);
		if (window == nullptr)
			return B_BAD_VALUE;
		IntRect geometry = NativeGeometry(*window);
		// Content coordinate c lies at c - offset in the X window.
		int32 offsetX = geometry.left - window->frame.left;
		int32 offsetY = geometry.top - window->frame.top;
		IntRect bounds =
		        IntRect::FromSize(0, 0, window->width, window->height)
		                .Intersect(IntRect::FromSize(offsetX, offsetY, geometry.PixelWidth(),
		                                             geometry.PixelHeight()));
		if (Covers(rects, count, bounds)) {
			window->wholePutArea = bounds.Offset(-offsetX, -offsetY);
			window->wholePutAfter = xcb_no_operation(fConnection).sequence;
		}
		for (int32 i = 0; i < count; i++) {
			IntRect rect = rects[i].Intersect(bounds);
			if (!rect.IsEmpty())
				PutImage(*window, rect, rect.left - offsetX, rect.top - offsetY);
		}
		// The window shows at the size the window manager gave it: what is
		// left of the spare goes.
		if (fSpare.owner == id && window->mapNotified && window->width == geometry.PixelWidth() &&
		    window->height == geometry.PixelHeight())
			DropSpare();
		sync = xcb_get_input_focus(fConnection);
		xcb_flush(fConnection);
	}
	// Once the server answers it has read the shared pixels, so the caller
	// may draw again; the lock is not held for the round trip.
	xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(fConnection, sync, nullptr);
	if (reply == nullptr)
		return B_IO_ERROR; // the connection is gone
	free(reply);
	return B_OK;
}

status_t X11Backend::ReadPixels(WindowId id, const IntRect& rect, std::vector<uint32>* pixels)
{
	if (pixels == nullptr || !AcceptableSize(rect.PixelWidth(), rect.PixelHeight()))
		return B_BAD_VALUE;
	xcb_drawable_t drawable = fScreen->root;
	IntRect source = rect;
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (id != kNoWindow) {
			X11Window* window = Find(id);
			if (window == nullptr)
				return B_BAD_VALUE;
			IntRect geometry = NativeGeometry(*window);
			source = rect.Offset(window->frame.left - geometry.left,
			                     window->frame.top - geometry.top);
			drawable = window->xid;
		}
	}
	// The server may refuse one huge reply; read in bands of rows.
	int32 width = rect.PixelWidth();
	pixels->assign(size_t(width) * rect.PixelHeight(), 0);
	int32 rowsPerBand = max_c(int32((4u << 20) / (uint32(width) * 4)), 1);
	for (int32 top = source.top; top <= source.bottom; top += rowsPerBand) {
		int32 rows = min_c(rowsPerBand, source.bottom - top + 1);
		xcb_generic_error_t* error = nullptr;
		auto reply =
		        xcb_get_image_reply(fConnection,
		                            xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
		                                          source.left, top, width, rows, ~0u),
		                            &error);
		if (reply == nullptr) {
			free(error);
			return B_ERROR;
		}
		size_t expected = size_t(width) * rows * 4;
		if (size_t(xcb_get_image_data_length(reply)) < expected) {
			free(reply);
			return B_ERROR;
		}
		const uint32* data = reinterpret_cast<const uint32*>(xcb_get_image_data(reply));
		uint32* target = pixels->data() + size_t(top - source.top) * width;
		for (size_t i = 0; i < size_t(width) * rows; i++)
			target[i] = data[i] & 0x00ffffff;
		free(reply);
	}
	return B_OK;
}

} // namespace Display
