// BMenu: laying out items as a column or a row, sizing the view to fit, and
// drawing.
#include "Menu.h"

#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Window.h"
#include "private/ControlLook.h"
#include "private/MenuPrivate.h"

#include <cmath>

using namespace Controls;

namespace {

// Room right of a column item's label for its shortcut or submenu arrow.
float TrailingWidth(BMenu* menu, BMenuItem* item)
{
	// The submenu test comes first, so an item that also has a shortcut gets room for its arrow
	// alone.
	if (item->Submenu() != nullptr)
		return Look::kSubmenuArrowWidth + 8;
	if (item->Shortcut() != 0)
		return menu->StringWidth(item->ShortcutLabel().c_str()) + 24;
	return 0;
}

} // namespace

// Computes the item frames and returns the bounds they need.
BRect BMenu::ComputeFrames(std::vector<BRect>* frames) const
{
	BMenu* self = const_cast<BMenu*>(this);
	frames->clear();
	if (fLayout == B_ITEMS_IN_ROW) {
		float x = 2;
		float height = 0;
		for (BMenuItem* item : fItems) {
			float width = 0, itemHeight = 0;
			item->GetContentSize(&width, &itemHeight);
			width = ceilf(width) + 2 * Look::kMenuItemHPadding;
			frames->push_back(BRect(x, 1, x + width - 1, 0));
			height = std::max(height, ceilf(itemHeight) + 2 * Look::kMenuItemVPadding);
			x += width;
		}
		// The row's height is known only once the tallest item has been measured, so the bottoms
		// are filled in by a second pass.
		for (BRect& frame : *frames)
			frame.bottom = frame.top + height - 1;
		// A BRect includes its right and bottom edges. Frames run from y 1 to y height and the
		// bottom lands on height + 1, which leaves one free line above and one below the items. An
		// empty row still gets a right edge of 10 and a bottom of 9.
		return BRect(0, 0, std::max(x + 1, 10.0f), std::max(height + 2, 10.0f) - 1);
	}
	float labelWidth = 0, trailingWidth = 0, y = 2;
	for (BMenuItem* item : fItems) {
		float width = 0, height = 0;
		item->GetContentSize(&width, &height);
		labelWidth = std::max(labelWidth, ceilf(width));
		// The widest label and the widest trailing part are tracked apart, since they may belong
		// to different items and still must not overlap in one column.
		trailingWidth = std::max(trailingWidth, TrailingWidth(self, item));
		float itemHeight = ceilf(height) + 2 * Look::kMenuItemVPadding;
		frames->push_back(BRect(2, y, 0, y + itemHeight - 1));
		y += itemHeight;
	}
	float width = std::max(
	        2 * Look::kMenuItemHPadding + Look::kMarkWidth + labelWidth + trailingWidth, 60.0f);
	// With the minimum width of 60 the frames span x 2 to 61 and the bounds end at 63, so two
	// columns stay free on either side for the border.
	for (BRect& frame : *frames)
		frame.right = 2 + width - 1;
	return BRect(0, 0, width + 3, std::max(y + 1, 10.0f));
}

void BMenu::LayoutItems()
{
	std::vector<BRect> frames;
	BRect bounds = ComputeFrames(&frames);
	for (size_t i = 0; i < fItems.size(); i++)
		fItems[i]->SetFrame(frames[i]);
	// A row takes over only the computed height and keeps the width it was given. A matrix is not
	// resized here.
	if (fResizeToFit && fLayout != B_ITEMS_IN_MATRIX) {
		if (fLayout == B_ITEMS_IN_ROW)
			ResizeTo(Bounds().Width(), bounds.Height());
		else
			ResizeTo(bounds.Width(), bounds.Height());
	}
}

void BMenu::InvalidateLayout()
{
	LayoutItems();
	// The frames are up to date by now in either case; only the redraw depends on a window that
	// reports itself locked.
	if (Window() != nullptr && Window()->IsLocked())
		Invalidate();
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	std::vector<BRect> frames;
	BRect bounds = ComputeFrames(&frames);
	// The computed column bounds do not apply to a matrix, whose size is the fixed one.
	if (fLayout == B_ITEMS_IN_MATRIX)
		bounds = BRect(0, 0, fFixedWidth, fFixedHeight);
	if (width != nullptr)
		*width = bounds.Width();
	if (height != nullptr)
		*height = bounds.Height();
}

void BMenu::ResizeToPreferred()
{
	float width = 0, height = 0;
	GetPreferredSize(&width, &height);
	// Resizing comes before the layout because LayoutItems() leaves a row's width as it finds it.
	ResizeTo(width, height);
	LayoutItems();
}

void BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
	LayoutItems();
}

void BMenu::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	for (BMenuItem* item : fItems) {
		if (item->Frame().Intersects(updateRect))
			item->Draw();
	}
	// The border is stroked after the items, so an item cannot paint over it.
	SetHighColor(Look::Frame());
	if (fLayout == B_ITEMS_IN_ROW) {
		// A bar: one line under it separates it from the window's content.
		StrokeLine(bounds.LeftBottom(), bounds.RightBottom());
	} else {
		StrokeRect(bounds);
	}
}

void BMenu::MessageReceived(BMessage* message)
{
	// The tracker's selection message is consumed here; whatever else arrives goes on to BView.
	if (Private::HandleTrackerMessage(this, message))
		return;
	BView::MessageReceived(message);
}
