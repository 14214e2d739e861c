// VistelWindow: construction in its fixed order, the layout of its children,
// the first sizing, the preferences it reads, full screen mode and closing.
#include "VistelWindow.h"

#include <Alert.h>
#include <Application.h>
#include <Bitmap.h>
#include <FilePanel.h>
#include <InterfaceDefs.h>
#include <Menu.h>
#include <MenuBar.h>
#include <Message.h>
#include <Screen.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <algorithm>

#include "SettingsProvider.h"
#include "VistelConstants.h"
#include "VistelSettings.h"
#include "VistelStatusView.h"
#include "VistelView.h"

namespace {

// The width of a vertical and the height of a horizontal scroll bar.
constexpr float kBarSize = 14;
// The status bar takes the bottom strip's first 190 pixels.
constexpr float kStatusWidth = 190;
constexpr bigtime_t kViewPulseRate = 100000;

const char kLoadFailedText[] =
        "Could not load image! Either the file or an image translator for it does not exist.";

VistelSettings* SettingsStore()
{
	return SettingsProvider::Find();
}

} // namespace

VistelWindow::VistelWindow(const entry_ref* ref)
    : BWindow(BRect(50, 50, 350, 250), "", B_DOCUMENT_WINDOW, 0, B_CURRENT_WORKSPACE),
      fSavePanel(nullptr), fBar(nullptr), fOpenMenu(nullptr), fBrowseMenu(nullptr),
      fGoToPageMenu(nullptr), fDelayMenu(nullptr), fImageView(nullptr), fStatusView(nullptr),
      fFullScreen(false), fWindowFrame(0, 0, -1, -1), fWindowScroll(0, 0), fFullScreenCaption(true),
      fPrintSettings(nullptr)
{
	LoadSettings();
	fBar = new BMenuBar(BRect(0, 0, Bounds().right, 20), "menu_bar",
	                    B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_ITEMS_IN_ROW, true);
	LoadMenus(fBar);
	AddChild(fBar);
	BuildLayout();
	SetSizeLimits(250, 100000, 100, 100000);
	fImageView->SetImage(ref);

	if (InitCheck() != B_OK) {
		BAlert* alert = new BAlert("Vistel", kLoadFailedText, "OK", nullptr, nullptr,
		                           B_WIDTH_AS_USUAL, B_INFO_ALERT);
		alert->Go();
		// Quit deletes this window: nothing below may touch a member.
		Quit();
		be_app_messenger.SendMessage(B_CLIPBOARD_CHANGED);
		return;
	}

	BMenu* viewMenu = new BMenu("View", B_ITEMS_IN_COLUMN);
	BuildViewMenu(viewMenu);
	fBar->AddItem(viewMenu);
	UpdateTitle();
	SetPulseRate(kViewPulseRate);
	fImageView->FlushToLeftTop();
	WindowRedimension(fImageView->GetBitmap());
	fImageView->MakeFocus(true);
	Show();
	be_app_messenger.SendMessage(B_CLIPBOARD_CHANGED);
}

VistelWindow::~VistelWindow()
{
	delete fPrintSettings;
	// The save panel is gone before a window can close; this covers a
	// window quit without asking as the application ends.
	delete fSavePanel;
}

void VistelWindow::BuildLayout()
{
	BRect bounds = Bounds();
	BRect menu = fBar->Bounds();
	BRect imageFrame(bounds.left, menu.bottom + 1, bounds.right - kBarSize,
	                 bounds.bottom - kBarSize);
	fImageView =
	        new VistelView(imageFrame, "image_view", B_FOLLOW_ALL,
	                       B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_PULSE_NEEDED | B_FRAME_EVENTS);
	AddChild(new BScrollView("image_scroller", fImageView, B_FOLLOW_ALL, 0, false, false,
	                         B_PLAIN_BORDER));

	AddChild(new BScrollBar(BRect(bounds.left + kStatusWidth, imageFrame.bottom + 1,
	                              imageFrame.right, bounds.bottom),
	                        "hscroll", fImageView, 0, 150, B_HORIZONTAL));

	fStatusView =
	        new VistelStatusView(BRect(0, imageFrame.bottom + 1, kStatusWidth - 1, bounds.bottom),
	                             "status_view", B_FOLLOW_BOTTOM, B_WILL_DRAW);
	fStatusView->SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
	AddChild(fStatusView);

	AddChild(new BScrollBar(
	        BRect(imageFrame.right + 1, imageFrame.top, bounds.right, imageFrame.bottom), "vscroll",
	        fImageView, 0, 150, B_VERTICAL));
}

status_t VistelWindow::InitCheck()
{
	return fImageView != nullptr && fImageView->GetBitmap() != nullptr ? B_OK : B_ERROR;
}

void VistelWindow::UpdateTitle()
{
	BString path;
	fImageView->GetPath(&path);
	SetTitle(path.String());
}

void VistelWindow::LoadSettings()
{
	VistelSettings* settings = SettingsStore();
	if (settings == nullptr || !settings->Lock())
		return;
	fFullScreenCaption = settings->GetBool("ShowCaption", fFullScreenCaption);
	// Coupled as for a 1024 x 768 image until a real one is known.
	fPrintOptions.SetBounds(BRect(0, 0, 1023, 767));
	fPrintOptions.SetOption(settings->GetInt32("PO:Option", fPrintOptions.Option()));
	fPrintOptions.SetZoomFactor(settings->GetFloat("PO:ZoomFactor", fPrintOptions.ZoomFactor()));
	fPrintOptions.SetDPI(settings->GetFloat("PO:DPI", fPrintOptions.DPI()));
	fPrintOptions.SetWidth(settings->GetFloat("PO:Width", fPrintOptions.Width()));
	fPrintOptions.SetHeight(settings->GetFloat("PO:Height", fPrintOptions.Height()));
	settings->Unlock();
}

void VistelWindow::ShowCaption()
{
	fFullScreenCaption = ToggleMenuItem(MSG_SHOW_CAPTION);
	VistelSettings* settings = SettingsStore();
	if (settings != nullptr && settings->Lock()) {
		settings->SetBool("ShowCaption", fFullScreenCaption);
		settings->Unlock();
	}
	// Outside full screen the caption stays hidden; entering shows it.
	if (fFullScreen)
		fImageView->SetShowCaption(fFullScreenCaption);
}

void VistelWindow::WindowRedimension(BBitmap* bitmap)
{
	BScreen screen(B_MAIN_SCREEN_ID);
	BRect screenFrame = screen.Frame();
	if (bitmap == nullptr || screenFrame.right == 0)
		return;
	BRect bounds = bitmap->Bounds();
	BRect menu = fBar->Frame();
	float width = bounds.Width() + kBarSize;
	float height = bounds.Height() + 1 + menu.Height() + kBarSize;
	BRect frame = Frame();
	float maxWidth = screenFrame.Width() + 1 - 5 - frame.left;
	float maxHeight = screenFrame.Height() + 1 - 5 - frame.top;
	if (width > maxWidth)
		width = maxWidth;
	if (height > maxHeight)
		height = maxHeight;
	ResizeTo(width, height);
}

void VistelWindow::Quit()
{
	be_app->PostMessage(MSG_WINDOW_QUIT);
	BWindow::Quit();
}

bool VistelWindow::QuitRequested()
{
	return CanQuit();
}

bool VistelWindow::CanQuit()
{
	return fSavePanel == nullptr;
}

void VistelWindow::FrameResized(float /*width*/, float /*height*/)
{
	// The view follows through its resizing mode and re-lays itself out.
}

void VistelWindow::ResizeToWindow(bool shrink, uint32 command)
{
	bool enable = ToggleMenuItem(command);
	if (shrink)
		fImageView->SetShrinkToBounds(enable);
	else
		fImageView->SetZoomToBounds(enable);
	bool zoomItems = !fImageView->GetShrinkToBounds() && !fImageView->GetZoomToBounds();
	EnableMenuItem(fBar, MSG_ORIGINAL_SIZE, zoomItems);
	EnableMenuItem(fBar, MSG_ZOOM_IN, zoomItems);
	EnableMenuItem(fBar, MSG_ZOOM_OUT, zoomItems);
}

void VistelWindow::ToggleFullScreen()
{
	BRect frame(0, 0, -1, -1);
	fFullScreen = !fFullScreen;
	if (fFullScreen) {
		fWindowFrame = Frame();
		fWindowScroll = fImageView->Bounds().LeftTop();
		frame = BScreen(B_MAIN_SCREEN_ID).Frame();
		frame.top -= fBar->Bounds().Height() + 1;
		frame.right += kBarSize;
		frame.bottom += kBarSize;
		frame.InsetBy(-1, -1);
		SetFlags(Flags() | B_NOT_MOVABLE | B_NOT_RESIZABLE);
		fImageView->SetAlignment(B_ALIGN_CENTER, B_ALIGN_MIDDLE);
	} else {
		frame = fWindowFrame;
		SetFlags(Flags() & ~(B_NOT_MOVABLE | B_NOT_RESIZABLE));
		fImageView->SetAlignment(B_ALIGN_LEFT, B_ALIGN_TOP);
	}
	fImageView->SetBorder(!fFullScreen);
	fImageView->SetShowCaption(fFullScreen && fFullScreenCaption);
	MoveTo(frame.left, frame.top);
	ResizeTo(frame.right - frame.left, frame.bottom - frame.top);
	// The first flush scrolls a small image's margin out of sight, beyond
	// the scroll bars' range; centring places the image for an unscrolled
	// view, so full screen brings the view back into range. Leaving shows
	// again what the window showed, held by the view: the display may
	// confirm earlier frames after this one, and each size passed through
	// may make the scroll bars clamp the position.
	if (fFullScreen)
		ScrollViewIntoRange();
	else
		fImageView->HoldScrollPosition(fWindowScroll);
}

void VistelWindow::ScrollViewIntoRange()
{
	BPoint origin = fImageView->Bounds().LeftTop();
	float min = 0;
	float max = 0;
	if (BScrollBar* bar = fImageView->ScrollBar(B_HORIZONTAL)) {
		bar->GetRange(&min, &max);
		origin.x = std::clamp(origin.x, min, max);
	}
	if (BScrollBar* bar = fImageView->ScrollBar(B_VERTICAL)) {
		bar->GetRange(&min, &max);
		origin.y = std::clamp(origin.y, min, max);
	}
	fImageView->ScrollTo(origin);
}
