// BControl: label, value, enabled state, invocation, and focus navigation
// with Tab and Shift+Tab.
#include "Control.h"

#include "InterfaceDefs.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/ControlNavigation.h"

#include <cmath>
#include <vector>

using namespace Controls;

namespace Controls {

namespace {

// Keeps a control's label, value and enabled state, redrawing after a change only when there is a
// window. Tab gathers the window's focusable views in depth-first order and moves focus to the
// neighbour of the current one, wrapping at the ends. Invocation sends a copy of the message with
// the current value added, to the window unless another target was set before attaching.
void CollectNavigable(BView* view, std::vector<BView*>* views)
{
	for (int32 i = 0; i < view->CountChildren(); i++) {
		BView* child = view->ChildAt(i);
		// Skipping here leaves out the whole subtree, since children of a hidden view cannot be
		// seen either.
		if (child->IsHidden())
			continue;
		BControl* control = dynamic_cast<BControl*>(child);
		// Views that are not controls need only the flag. A disabled control is left out, but its
		// children are still visited below.
		if ((child->Flags() & B_NAVIGABLE) != 0 && (control == nullptr || control->IsEnabled()))
			views->push_back(child);
		CollectNavigable(child, views);
	}
}

} // namespace

bool MoveFocus(BView* from, bool backward)
{
	BWindow* window = from != nullptr ? from->Window() : nullptr;
	if (window == nullptr)
		return false;
	std::vector<BView*> views;
	CollectNavigable(window->ChildrenRoot(), &views);
	if (views.empty())
		return false;
	int32 count = int32(views.size());
	int32 current = -1;
	for (int32 i = 0; i < count; i++) {
		if (views[i] == from)
			current = i;
	}
	// Going back adds count - 1 to avoid a negative remainder: with four views, from index 0, (0 +
	// 3) % 4 is 3. A view that is not in the list starts at the first or last entry.
	int32 next = current < 0 ? (backward ? count - 1 : 0)
	                         : (current + (backward ? count - 1 : 1)) % count;
	if (views[next] == from)
		return false;
	views[next]->MakeFocus(true);
	return true;
}

} // namespace Controls

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
                   uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), BInvoker(message, nullptr),
      fLabel(label != nullptr ? label : "")
{
	SetSource(this);
	SetFont(be_plain_font);
}

BControl::~BControl() = default;

rgb_color BControl::BackgroundColor() const
{
	if (Parent() != nullptr && Parent()->ViewColor() != B_TRANSPARENT_COLOR)
		return Parent()->ViewColor();
	return Look::Panel();
}

uint32 BControl::CurrentModifiers() const
{
	// The message being handled tells which modifiers were down when the key was pressed; the live
	// keyboard state is only the fallback.
	int32 value = 0;
	if (Window() != nullptr && Window()->CurrentMessage() != nullptr &&
	    Window()->CurrentMessage()->FindInt32("modifiers", &value) == B_OK)
		return uint32(value);
	return modifiers();
}

void BControl::AttachedToWindow()
{
	BView::AttachedToWindow();
	SetViewColor(BackgroundColor());
	SetLowColor(ViewColor());
	// A target chosen before attaching is kept.
	if (!HasTarget())
		SetTarget(Window());
}

void BControl::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BView::MakeFocus(focus);
	if (Window() != nullptr)
		Invalidate();
}

void BControl::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus())
		Invalidate();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_TAB) {
		// Tab is used up even when MoveFocus finds no other view.
		MoveFocus(this, (CurrentModifiers() & B_SHIFT_KEY) != 0);
		return;
	}
	BView::KeyDown(bytes, numBytes);
}

void BControl::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	if (Window() != nullptr)
		Invalidate();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	if (Window() != nullptr)
		Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// MoveFocus skips disabled controls, so one that is being disabled gives up focus as well.
	if (!enabled && IsFocus())
		MakeFocus(false);
	if (Window() != nullptr)
		Invalidate();
}

void BControl::GetPreferredSize(float* width, float* height)
{
	font_height metrics;
	GetFontHeight(&metrics);
	if (width != nullptr)
		*width = ceilf(StringWidth(fLabel.c_str())) + 8;
	if (height != nullptr)
		*height = ceilf(metrics.ascent + metrics.descent) + 6;
}

void BControl::ResizeToPreferred()
{
	float width = 0, height = 0;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

status_t BControl::Invoke(BMessage* message)
{
	BMessage* model = message != nullptr ? message : Message();
	if (model == nullptr)
		return B_BAD_VALUE;
	// AddInt32 appends to a field that exists already, so adding to the model itself would pile up
	// values with each invocation.
	BMessage copy(*model);
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}
