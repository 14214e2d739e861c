// The view-accepting half of BBitmap: an off-screen window, made on first
// use, whose views draw into the bitmap's pixels.
#include "Bitmap.h"

#include <mutex>

#include "View.h"
#include "Window.h"

namespace Interface {

// Owns the off-screen window (quit, and so deleted, with the bitmap).
class BitmapViews
{
public:
	BWindow* window = nullptr;
};

void BitmapViewsDeleter::operator()(BitmapViews* views) const
{
	if (views->window != nullptr) {
		views->window->Lock();
		views->window->Quit();
	}
	delete views;
}

} // namespace Interface

namespace {
// Guards the first-use creation of a bitmap's window.
std::mutex sCreationLock;
} // namespace

BWindow* BBitmap::ViewWindow() const
{
	if ((fFlags & B_BITMAP_ACCEPTS_VIEWS) == 0 || !IsValid())
		return nullptr;
	std::lock_guard<std::mutex> lock(sCreationLock);
	if (fViews == nullptr) {
		auto views = std::unique_ptr<Interface::BitmapViews, Interface::BitmapViewsDeleter>(
		        new Interface::BitmapViews);
		views->window = new BWindow(const_cast<BBitmap*>(this));
		// The window is never run; the constructor's lock is given up so
		// that any thread can lock it through the bitmap.
		views->window->Unlock();
		fViews = std::move(views);
	}
	return fViews->window;
}

void BBitmap::AddChild(BView* view)
{
	if (BWindow* window = ViewWindow()) {
		window->Lock();
		window->AddChild(view);
		window->Unlock();
	}
}

bool BBitmap::RemoveChild(BView* view)
{
	BWindow* window = ViewWindow();
	if (window == nullptr)
		return false;
	window->Lock();
	bool removed = window->RemoveChild(view);
	window->Unlock();
	return removed;
}

int32 BBitmap::CountChildren() const
{
	BWindow* window = ViewWindow();
	return window != nullptr ? window->CountChildren() : 0;
}

BView* BBitmap::ChildAt(int32 index) const
{
	BWindow* window = ViewWindow();
	return window != nullptr ? window->ChildAt(index) : nullptr;
}

BView* BBitmap::FindView(const char* viewName) const
{
	BWindow* window = ViewWindow();
	return window != nullptr ? window->FindView(viewName) : nullptr;
}

BView* BBitmap::FindView(BPoint point) const
{
	BWindow* window = ViewWindow();
	return window != nullptr ? window->FindView(point) : nullptr;
}

bool BBitmap::Lock()
{
	BWindow* window = ViewWindow();
	return window != nullptr && window->Lock();
}

void BBitmap::Unlock()
{
	if (BWindow* window = ViewWindow())
		window->Unlock();
}

bool BBitmap::IsLocked() const
{
	BWindow* window = ViewWindow();
	return window != nullptr && window->IsLocked();
}
