// The tracking session's geometry: where a menu window goes on the screen,
// and the scrolling of a menu that does not fit there (arrows, the wheel
// and keyboard selection).
#include "private/MenuTracker.h"

#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "private/DisplayLink.h"
#include "private/MenuScroller.h"
#include "private/MenuWindow.h"

#include <algorithm>
#include <cmath>

namespace Menus {

namespace {

BRect ScreenFrame()
{
	Display::Backend* backend = Interface::DisplayBackend();
	Display::IntRect frame = backend->ScreenFrame();
	return BRect(frame.left, frame.top, frame.right, frame.bottom);
}

// A scroll this close to an end snaps to it, so that the end's padding and
// border show with the first or last item.
constexpr float kSnap = 4;

} // namespace

// frame is the whole menu at the left-top it would like. A menu that runs
// off the right edge flips to flipLeft (the left edge of its parent item,
// when >= 0) or shifts. One that runs off the bottom opens upward from
// upwardBottom (a bar's menu, when >= 0) if there is more room above, or
// else is cut at the screen's bottom; any other shifts up. Whatever is
// still taller than the room it got scrolls.
Tracker::Placement Tracker::Place(BRect frame, float flipLeft, float upwardBottom)
{
	BRect screen = ScreenFrame();
	if (frame.right > screen.right) {
		float width = frame.Width();
		frame.left = flipLeft >= 0 ? flipLeft - width : screen.right - width;
		frame.right = frame.left + width;
	}
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	float height = frame.Height();
	if (frame.bottom > screen.bottom) {
		if (upwardBottom < 0) {
			frame.OffsetBy(0, screen.bottom - frame.bottom);
			frame.top = std::max(frame.top, screen.top);
		} else if (upwardBottom - screen.top > screen.bottom - frame.top) {
			frame.bottom = upwardBottom;
			frame.top = std::max(screen.top, upwardBottom - height);
		} else {
			frame.bottom = screen.bottom;
		}
	}
	Placement placement;
	placement.frame = frame;
	if (frame.Height() < height)
		placement.maxScroll = height - frame.Height() + 2 * MenuScroller::kArrowHeight;
	return placement;
}

Tracker::Level Tracker::MakeLevel(BMenu* menu, const Placement& placement)
{
	Level level;
	level.menu = menu;
	level.screenFrame = placement.frame;
	level.itemArea = placement.frame;
	level.maxScroll = placement.maxScroll;
	if (level.maxScroll > 0)
		level.itemArea.InsetBy(0, MenuScroller::kArrowHeight);
	BPoint origin = level.itemArea.LeftTop();
	for (int32 i = 0; i < menu->CountItems(); i++)
		level.itemFrames.push_back(menu->ItemAt(i)->Frame().OffsetByCopy(origin));
	return level;
}

BRect Tracker::ItemFrame(const Level& level, int32 itemIndex) const
{
	return level.itemFrames[itemIndex].OffsetByCopy(0, -level.scroll);
}

// Scrolls a level's menu (clamped to its ends); the submenus opened from it
// close, since they no longer sit beside their items.
void Tracker::ScrollLevel(int32 levelIndex, float scroll)
{
	Level& level = fLevels[levelIndex];
	scroll = roundf(std::clamp(scroll, 0.0f, level.maxScroll));
	if (level.maxScroll <= 0 || scroll == level.scroll)
		return;
	level.scroll = scroll;
	BMessage message(kMsgScrollMenu);
	message.AddFloat("offset", scroll);
	message.AddFloat("max", level.maxScroll);
	BMessenger(level.window).SendMessage(&message, static_cast<BHandler*>(nullptr), 0);
	CloseLevelsAbove(levelIndex);
}

void Tracker::ScrollIntoView(int32 levelIndex, int32 itemIndex)
{
	Level& level = fLevels[levelIndex];
	if (level.maxScroll <= 0 || itemIndex < 0 || itemIndex >= int32(level.itemFrames.size()))
		return;
	BRect frame = ItemFrame(level, itemIndex);
	float scroll = level.scroll;
	if (frame.top < level.itemArea.top)
		scroll -= level.itemArea.top - frame.top;
	else if (frame.bottom > level.itemArea.bottom)
		scroll += frame.bottom - level.itemArea.bottom;
	if (scroll < kSnap)
		scroll = 0;
	else if (scroll > level.maxScroll - kSnap)
		scroll = level.maxScroll;
	ScrollLevel(levelIndex, scroll);
}

void Tracker::SelectEnd(int32 levelIndex, bool last)
{
	Level& level = fLevels[levelIndex];
	int32 count = level.menu->CountItems();
	for (int32 step = 0; step < count; step++) {
		int32 index = last ? count - 1 - step : step;
		if (dynamic_cast<BSeparatorItem*>(level.menu->ItemAt(index)) == nullptr) {
			CloseLevelsAbove(levelIndex);
			Select(levelIndex, index);
			ScrollIntoView(levelIndex, index);
			return;
		}
	}
}

void Tracker::HandleWheel(BPoint screenWhere, float delta)
{
	std::shared_ptr<Tracker> self = shared_from_this();
	std::lock_guard<std::mutex> locker(fLock);
	if (fFinished)
		return;
	int32 levelIndex = LevelAt(screenWhere);
	if (levelIndex < 0 || fLevels[levelIndex].maxScroll <= 0)
		return;
	ScrollLevel(levelIndex, fLevels[levelIndex].scroll + delta * kWheelStep);
	// The item that came under the pointer is the selected one now.
	Select(levelIndex, ItemIndexAt(fLevels[levelIndex], screenWhere));
}

void Tracker::Pulse(MenuWindow* window)
{
	std::shared_ptr<Tracker> self = shared_from_this();
	std::lock_guard<std::mutex> locker(fLock);
	if (fFinished)
		return;
	int32 levelIndex = LevelAt(fLastPointer);
	if (levelIndex < 0 || fLevels[levelIndex].window != window)
		return;
	Level& level = fLevels[levelIndex];
	if (fLastPointer.y < level.itemArea.top)
		ScrollLevel(levelIndex, level.scroll - kScrollStep);
	else if (fLastPointer.y > level.itemArea.bottom)
		ScrollLevel(levelIndex, level.scroll + kScrollStep);
}

} // namespace Menus
