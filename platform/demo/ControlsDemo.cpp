// The controls demo: a window with a menu bar, a large view between scroll
// bars with a pop-up menu, a status line, a small form and an alert, to try
// the platform's controls on a real display. Usage: vistel-controls-demo
// [left top right bottom]. Choosing File > "Say Hello" sets the window's
// title to "Hello", which the end-to-end test looks for.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Alert.h"
#include "Application.h"
#include "Box.h"
#include "Button.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "TextControl.h"
#include "Window.h"

namespace {

// One application object opens a single main window, and nearly all later action travels as
// messages carrying these codes. The menus, the canvas's pop-up and the form send them; the main
// window's MessageReceived turns them into a new title, status text, canvas redraw or further
// window. Views keep their state in fields and redraw from it, so a change sets the field first
// and then invalidates. Closing the main window asks the application to quit as well, which ends
// Run and the program.
enum : uint32
{
	kMsgHello = 'dHEL',
	kMsgAbout = 'dABT',
	kMsgForm = 'dFRM',
	kMsgRecent = 'dREC',
	kMsgSize = 'dSIZ',
	kMsgGrid = 'dGRD',
	kMsgZoom = 'dZOM',
	kMsgFieldEdited = 'dFED',
	kMsgApply = 'dAPL',
};

// Width and height of the scrollable area. The scroll ranges and the grid lines stop here, while
// the checkerboard fills whatever part it is asked to draw.
constexpr float kCanvasSize = 2000;

// A status strip at the bottom left.
class StatusView : public BView
{
public:
	explicit StatusView(BRect frame)
	    : BView(frame, "status_view", B_FOLLOW_BOTTOM | B_FOLLOW_LEFT, B_WILL_DRAW)
	{
		SetViewUIColor(B_MENU_BACKGROUND_COLOR);
	}

	void SetText(const std::string& text)
	{
		fText = text;
		Invalidate();
	}

	void Draw(BRect) override
	{
		SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
		SetDrawingMode(B_OP_OVER);
		DrawString(fText.c_str(), BPoint(3, 11));
	}

private:
	std::string fText = "Ready";
};

// A large checkerboard that scrolls and opens a pop-up menu on a right click.
class CanvasView : public BView
{
public:
	explicit CanvasView(BRect frame)
	    : BView(frame, "canvas", B_FOLLOW_ALL, B_WILL_DRAW | B_FULL_UPDATE_ON_RESIZE)
	{
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect update) override
	{
		float cell = fLarge ? 80 : 40;
		// Starts on the cell edge at or before the update area, so a partial redraw lines up with
		// what is already there: with cells of 40, an update top of 130 starts at 120.
		for (float y = floorf(update.top / cell) * cell; y <= update.bottom; y += cell) {
			for (float x = floorf(update.left / cell) * cell; x <= update.right; x += cell) {
				// Colours follow the parity of column plus row: (40, 0) gives 1 and is light, (40,
				// 40) gives 2 and is dark.
				bool dark = (int32(x / cell) + int32(y / cell)) % 2 == 0;
				SetHighColor(dark ? make_color(0x5a, 0x7d, 0xb4) : make_color(0xe8, 0xee, 0xf6));
				// A BRect includes its right and bottom edges, hence the - 1: a cell of 40 at 0
				// covers 0 to 39.
				FillRect(BRect(x, y, x + cell - 1, y + cell - 1));
			}
		}
		if (fGrid) {
			SetHighColor(make_color(0, 0, 0));
			// Lines stand at 0, 200 and so on to 1800. 200 is a multiple of 40 but not of 80, so
			// with large squares every second line runs through the middle of a square.
			for (float x = 0; x < kCanvasSize; x += 200)
				StrokeLine(BPoint(x, 0), BPoint(x, kCanvasSize));
		}
	}

	void MouseDown(BPoint where) override
	{
		// Stays 0 when the message has no "buttons" field, and the click is then ignored.
		int32 buttons = 0;
		Window()->CurrentMessage()->FindInt32("buttons", &buttons);
		if ((buttons & B_SECONDARY_MOUSE_BUTTON) == 0)
			return;
		BPopUpMenu* menu = new BPopUpMenu("PopUpMenu", false, false);
		// Go below runs asynchronously and returns while the menu is still open, so the menu has
		// to delete itself once closed. Nothing here may use it after Go.
		menu->SetAsyncAutoDestruct(true);
		for (const char* label : {"Zoom In", "Zoom Out"}) {
			BMessage* message = new BMessage(kMsgZoom);
			message->AddString("label", label);
			menu->AddItem(new BMenuItem(label, message));
		}
		menu->AddSeparatorItem();
		menu->AddItem(new BMenuItem("Cancel", nullptr));
		// Targets only the items already in the menu, so it has to follow the AddItem calls. The
		// zoom messages then reach the window instead of this view.
		menu->SetTargetForItems(Window());
		menu->Go(ConvertToScreen(where), true, false, true);
	}

	void FrameResized(float width, float height) override
	{
		BView::FrameResized(width, height);
		for (orientation axis : {B_HORIZONTAL, B_VERTICAL}) {
			BScrollBar* bar = ScrollBar(axis);
			if (bar == nullptr)
				continue;
			float visible = axis == B_HORIZONTAL ? width : height;
			// The range is what does not fit: 485 visible gives 0 to 1515. A view larger than the
			// canvas gives 0 to 0, where the plain difference would be negative.
			bar->SetRange(0, std::max(kCanvasSize - visible, 0.0f));
			bar->SetProportion(visible / kCanvasSize);
			// The large step is 10 short of the visible size, so a strip of the previous page
			// stays in sight.
			bar->SetSteps(10, visible - 10);
		}
	}

	bool fLarge = false;
	bool fGrid = false;
};

// A small form: radio buttons, two fields and a default button.
class FormWindow : public BWindow
{
public:
	explicit FormWindow(BMessenger owner)
	    : BWindow(BRect(200, 200, 500, 360), "Form", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
	              B_NOT_RESIZABLE | B_NOT_ZOOMABLE),
	      fOwner(owner)
	{
		BBox* panel = new BBox(Bounds(), "top_panel", B_FOLLOW_ALL,
		                       B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_PLAIN_BORDER);
		AddChild(panel);
		float y = 8;
		for (const char* label : {"Fit to page", "Zoom factor", "Fixed size"}) {
			BRadioButton* radio =
			        new BRadioButton(BRect(8, y, 108, y + 20), label, label, new BMessage('dRAD'));
			panel->AddChild(radio);
			radio->ResizeToPreferred();
			// True in the first pass only, so "Fit to page" starts out selected.
			radio->SetValue(y == 8);
			y += radio->Bounds().Height() + 5;
		}
		fWidth = AddField(panel, "Width: ", "640", 8, y);
		fHeight = AddField(panel, "Height: ", "480", 150, y);
		y += 30;
		BBox* separator = new BBox(BRect(3, y, 297, y + 1));
		panel->AddChild(separator);
		BButton* apply = new BButton(BRect(0, y + 10, 10, y + 20), "apply", "Apply",
		                             new BMessage(kMsgApply));
		panel->AddChild(apply);
		apply->ResizeToPreferred();
		apply->MakeDefault(true);
		// The window takes its final width before the button is centred, because the next line
		// reads Bounds().
		ResizeTo(300, apply->Frame().bottom + 8);
		apply->MoveTo((Bounds().Width() - apply->Bounds().Width()) / 2, apply->Frame().top);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgApply) {
			BMessage report(kMsgFieldEdited);
			// The defaults give "640 x 480", which the owner's status strip shows as "Form: 640 x
			// 480".
			report.AddString("text",
			                 (std::string(fWidth->Text()) + " x " + fHeight->Text()).c_str());
			fOwner.SendMessage(&report);
			// Posted, not called directly: the window closes from its own loop after this handler
			// has returned.
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		BWindow::MessageReceived(message);
	}

private:
	BTextControl* AddField(BView* parent, const char* label, const char* text, float x, float y)
	{
		// The field's own message goes by default to this form, not to fOwner, so the main window
		// hears of the values only through Apply.
		BTextControl* field = new BTextControl(BRect(x, y, x + 40 + 60, y + 20), label, label, text,
		                                       new BMessage(kMsgFieldEdited));
		parent->AddChild(field);
		field->SetDivider(45);
		field->SetAlignment(B_ALIGN_LEFT, B_ALIGN_RIGHT);
		return field;
	}

	BMessenger fOwner;
	BTextControl* fWidth;
	BTextControl* fHeight;
};

class ControlsWindow : public BWindow
{
public:
	explicit ControlsWindow(BRect frame) : BWindow(frame, "Vistel controls", B_DOCUMENT_WINDOW, 0)
	{
		SetSizeLimits(250, 4000, 150, 4000);
		BRect bounds = Bounds();
		fBar = new BMenuBar(BRect(0, 0, bounds.right, 20), "menu_bar");
		BuildMenus();
		AddChild(fBar);
		// Read back after the items are in and the bar is attached, since a menu bar may fit its
		// height to its contents; the views below start from the real bottom edge.
		BRect bar = fBar->Frame();
		BRect view(0, bar.bottom + 1, bounds.right - 14, bounds.bottom - 14);
		fCanvas = new CanvasView(view);
		// Made without scroll bars of its own: the horizontal bar starts at 150 to leave room for
		// the status strip beside it.
		AddChild(new BScrollView("scroller", fCanvas, B_FOLLOW_ALL, 0, false, false, B_NO_BORDER));
		BScrollBar* horizontal =
		        new BScrollBar(BRect(150, view.bottom + 1, view.right, bounds.bottom), "hscroll",
		                       fCanvas, 0, 0, B_HORIZONTAL);
		fStatus = new StatusView(BRect(0, view.bottom + 1, 149, bounds.bottom));
		BScrollBar* vertical =
		        new BScrollBar(BRect(view.right + 1, view.top, bounds.right, view.bottom),
		                       "vscroll", fCanvas, 0, 0, B_VERTICAL);
		AddChild(horizontal);
		AddChild(fStatus);
		AddChild(vertical);
		// The bars are created with an empty range. This first call, made once they exist, gives
		// them their range, proportion and steps without waiting for a resize.
		fCanvas->FrameResized(view.Width(), view.Height());
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case kMsgHello:
			SetTitle("Hello");
			fStatus->SetText("Hello \xe2\x80\x94 from the menu");
			break;
		case kMsgAbout:
			// Asynchronously, so that the menus of this window keep working.
			(new BAlert("About",
			            "Vistel controls demo\n\nMenus, scroll bars, a form and "
			            "this alert, drawn by the platform.",
			            "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))
			        ->Go(nullptr);
			break;
		case kMsgForm:
			(new FormWindow(BMessenger(this)))->Show();
			break;
		case kMsgRecent:
		case kMsgZoom: {
			// FindString leaves a pointer into the message, so the text is copied into a
			// std::string before the handler ends.
			const char* label = "";
			message->FindString("label", &label);
			fStatus->SetText(std::string("Chose ") + label);
			break;
		}
		case kMsgSize:
			// Both size items send the same code. The radio menu has already moved the mark by
			// now, so the mark tells which one was chosen.
			fCanvas->fLarge = fBar->FindItem("Large squares")->IsMarked();
			fCanvas->Invalidate();
			break;
		case kMsgGrid: {
			BMenuItem* item = fBar->FindItem(kMsgGrid);
			// Outside a radio menu choosing an item does not change its mark, so it is toggled
			// here and the canvas follows it.
			item->SetMarked(!item->IsMarked());
			fCanvas->fGrid = item->IsMarked();
			fCanvas->Invalidate();
			break;
		}
		case kMsgFieldEdited: {
			const char* text = "";
			message->FindString("text", &text);
			fStatus->SetText(std::string("Form: ") + text);
			break;
		}
		default:
			BWindow::MessageReceived(message);
		}
	}

	bool QuitRequested() override
	{
		// Closing a window does not by itself end the application, so the request is passed on;
		// File > Quit comes through here too.
		be_app->PostMessage(B_QUIT_REQUESTED);
		return true;
	}

private:
	void BuildMenus()
	{
		BMenu* file = new BMenu("File");
		BMenu* recent = new BMenu("Open Recent");
		// The literal is split because C would be read as another hex digit of the \xb0 escape.
		for (const char* label : {"holiday.jpg", "map \xc2\xb0"
		                                         "C.png"}) {
			BMessage* message = new BMessage(kMsgRecent);
			message->AddString("label", label);
			recent->AddItem(new BMenuItem(label, message));
		}
		file->AddItem(recent);
		file->AddItem(new BMenuItem("Say Hello", new BMessage(kMsgHello), 'H'));
		file->AddItem(new BMenuItem("Form\xe2\x80\xa6", new BMessage(kMsgForm), 'F'));
		file->AddSeparatorItem();
		file->AddItem(new BMenuItem("About\xe2\x80\xa6", new BMessage(kMsgAbout)));
		file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
		fBar->AddItem(file);

		BMenu* view = new BMenu("View");
		BMenu* size = new BMenu("Squares");
		size->SetRadioMode(true);
		size->AddItem(new BMenuItem("Small squares", new BMessage(kMsgSize)));
		size->AddItem(new BMenuItem("Large squares", new BMessage(kMsgSize)));
		size->ItemAt(0)->SetMarked(true);
		view->AddItem(size);
		view->AddItem(new BMenuItem("Show Grid", new BMessage(kMsgGrid), 'G', B_SHIFT_KEY));
		BMenuItem* disabled = new BMenuItem("Disabled", new BMessage('dDIS'));
		disabled->SetEnabled(false);
		view->AddItem(disabled);
		fBar->AddItem(view);
	}

	BMenuBar* fBar;
	CanvasView* fCanvas;
	StatusView* fStatus;
};

class ControlsApplication : public BApplication
{
public:
	explicit ControlsApplication(BRect frame)
	    : BApplication("application/x-vnd.vistel-controls-demo"), fFrame(frame)
	{
	}

	void ReadyToRun() override
	{
		(new ControlsWindow(fFrame))->Show();
		std::printf("vistel-controls-demo: window shown\n");
		// Output to a pipe is buffered, so without the flush a process waiting for this line might
		// not see it until exit.
		std::fflush(stdout);
	}

private:
	BRect fFrame;
};

} // namespace

int main(int argc, char** argv)
{
	// Both edges count, so the default is 500 by 350 pixels. It is kept unless exactly four
	// arguments follow the program name.
	BRect frame(100, 100, 599, 449);
	if (argc == 5) {
		frame = BRect(std::atof(argv[1]), std::atof(argv[2]), std::atof(argv[3]),
		              std::atof(argv[4]));
	}
	ControlsApplication application(frame);
	application.Run();
	return 0;
}
