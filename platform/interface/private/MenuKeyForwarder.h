// Keys for a pop-up menu: the menu's window never takes the focus, so the
// window that opened it passes its keys on while the menu shows.
#pragma once

#include <memory>

#include "Messenger.h"
#include "View.h"

namespace Menus {

class Tracker;

enum : uint32
{
	kMsgForwarderDone = 'mTFD', // to a forwarder: the session ended
};

// An invisible view that a window which opened an asynchronous pop-up menu
// holds as its focus until the menu closes; it hands every key to the
// session and then gives the focus back and deletes itself.
//
// Lives on the opening window's thread. Shares the tracker; addresses the
// view that had the focus by messenger.
class KeyForwarder : public BView
{
public:
	KeyForwarder(std::shared_ptr<Tracker> tracker, BView* previousFocus);
	~KeyForwarder() override;

	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;

	// Adds a forwarder to window (locked by the caller) and focuses it.
	static void Install(BWindow* window, std::shared_ptr<Tracker> tracker);

private:
	std::shared_ptr<Tracker> fTracker;
	BMessenger fPreviousFocus; // a token: the view may go while the menu shows
};

} // namespace Menus
