// VistelViewMenuBuilder: what the image view asks of its window to fill its
// pop-up menu, so that the view needs no knowledge of the window's class.
#pragma once

class BMenu;

// Implemented by the window that holds a VistelView; called on that
// window's thread with the window locked.
class VistelViewMenuBuilder
{
public:
	virtual ~VistelViewMenuBuilder() = default;
	// Adds the items of the window's "View" menu, with their marks, enabled
	// states, shortcuts, messages and targets. Borrows menu.
	virtual void BuildViewMenu(BMenu* menu) = 0;
};
